#include "bench_residents.h"

#include "BenchReport.h"
#include "controls/AppFont.h"
#include "controls/DBEdit.h"
#include "data/DataModule.h"
#include "data/TclassDataType.h"
#include "residents/ResidentStatements.h"
#include "residents/TfrmRz.h"
#include "support/MessageService.h"
#include "support/TclassAllClass.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 11;
constexpr int kSaveRounds = 201;

// A database folder with `rows` current residents and as many beds (every fifth resident a 张).
QString makeDatabase(const QString& name, int rows)
{
    const QString folder = benchFolder() + name + "/";
    sqlite3* db = newBenchDatabase(folder);
    execOrDie(db, "INSERT INTO baseinfo(id, flag, code, name) VALUES (2, 3, 'D1', '第一车间'), (3, 3, 'D2', '后勤部')");
    const QByteArray fill =
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 WHERE %1 > 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO client_into(id, istrue, fwcode, xm, cph, dw, bm_id, xb, hj, xl, zw, sfzh, lxdh, yhzh, rzrq,"
            " mzrq, yjqk, fyqk, yj, zj, zdy1, zdy2, zdy3, zdy4, wx, fk, wyls_gtf) SELECT i, 1, 'A' || i,"
            " substr('张王李赵钱', 1 + i % 5, 1) || '住户' || i, 'G' || i, '第一车间', 2 + i % 2, '男', '北京市东城区',"
            " '大专', '工人', '110101199003071233', '13800000000', '6222000011112222', '2026-01-05 08:30:00',"
            " '2026-01-05 08:30:00', '交', '应交', 200.0, 350.5, 10, 20, 30, 40, 0, 0, 0 FROM n")
            .arg(rows)
            .toUtf8();
    execOrDie(db, fill.constData());
    const QByteArray beds =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 WHERE %1 > 0 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < %1) INSERT INTO baseinfo(id, flag, code, name, expand10) SELECT "
                       "10 + i, 4, 'A' || i, '', 1 FROM n")
            .arg(rows)
            .toUtf8();
    execOrDie(db, beds.constData());
    const QByteArray last =
        QStringLiteral("INSERT INTO maxvalue(tablename, id) VALUES ('client_into', %1), ('baseinfo', %2)")
            .arg(rows)
            .arg(rows + 10)
            .toUtf8();
    execOrDie(db, last.constData());
    execOrDie(db, "INSERT INTO baseinfo(id, flag, code, name, expand10) VALUES (5, 4, 'NEW1', '', 0)");
    execOrDie(db, "COMMIT");
    sqlite3_close(db);
    return folder;
}

// Answers every question with its negative button and shows nothing.
class QuietMessages : public MessageService {
public:
    MsgAnswer show(const QString&, const QString&, MsgButtons, MsgIcon) override { return MsgAnswer::No; }
};

// Lets the event loop lay the window out and paint what is due, as it does on screen.
void settle()
{
    QApplication::processEvents();
}

// Milliseconds to build the register, show it and paint its first screen (its first-show
// steps open the list), the best of kRuns.
double registerShownMs(const QString& folder, const std::function<void()>& between = {})
{
    TDM module(folder, folder);
    module.ConnectDatabase(QString());
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        module.cdsClient_into.close();
        if (between)
            between();
        QElapsedTimer timer;
        timer.start();
        TfrmRz window;
        window.setFont(programFont());
        window.show();
        settle();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

double plainLikeMs(const QString& path, const QString& name)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const QByteArray sql = QStringLiteral("SELECT rowid FROM client_into WHERE istrue=1 AND ifnull(fwcode,'') LIKE "
                                          "'%%' AND ifnull(xm,'') LIKE '%%1%' AND ifnull(cph,'') LIKE '%%' AND "
                                          "ifnull(dw,'') LIKE '%%'")
                               .arg(name)
                               .toUtf8();
    int found = 0;
    const double ms = bestOfMs(kRuns, [&] {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
        found = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++found;
        sqlite3_finalize(statement);
    });
    sqlite3_close(db);
    return found > 0 ? ms : 1e300;
}

// One bare one-row insert and commit of the row a check-in writes, into a copy of the same
// database, with the program's journal and sync settings.
class BareCheckIn {
public:
    explicit BareCheckIn(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        execOrDie(m_db, "PRAGMA journal_mode=WAL");
        execOrDie(m_db, "PRAGMA synchronous=FULL");
    }
    ~BareCheckIn() { sqlite3_close(m_db); }
    BareCheckIn(const BareCheckIn&) = delete;
    BareCheckIn& operator=(const BareCheckIn&) = delete;

    sqlite3* handle() const { return m_db; }
    double insertMs()
    {
        return timedMs([this] {
            const QByteArray sql =
                QStringLiteral("BEGIN; INSERT INTO client_into(id, rzrq, mzrq, fyqk, fwcode, gzxz, dw, hj, xl, yj, "
                               "yjqk, xb, bm_id, flxz, wyls_gtf, wx, fk, xm) VALUES (%1, '2026-12-12 08:00:00', "
                               "'2026-12-12 08:00:00', '应交', 'NEW1', '', '第一车间', '北京市东城区', '大专', 200, "
                               "'交', '男', 2, '', 0, 0, 0, '新住户'); COMMIT;")
                    .arg(++m_id)
                    .toUtf8();
            execOrDie(m_db, sql.constData());
        });
    }

private:
    sqlite3* m_db = nullptr;
    int m_id = 1000000;
};

} // namespace

void runResidentsBench()
{
    QuietMessages quiet;
    setMessageService(&quiet);
    const QString full = makeDatabase("residents", kRows);
    const QString empty = makeDatabase("residents-empty", 0);

    // Opening: the window over the full list, against opening its dataset alone plus the same
    // window shown over an empty list (its fixed layout and paint).
    const double shown = registerShownMs(full);
    const double fixed = registerShownMs(empty);
    double openAlone = 0;
    {
        TDM module(full, full);
        module.ConnectDatabase(QString());
        openAlone = bestOfMs(kRuns, [&] {
            TclassAllClass::get<TclassDataType>().OpenQuery(ResidentStatements::allCurrent(), module.cdsClient_into);
        });
    }
    const double openRatio = shown / (openAlone + fixed);
    printFigure(
        "register over 100000 residents shown and painted vs its dataset opened plus the empty register", openRatio,
        "x",
        QString("<= 1.5; %1 ms vs %2 + %3 ms").arg(shown, 0, 'f', 1).arg(openAlone, 0, 'f', 1).arg(fixed, 0, 'f', 1),
        openRatio <= 1.5);

    TDM module(full, full);
    module.ConnectDatabase(QString());
    TfrmRz window;
    window.setFont(programFont());
    window.show();
    settle();

    // A quick-find by name, list shown again, against the same LIKE run by plain sqlite3.
    window.findChild<QLineEdit*>("Edit3")->setText(QStringLiteral("张"));
    const double find = bestOfMs(kRuns, [&] {
        window.BitBtn22Click();
        settle();
    });
    const int found = module.cdsClient_into.recordCount();
    const double plainFind = plainLikeMs(full + "ss.mdb", QStringLiteral("张"));
    const double findRatio = find / plainFind;
    printFigure(
        QString("quick-find by name over 100000 residents (%1 found) vs the same like in plain sqlite3").arg(found),
        findRatio, "x", QString("<= 3; %1 ms vs %2 ms").arg(find, 0, 'f', 1).arg(plainFind, 0, 'f', 1),
        findRatio <= 3 && found == kRows / 5);

    // Saving a check-in with its bed's mark (one commit), against a bare one-row insert and commit,
    // taken in turns. Entering the check-in (入住 and typing) is not timed.
    window.BitBtn3Click();
    BareCheckIn bare(makeDatabase("residents-bare", kRows) + "ss.mdb");
    WalPages saveLog({module.ADO.handle()});
    WalPages bareLog({bare.handle()});
    std::vector<double> savePages;
    bool saved = true;
    const TurnMedians save = medianInTurns(
        kSaveRounds,
        [&] {
            window.BitBtn1Click();
            window.findChild<DBEdit*>("RzDBEdit18")->setText(QStringLiteral("NEW1"));
            window.findChild<DBEdit*>("RzDBEdit3")->setText(QStringLiteral("新住户"));
            saveLog.take(); // the identifier's own commit belongs to 入住
            const double ms = timedMs([&] { window.BitBtn2Click(); });
            const std::vector<double> pages = saveLog.take();
            savePages.insert(savePages.end(), pages.begin(), pages.end());
            saved = saved && pages.size() == 1 && !module.cdsClient_into.isEditing();
            return ms;
        },
        [&] { return bare.insertMs(); });
    printFigure(
        "check-in saved with its bed mark vs a bare one-row insert and commit (median ratio of rounds in turns)",
        save.ratio, "x",
        QString("<= 1.5; medians %1 ms vs %2 ms; log pages a commit %3 vs %4%5")
            .arg(save.work, 0, 'f', 3)
            .arg(save.baseline, 0, 'f', 3)
            .arg(medianOf(savePages))
            .arg(medianOf(bareLog.take()))
            .arg(saved ? "" : "; not saved in one commit each time"),
        save.ratio <= 1.5 && saved);
    setMessageService(nullptr);
}
