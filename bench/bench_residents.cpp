#include "bench_residents.h"

#include "BareWrites.h"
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
#include <numeric>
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

    // Saving a check-in with its bed's mark (one commit), against its own writes run bare: the
    // bed's mark and the same record inserted into a copy of the database, taken in turns.
    // Entering the check-in (入住 and typing) is not timed; its identifier's commit is made on
    // the copy too, untimed, so that both logs grow alike.
    window.BitBtn3Click();
    BareWrites bare(makeDatabase("residents-bare", kRows) + "ss.mdb");
    const std::string insertCheckIn = insertOfEveryColumn(module.ADO.handle(), "client_into");
    WalPages saveLog({module.ADO.handle()});
    WalPages bareLog({bare.handle()});
    std::vector<double> savePages;
    std::vector<double> barePages;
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
        [&] {
            const QVariantList record =
                storedRow(module.ADO, "client_into", sqlite3_last_insert_rowid(module.ADO.handle()));
            bare.commitMs({{"INSERT INTO maxvalue(tablename, id) VALUES (?1, ?2)",
                            {QStringLiteral("client_into"), record.value(0)}}});
            bareLog.take();
            const double ms = bare.commitMs(
                {{"UPDATE baseinfo SET expand10 = ?1 WHERE flag = ?2 AND code = ?3", {1, 4, QStringLiteral("NEW1")}},
                 {insertCheckIn.c_str(), record}});
            const std::vector<double> pages = bareLog.take();
            barePages.insert(barePages.end(), pages.begin(), pages.end());
            return ms;
        });
    const double savedPages = std::accumulate(savePages.begin(), savePages.end(), 0.0);
    const double bareWritten = std::accumulate(barePages.begin(), barePages.end(), 0.0);
    printFigure("check-in saved with its bed mark vs its writes bare in one commit (median ratio of rounds in turns)",
                save.ratio, "x",
                QString("<= 1.2, no more log pages; medians %1 ms vs %2 ms; log pages a commit %3 vs %4, in all "
                        "%5 vs %6%7")
                    .arg(save.work, 0, 'f', 3)
                    .arg(save.baseline, 0, 'f', 3)
                    .arg(medianOf(savePages))
                    .arg(medianOf(barePages))
                    .arg(savedPages)
                    .arg(bareWritten)
                    .arg(saved ? "" : "; not saved in one commit each time"),
                save.ratio <= 1.2 && saved && savedPages <= bareWritten);
    setMessageService(nullptr);
}
