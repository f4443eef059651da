/*
 * Builds the resident-register fixture on a file and times the register against the work it is
 * built from. The first measurement compares the register shown over a full list with its dataset
 * opened alone plus the register shown over an empty list. The second measurement saves check-ins
 * as a clerk does, alternating between the record of changes on and off. On a file it counts log
 * pages, and on a server it counts round trips. connectModule must run on a data module before
 * either measurement uses it, and both take their address from the same shared setting.
 */
#include "ResidentsFigures.h"

#include "BenchReport.h"
#include "ServerFigures.h"
#include "controls/AppFont.h"
#include "controls/DBEdit.h"
#include "data/DataModule.h"
#include "data/QueryRunner.h"
#include "data/connection/Connection.h"
#include "data/postgres/PostgresEngine.h"
#include "residents/ResidentRegisterWindow.h"
#include "stays/ResidentStatements.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QApplication>
#include <QElapsedTimer>
#include <numeric>
#include <optional>
#include <sqlite3.h>

namespace {

// The runs behind each best-of figure, for the register shown and for its dataset opened alone
// alike.
constexpr int kRuns = 11;
// The name typed into every check-in the bench saves.
const QString kNewResident = QStringLiteral("新住户");

// Lets the event loop lay the window out and paint what is due, as it does on screen.
void settle()
{
    QApplication::processEvents();
}

// Times building, styling and showing a new register, plus one event pass, over a module connected
// to the server address or, when that is empty, to the folder's file; the fastest run counts.
double registerShownMs(const QString& folder, const QString& server)
{
    DataModule module(folder, folder);
    connectModule(module, server);
    // This starts above any real time, so the first run always replaces it.
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        // The dataset is closed before each run, so every timed opening has to open it again
        // instead of reusing the rows the last window left open.
        module.residents.close();
        QElapsedTimer timer;
        timer.start();
        ResidentRegisterWindow window;
        // The program's font is set before show(), so the layout that is timed uses the font the
        // program runs with.
        window.setFont(programFont());
        window.show();
        settle();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

void connectModule(DataModule& module, const QString& server)
{
    // The address is put into the shared values before connecting, and the connect call is given
    // no name of its own, so this order cannot be swapped.
    Shared().databaseUrl = server;
    module.connectDatabase(QString());
}

QString makeResidentsDatabase(const QString& name, int rows)
{
    const QString folder = benchFolder() + name + "/";
    sqlite3* db = newBenchDatabase(folder);
    // These are the two departments (flag 3) that the residents' bm_id values point at.
    execOrDie(db, "INSERT INTO baseinfo(id, flag, code, name) VALUES (2, 3, 'D1', '第一车间'), (3, 3, 'D2', '后勤部')");
    // For rows = 5, residents 1 to 5 get codes A1 to A5, names 王住户1, 李住户2, 赵住户3, 钱住户4 and 张住户5,
    // and bm_id 3, 2, 3, 2, 3. The guard `%1 > 0` matters because, without it, rows = 0 would
    // still insert resident 1 from the recursion's first row.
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
    // Each resident's bed shares its code A<i>, with id 10 + i, so the beds stay clear of ids 2, 3
    // and 5 used by the other baseinfo rows.
    const QByteArray beds =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 WHERE %1 > 0 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < %1) INSERT INTO baseinfo(id, flag, code, name, expand10) SELECT "
                       "10 + i, 4, 'A' || i, '', 1 FROM n")
            .arg(rows)
            .toUtf8();
    execOrDie(db, beds.constData());
    // The highest id written to each table; for rows = 5 these are client_into 5 and baseinfo 15.
    const QByteArray last =
        QStringLiteral("INSERT INTO maxvalue(tablename, id) VALUES ('client_into', %1), ('baseinfo', %2)")
            .arg(rows)
            .arg(rows + 10)
            .toUtf8();
    execOrDie(db, last.constData());
    // This is the bed the bench checks into; its expand10 is 0, while every resident's bed has 1.
    execOrDie(db, "INSERT INTO baseinfo(id, flag, code, name, expand10) VALUES (5, 4, 'NEW1', '', 0)");
    // All the inserts are committed together before the handle closes.
    execOrDie(db, "COMMIT");
    sqlite3_close(db);
    return folder;
}

RegisterOpening measureRegisterOpening(const QString& fullFolder, const QString& emptyFolder, const QString& fullServer,
                                       const QString& emptyServer)
{
    RegisterOpening opening;
    opening.shown = registerShownMs(fullFolder, fullServer);
    // The same measurement over the empty folder gives the register's fixed cost of layout and
    // paint.
    opening.fixed = registerShownMs(emptyFolder, emptyServer);
    DataModule module(fullFolder, fullFolder);
    connectModule(module, fullServer);
    // This is the statement the register opens, run on its own over the full list, so it carries
    // no window cost.
    opening.openAlone = bestOfMs(kRuns, [&] {
        SharedHelpers::get<QueryRunner>().openQuery(ResidentStatements::allCurrent(), module.residents);
    });
    return opening;
}

void printRegisterOpening(const RegisterOpening& opening, const QString& where)
{
    printFigure("register over 100000 residents shown and painted vs its dataset opened plus the empty register" +
                    where,
                opening.ratio(), "x",
                QString("<= 1.5; %1 ms vs %2 + %3 ms")
                    .arg(opening.shown, 0, 'f', 1)
                    .arg(opening.openAlone, 0, 'f', 1)
                    .arg(opening.fixed, 0, 'f', 1),
                opening.ratio() <= 1.5);
}

void enterCheckIn(ResidentRegisterWindow& window, const QString& bed)
{
    // 入住 comes first because it starts the new row; the two edits are then found by object name
    // and typed into.
    window.checkIn();
    window.findChild<DBEdit*>("bedNumberEdit")->setText(bed);
    window.findChild<DBEdit*>("nameEdit")->setText(kNewResident);
}

RecordingCost measureRecordingCost(DataModule& module, ResidentRegisterWindow& window, int rounds)
{
    Connection& connection = module.connection;
    // This is null on a file; the server-only steps below depend on it.
    auto* server = dynamic_cast<PostgresEngine*>(&connection.engine());
    const auto recordRows = [&connection] {
        return connection.firstValue(QStringLiteral("SELECT count(*) FROM changes")).toLongLong();
    };
    std::optional<WalPages> log;
    // Log pages are counted only when the connection has a SQLite handle, that is, on a file.
    if (connection.handle())
        log.emplace(std::initializer_list<sqlite3*>{connection.handle()});
    RecordingCost cost;
    cost.rounds = rounds;

    struct Save {
        double ms = 0;
        qint64 exchanges = 0;
        qint64 recordRows = 0; // rows the record gained
        double pages = 0;      // written to the log
    };
    // One save of a kind: the record set and the check-in entered untimed, 保存 timed.
    const auto save = [&](bool recorded) {
        connection.engine().setChangesRecorded(recorded);
        enterCheckIn(window, QStringLiteral("NEW1"));
        // This drops the pages written before 保存, so the save's own commit is the only thing
        // counted.
        if (log)
            log->take(); // the identifier's own commit belongs to 入住
        const qint64 rowsBefore = recordRows();
        const qint64 before = server ? server->roundTrips() : 0;
        Save done;
        done.ms = timedMs([&] { window.save(); });
        done.exchanges = server ? server->roundTrips() - before : 0;
        if (log) {
            const std::vector<double> written = log->take();
            done.pages = std::accumulate(written.begin(), written.end(), 0.0);
        }
        done.recordRows = recordRows() - rowsBefore;
        // One save that leaves the dataset still editing makes the whole cost unsaved.
        cost.saved = cost.saved && !module.residents.isEditing();
        return done;
    };
    // This warm-up save is timed, but its time, pages and rows are not kept.
    save(true); // prepares the statements

    // Indexed by the bool, so index 0 holds the unrecorded saves and index 1 the recorded ones.
    std::vector<double> pages[2]; // without, with
    const auto turn = [&](bool recorded) {
        const Save done = save(recorded);
        pages[recorded].push_back(done.pages);
        (recorded ? cost.recordedRows : cost.unrecordedRows) += done.recordRows;
        return done.ms;
    };
    // The recorded save is passed as the work and the unrecorded save as the baseline, so
    // cost.save.ratio is recorded over unrecorded.
    cost.save = medianInTurns(
        rounds, [&] { return turn(true); }, [&] { return turn(false); });
    cost.pagesWith = medianOf(pages[1]);
    cost.pagesWithout = medianOf(pages[0]);

    if (server) {
        // The exchanges of each kind over as many saves from the same list: the check-ins saved
        // before are deleted and the register's list read again (neither counted), so that both
        // kinds meet it alike (the register reads a new page of its rows every so many saves).
        std::vector<double> each;
        const auto exchangesFromTheSameList = [&](bool recorded) {
            // Recording is off while the delete runs, so clearing the earlier check-ins adds no
            // rows to the record.
            connection.engine().setChangesRecorded(false);
            connection.run(QStringLiteral("DELETE FROM client_into WHERE xm = ?1"), {kNewResident});
            // This reads the list again after the delete, so both kinds start from the same list.
            window.showAll();
            qint64 all = 0;
            for (int i = 0; i < rounds; ++i) {
                const qint64 exchanges = save(recorded).exchanges;
                all += exchanges;
                if (recorded)
                    each.push_back(double(exchanges));
            }
            return all;
        };
        // Recorded saves run first; only their per-save counts feed the median, and the totals of
        // the two kinds must match.
        cost.exchangesWith = exchangesFromTheSameList(true);
        cost.exchangesWithout = exchangesFromTheSameList(false);
        cost.medianExchanges = medianOf(each);
    }
    // Recording is left on, which is the connection's normal setting after the bench.
    connection.engine().setChangesRecorded(true);
    return cost;
}

void printRecordingCost(const RecordingCost& cost, bool server)
{
    // Only the timed turns add to these counts. For example, with 5 rounds the record must gain at
    // least 5 rows and the unrecorded saves none.
    const bool recorded = cost.recordedRows >= cost.rounds && cost.unrecordedRows == 0;
    QString problems;
    if (!cost.saved)
        problems += QStringLiteral("; not every check-in was saved");
    if (!recorded)
        problems += QStringLiteral("; the record did not follow its setting");
    printFigure(QStringLiteral("check-in saved with the record of changes vs without%1 (median ratio of %2 rounds in "
                               "turns)")
                    .arg(placed(server))
                    .arg(cost.rounds),
                cost.save.ratio, "x",
                QString("<= 1.5; medians %1 ms vs %2 ms; rows of the record %3 vs %4%5%6")
                    .arg(cost.save.work, 0, 'f', 3)
                    .arg(cost.save.baseline, 0, 'f', 3)
                    .arg(cost.recordedRows)
                    .arg(cost.unrecordedRows)
                    .arg(server ? QString()
                                : QString("; log pages a commit %1 vs %2").arg(cost.pagesWith).arg(cost.pagesWithout))
                    .arg(problems),
                cost.save.ratio <= 1.5 && cost.saved && recorded);
    // A file has no round trips to report, so only the ratio figure is printed.
    if (!server)
        return;
    printFigure(
        QStringLiteral("round trips of a check-in saved with the record of changes on the server (median of %1)")
            .arg(cost.rounds),
        cost.medianExchanges, "round trips",
        QString("as many as without it, %1 saves of each from the same list: in all %2 vs %3")
            .arg(cost.rounds)
            .arg(cost.exchangesWith)
            .arg(cost.exchangesWithout),
        cost.exchangesWith == cost.exchangesWithout && cost.saved && recorded);
}
