#include "bench_checkout.h"

#include "BenchReport.h"
#include "data/DataModule.h"
#include "residents/Tfrm_editTf.h"
#include "support/MessageService.h"
#include "support/SharedValues.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
    // The bare insert writes to a copy of the same file: a second connection writing into the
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
    TDM module(folder, folder);
    module.ConnectDatabase(QString());
    Shared().SettlementDay = QStringLiteral("10");

    // Opening the window: creation, the settlement on show, the first paint.
    std::vector<double> opening;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        Tfrm_editTf window;
        window.setHandOver(handOverFor(run + 1));
        window.show();
        QApplication::processEvents();
        opening.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double open = medianOf(opening);
    // For comparison: what opening would cost if it reopened the query over every check-out.
    module.cdsTf.setSql(QStringLiteral("select * from tf1"));
    const double everyRow = bestOfMs(3, [&module] {
        module.cdsTf.close();
        module.cdsTf.open();
    });
    module.cdsTf.close();
    printFigure(QStringLiteral("opening the check-out window over %1 check-outs (median)").arg(kCheckOuts), open, "ms",
                QStringLiteral("<= 20; the query reopened over every check-out alone: %1 ms").arg(everyRow, 0, 'f', 1),
                open <= 20);

    // 确认退房 of a different resident each time, against a bare insert of one check-out row and
    // its commit into the copy with the same settings, taken in turns (medians).
    TurnMedians confirmed;
    sqlite3* bare = nullptr;
    sqlite3_open((folder + "bare/ss.mdb").toUtf8().constData(), &bare);
    execOrDie(bare, "PRAGMA journal_mode=WAL");
    execOrDie(bare, "PRAGMA synchronous=FULL");
    int commits = 0;
    sqlite3_commit_hook(module.ADO.handle(), commitHook, &commits);
    // One bare insert of a check-out row and its commit; the pages it wrote join `pages`.
    const auto bareInsertMs = [bare](WalPages& log, std::vector<double>& pages) {
        const double ms = timedMs([&] {
            execOrDie(bare, "BEGIN");
            execOrDie(bare, "INSERT INTO tf1(xm, fwcode, zj, yj, hj, tfrq) VALUES ('住户', 'A1', 175.25, -200, 75.25, "
                            "'2026-01-05 10:00:00')");
            execOrDie(bare, "COMMIT");
        });
        const std::vector<double> written = log.take();
        pages.insert(pages.end(), written.begin(), written.end());
        return ms;
    };
    std::vector<double> confirmPages;
    std::vector<double> insertPages;
    // The window's closing once the check-out is recorded is timed apart; the whole click is
    // both, against the same round's bare insert.
    std::vector<double> closing;
    std::vector<double> wholeClickRatios;
    {
        WalPages log({module.ADO.handle()});
        WalPages bareLog({bare});
        int run = 0;
        double wholeClick = 0;
        confirmed = medianInTurns(
            kSaveRounds,
            [&] {
                Tfrm_editTf window;
                window.setHandOver(handOverFor(1000 + run++));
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
                const double ms = bareInsertMs(bareLog, insertPages);
                wholeClickRatios.push_back(wholeClick / ms);
                return ms;
            });
    }
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(module.ADO.handle(), "SELECT count(*) FROM client_into WHERE istrue=0", -1, &count, nullptr);
    sqlite3_step(count);
    const int recorded = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    // What a check-out's writes alone cost on this disk: its three statements run bare in one
    // commit (stay ended, bed's mark cleared, row recorded), against the same one-row insert.
    std::vector<double> writesPages;
    std::vector<double> againstPages;
    TurnMedians writes;
    {
        WalPages log({bare});
        int id = 2000;
        writes = medianInTurns(
            kSaveRounds,
            [&] {
                const QByteArray sql =
                    QStringLiteral("BEGIN; UPDATE client_into SET istrue=0 WHERE id=%1 AND istrue=1; UPDATE baseinfo "
                                   "SET expand10=0 WHERE flag=4 AND code='A%1'; INSERT INTO tf1(xm, fwcode, zj, yj, "
                                   "hj, tfrq) VALUES ('住户', 'A%1', 175.25, -200, 75.25, '2026-01-05 10:00:00'); "
                                   "COMMIT;")
                        .arg(id++)
                        .toUtf8();
                const double ms = timedMs([&] { execOrDie(bare, sql.constData()); });
                const std::vector<double> pages = log.take();
                writesPages.insert(writesPages.end(), pages.begin(), pages.end());
                return ms;
            },
            [&] { return bareInsertMs(log, againstPages); });
    }
    sqlite3_close(bare);
    sqlite3_commit_hook(module.ADO.handle(), nullptr, nullptr);
    const double ratio = confirmed.ratio;
    printFigure(QStringLiteral("确认退房, click to recorded (stay ended, bed freed, row recorded; %1 checked out) vs "
                               "bare one-row insert and commit (median ratio of rounds in turns)")
                    .arg(recorded),
                ratio, "x",
                QString("<= 1.5; medians %1 ms vs %2 ms; log pages a commit %3 vs %4")
                    .arg(confirmed.work, 0, 'f', 3)
                    .arg(confirmed.baseline, 0, 'f', 3)
                    .arg(medianOf(confirmPages))
                    .arg(medianOf(insertPages)),
                ratio <= 1.5 && recorded == kSaveRounds);
    printFigure(QStringLiteral("the window closing after 确认退房 (median); the whole click vs the bare insert: %1 x")
                    .arg(medianOf(wholeClickRatios), 0, 'f', 2),
                medianOf(closing), "ms", QStringLiteral("no target"), true);
    printFigure(QStringLiteral("for comparison: 确认退房's three statements bare in one commit vs the bare one-row "
                               "insert (median ratio of rounds in turns)"),
                writes.ratio, "x",
                QString("no target; medians %1 ms vs %2 ms; log pages a commit %3 vs %4")
                    .arg(writes.work, 0, 'f', 3)
                    .arg(writes.baseline, 0, 'f', 3)
                    .arg(medianOf(writesPages))
                    .arg(medianOf(againstPages)),
                true);
    printFigure(QStringLiteral("commits per 确认退房"), double(commits) / kSaveRounds, "", "== 1",
                commits == kSaveRounds);
    setMessageService(nullptr);
}
