#include "bench_checkout.h"

#include "BareWrites.h"
#include "BenchReport.h"
#include "data/DataModule.h"
#include "residents/CheckOutWindow.h"
#include "support/MessageService.h"
#include "support/SharedValues.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <numeric>
#include <sqlite3.h>

namespace {

constexpr int kResidents = 100000;
constexpr int kCheckOuts = 1000000;
constexpr int kRuns = 41;
constexpr int kSaveRounds = 101;

// Messages would stop the run; none is expected, and one would show in the figures.
class QuietMessages : public MessageService {
public:
    MsgAnswer show(const QString& text, const QString&, MsgButtons, MsgIcon) override
    {
        std::fprintf(stderr, "message during the bench: %s\n", text.toUtf8().constData());
        return MsgAnswer::Ok;
    }
};

void execQString(sqlite3* db, const QString& sql)
{
    execOrDie(db, sql.toUtf8().constData());
}

// A folder with ss.mdb holding the residents, one bed each, and the recorded check-outs.
QString makeDatabase()
{
    const QString folder = benchFolder() + QStringLiteral("checkout/");
    sqlite3* db = newBenchDatabase(folder);
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    execQString(db, numbers.arg(kResidents) +
                        "INSERT INTO client_into(id, istrue, fwcode, xm, cph, dw, flxz, yhzh, rzrq, yj, zj, zdy1, "
                        "zdy2, zdy3, zdy4, memo1) SELECT i, 1, 'A' || i, '住户' || i, 'G' || i, '第一车间', '公', "
                        "'6222000011112222', '2025-01-05 08:30:00', 200.0, 350.5, 10, 20, 30, 40, '' FROM n");
    execQString(db, numbers.arg(kResidents) +
                        "INSERT INTO baseinfo(id, flag, code, name, expand10) SELECT 10 + i, 4, 'A' || i, '', 1 "
                        "FROM n");
    execQString(db, numbers.arg(kCheckOuts) +
                        "INSERT INTO tf1(xm, fwcode, cph, flxz, dw, yhzh, bm, rzrq, tfrq, zj, fields1, fields2, "
                        "fields3, fields4, yj, hj, memo1) SELECT '住户' || i, 'B' || i, 'G' || i, '公', '第一车间', "
                        "'6222', '后勤部', '2024-01-05 00:00:00', datetime('2024-02-01', '+' || (i % 700) || "
                        "' days'), 175.25, 10, 20, 30, 40, -200, 75.25, '' FROM n");
    execOrDie(db, "COMMIT");
    sqlite3_close(db);
    // The bare writes go to a copy of the same file: a second connection writing into the
    // program's own file would make each side re-read every page it touches at every round,
    // which never happens to a program that has its database to itself.
    QDir().mkpath(folder + "bare/");
    QFile::copy(folder + "ss.mdb", folder + "bare/ss.mdb");
    return folder;
}

CheckOutHandOver handOverFor(int id)
{
    const QString n = QString::number(id);
    return {n,    "住户" + n, "A" + n, "G" + n, "第一车间",         "公",       "2025-01-05", "350.5", "10",
            "20", "30",       "40",    "",      "6222000011112222", "第一车间", "200"};
}

int commitHook(void* counter)
{
    ++*static_cast<int*>(counter);
    return 0; // let the commit go on
}

} // namespace

void runCheckoutBench()
{
    QuietMessages quiet;
    setMessageService(&quiet);
    const QString folder = makeDatabase();
    DataModule module(folder, folder);
    module.connectDatabase(QString());
    Shared().settlementDay = QStringLiteral("10");

    // Opening the window: creation, the settlement on show, the first paint.
    std::vector<double> opening;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        CheckOutWindow window;
        window.setHandOver(handOverFor(run + 1));
        window.show();
        QApplication::processEvents();
        opening.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double open = medianOf(opening);
    // For comparison: what opening would cost if it reopened the query over every check-out.
    module.checkOuts.setSql(QStringLiteral("select * from tf1"));
    const double everyRow = bestOfMs(3, [&module] {
        module.checkOuts.close();
        module.checkOuts.open();
    });
    module.checkOuts.close();
    printFigure(QStringLiteral("opening the check-out window over %1 check-outs (median)").arg(kCheckOuts), open, "ms",
                QStringLiteral("<= 20; the query reopened over every check-out alone: %1 ms").arg(everyRow, 0, 'f', 1),
                open <= 20);

    // 确认退房 of a different resident each time, against its own writes run bare in one commit
    // on the copy (the stay ended, the bed's mark cleared, the same check-out record inserted),
    // taken in turns (medians).
    BareWrites bare(folder + "bare/ss.mdb");
    const std::string insertCheckOut = insertOfEveryColumn(module.connection.handle(), "tf1");
    int commits = 0;
    sqlite3_commit_hook(module.connection.handle(), commitHook, &commits);
    std::vector<double> confirmPages;
    std::vector<double> barePages;
    // The window's closing once the check-out is recorded is timed apart; the whole click is
    // both, against the same round's bare writes.
    std::vector<double> closing;
    std::vector<double> wholeClickRatios;
    TurnMedians confirmed;
    {
        WalPages log({module.connection.handle()});
        WalPages bareLog({bare.handle()});
        int run = 0;
        int resident = 0;
        double wholeClick = 0;
        confirmed = medianInTurns(
            kSaveRounds,
            [&] {
                resident = 1000 + run++;
                CheckOutWindow window;
                window.setHandOver(handOverFor(resident));
                window.show();
                QApplication::processEvents();
                log.take();
                bool recorded = false;
                const double ms = timedMs([&] { recorded = window.recordCheckOut(); });
                const std::vector<double> pages = log.take();
                confirmPages.insert(confirmPages.end(), pages.begin(), pages.end());
                closing.push_back(timedMs([&] {
                    if (recorded)
                        window.accept();
                }));
                wholeClick = ms + closing.back();
                return ms;
            },
            [&] {
                const QVariantList record =
                    storedRow(module.connection, "tf1", sqlite3_last_insert_rowid(module.connection.handle()));
                const double ms =
                    bare.commitMs({{"UPDATE client_into SET istrue = 0 WHERE id = ?1 AND istrue <> 0", {resident}},
                                   {"UPDATE baseinfo SET expand10 = ?1 WHERE flag = ?2 AND code = ?3",
                                    {0, 4, QStringLiteral("A%1").arg(resident)}},
                                   {insertCheckOut.c_str(), record}});
                const std::vector<double> pages = bareLog.take();
                barePages.insert(barePages.end(), pages.begin(), pages.end());
                wholeClickRatios.push_back(wholeClick / ms);
                return ms;
            });
    }
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(module.connection.handle(), "SELECT count(*) FROM client_into WHERE istrue=0", -1, &count,
                       nullptr);
    sqlite3_step(count);
    const int recorded = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    sqlite3_commit_hook(module.connection.handle(), nullptr, nullptr);
    const double confirmWritten = std::accumulate(confirmPages.begin(), confirmPages.end(), 0.0);
    const double bareWritten = std::accumulate(barePages.begin(), barePages.end(), 0.0);
    printFigure(QStringLiteral("确认退房, click to recorded (stay ended, bed freed, row recorded; %1 checked out) vs "
                               "its writes bare in one commit (median ratio of rounds in turns)")
                    .arg(recorded),
                confirmed.ratio, "x",
                QString("<= 1.2, no more log pages; medians %1 ms vs %2 ms; log pages a commit %3 vs %4, in all %5 "
                        "vs %6")
                    .arg(confirmed.work, 0, 'f', 3)
                    .arg(confirmed.baseline, 0, 'f', 3)
                    .arg(medianOf(confirmPages))
                    .arg(medianOf(barePages))
                    .arg(confirmWritten)
                    .arg(bareWritten),
                confirmed.ratio <= 1.2 && recorded == kSaveRounds && confirmWritten <= bareWritten);
    printFigure(QStringLiteral("the window closing after 确认退房 (median); the whole click vs its writes bare: %1 x")
                    .arg(medianOf(wholeClickRatios), 0, 'f', 2),
                medianOf(closing), "ms", QStringLiteral("no target"), true);
    printFigure(QStringLiteral("commits per 确认退房"), double(commits) / kSaveRounds, "", "== 1",
                commits == kSaveRounds);
    setMessageService(nullptr);
}
