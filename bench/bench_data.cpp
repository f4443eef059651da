/*
 * Builds two SQLite benchmark databases of 100000 residents, each with a million rows in one
 * table, and times the program's data layer against plain sqlite3 code over the same rows.
 * makeDatabase must run first, since every benchmark opens a folder it returns. benchFullRead and
 * benchRecordPointer read the small database through Connection and Dataset. benchConnect and
 * benchRoutines compare the two databases through DataModule. Each benchmark prints its figure
 * with a target and whether it was met.
 */
#include "bench_data.h"

#include "BenchReport.h"
#include "data/DataModule.h"
#include "data/connection/Connection.h"
#include "data/dataset/Dataset.h"
#include "support/MessageService.h"

#include <QDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace {

constexpr int kResidents = 100000;
// kLogRows sizes the log table of the large database and the maxvalue table of the small one, so
// the two files differ in which table holds the million rows.
constexpr int kLogRows = 1000000;

// A folder with ss.mdb holding the residents and, when asked, the large log.
QString makeDatabase(const QString& name, bool withLog)
{
    const QString folder = benchFolder() + name + '/';
    sqlite3* db = newBenchDatabase(folder);
    // ?1 is the row number, so id, fwcode, xm and cph differ per row while every other column
    // repeats one value; istrue is always 1, which both read benchmarks select on.
    insertNumbered(db,
                   "INSERT INTO client_into(id, istrue, fwcode, xm, cph, dw, bm_id, xb, hj, xl, zw, sfzh, lxdh,"
                   " yhzh, rzrq, mzrq, csrq, yjqk, fyqk, yj, zj, zdy1, zdy2, zdy3, zdy4, flxz, memo1, grqkbz,"
                   " gzxz, wx, fk, wyls_gtf) VALUES (?1, 1, 'A' || ?1, '住户' || ?1, 'G' || ?1, '第一车间', 3,"
                   " '男', '北京市东城区', '大专', '工人', '110101199003071234', '13800000000', '6222000011112222',"
                   " '2026-01-05 08:30:00', '2026-01-05 08:30:00', '1990-03-07 00:00:00', '交', '应交', 200.0,"
                   " 350.5, 10, 20, 30, 40, '公', '备注', '个人情况', '', 0, 0, 0)",
                   kResidents);
    // The large database gets a million log rows for benchConnect and writeOperationLog. The small
    // one gets a million maxvalue rows instead for allocateId, so each routine meets a large table
    // of its own.
    if (withLog)
        insertNumbered(db,
                       "INSERT INTO log(code, gn, oprdate) VALUES ('系统管理员', '铺位信息', '2026-05-01 10:00:00')",
                       kLogRows);
    else // the identifiers handed out over years, in the database without the large log
        insertNumbered(db, "INSERT INTO maxvalue(tablename, id) VALUES ('client_into', ?1)", kLogRows);
    // The inserted rows are kept only once this COMMIT succeeds. The handle is closed before
    // returning, so Connection and DataModule open the finished file on their own.
    execOrDie(db, "COMMIT");
    sqlite3_close(db);
    return folder;
}

void benchFullRead(const QString& folder)
{
    Connection connection;
    connection.setConnectionString("Data Source=" + folder + "ss.mdb");
    connection.connect();
    qint64 sink = 0;
    // The baseline steps one prepared statement and reads every column of every row through
    // plainValue, the same cells the Dataset side reads with valueAt.
    const double plain = bestOfMs(3, [&] {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(connection.handle(), "SELECT * FROM client_into WHERE istrue=1", -1, &stmt, nullptr);
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < columns; ++c)
                sink += plainValue(stmt, c).isValid();
        sqlite3_finalize(stmt);
    });
    // A new Dataset is built in each run, so each run opens and reads the query anew instead of
    // reusing cached rows. The SQL says true where the baseline says 1, which SQLite treats as the
    // same value.
    const double dataset = bestOfMs(3, [&] {
        Dataset query(connection, "bench");
        query.setSql("select * from client_into where istrue=true");
        query.open();
        const int columns = query.fieldCount();
        for (int row = 0; row < query.recordCount(); ++row)
            for (int c = 0; c < columns; ++c)
                sink += query.valueAt(row, c).isValid();
    });
    // For example, 180 ms for the Dataset against 100 ms for the loop gives 1.8, which meets the
    // 2.0 target.
    const double ratio = dataset / plain;
    printFigure("dataset full read of 100000 residents vs plain sqlite3 loop", ratio, "x",
                QString("<= 2.0; %1 ms vs %2 ms").arg(dataset, 0, 'f', 1).arg(plain, 0, 'f', 1), ratio <= 2.0);
    // The test on sink keeps the read values observable, so the reading loops cannot be dropped as
    // dead code.
    if (sink == 42)
        std::puts("");
}

void benchRecordPointer(const QString& folder)
{
    Connection connection;
    connection.setConnectionString("Data Source=" + folder + "ss.mdb");
    connection.connect();
    // The memory reading is taken before the Dataset exists. The query is still in scope when held
    // is computed, so held counts the rows the open dataset keeps.
    const double before = residentMegabytes();
    Dataset query(connection, "bench");
    QElapsedTimer timer;
    timer.start();
    query.setSql("select * from client_into where istrue=true");
    query.open();
    qint64 sink = 0;
    // The timer covers setSql, open and the walk to eof. Each record is touched through field(3),
    // so the walk reads a value rather than only moving the pointer.
    while (!query.eof()) {
        sink += query.field(3).asString().size();
        query.next();
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    const double held = residentMegabytes() - before;
    printFigure("open 100000 residents and walk to the last record", ms, "ms", "reported", true);
    printFigure("memory held by that open dataset", held, "MB", "< 100 MB", held < 100);
    if (sink == 42)
        std::puts("");
}

void benchConnect(const QString& withLog, const QString& withoutLog)
{
    // A new DataModule is built on each call, so every timed run connects from scratch.
    auto connectOnce = [](const QString& folder) {
        DataModule module(folder, folder);
        if (!module.connectDatabase("bench"))
            std::fprintf(stderr, "connect failed\n");
    };
    const double large = bestOfMs(3, [&] { connectOnce(withLog); });
    const double empty = bestOfMs(3, [&] { connectOnce(withoutLog); });
    // Both databases have the same 100000 residents, so the difference isolates what the million
    // log rows add to connectDatabase. For example, 130 ms against 60 ms gives 70 ms, within the
    // 100 ms target.
    const double extra = large - empty;
    printFigure("connectDatabase with 1000000 log rows, more than with an empty log", extra, "ms",
                QString("<= 100 ms; %1 ms vs %2 ms").arg(large, 0, 'f', 1).arg(empty, 0, 'f', 1), extra <= 100);
}

// A plain sqlite3 insert of one row in its own transaction, on a file of the same folder with the
// journal and sync settings of the program's connection: what a commit costs on this disk.
class PlainCommit {
public:
    PlainCommit()
    {
        const QString folder = benchFolder() + "plain/";
        QDir().mkpath(folder);
        sqlite3_open((folder + "plain.db").toUtf8().constData(), &m_db);
        execOrDie(m_db, "PRAGMA journal_mode=WAL");
        execOrDie(m_db, "PRAGMA synchronous=FULL");
        execOrDie(m_db, "CREATE TABLE plain(name TEXT, id INTEGER)");
        sqlite3_prepare_v2(m_db, "INSERT INTO plain(name, id) VALUES ('client_into', ?1)", -1, &m_insert, nullptr);
    }
    ~PlainCommit()
    {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    // The object owns a raw sqlite3 handle and statement. A copy would finalize and close them a
    // second time in its destructor.
    PlainCommit(const PlainCommit&) = delete;
    PlainCommit& operator=(const PlainCommit&) = delete;

    // No BEGIN is issued, so each step runs in its own automatic transaction, and each call is one
    // full commit with a FULL sync in WAL mode.
    void insert()
    {
        // The first call binds id 1, and each later call binds the next number.
        sqlite3_bind_int(m_insert, 1, ++m_id);
        if (sqlite3_step(m_insert) != SQLITE_DONE) {
            std::fprintf(stderr, "plain insert failed: %s\n", sqlite3_errmsg(m_db));
            std::exit(1);
        }
        sqlite3_reset(m_insert);
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    int m_id = 0;
};

// Median milliseconds of a call of the routine and of the plain commit. The two take turns call
// by call, so that both meet the same state of the disk, whose sync time drifts within a run.
std::pair<double, double> perCallAgainstPlain(PlainCommit& plain, const std::function<void()>& routine)
{
    // With 300 samples the median is element 150 after nth_element, the upper of the two middle
    // values.
    constexpr int calls = 300;
    std::vector<double> routineMs;
    std::vector<double> plainMs;
    QElapsedTimer timer;
    for (int i = 0; i < calls; ++i) {
        timer.start();
        plain.insert();
        plainMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        routine();
        routineMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    auto median = [](std::vector<double>& values) {
        // nth_element reorders the vector in place, which is why the lambda takes a non-const
        // reference.
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    return {median(routineMs), median(plainMs)};
}

void printAgainstPlain(const QString& name, const std::pair<double, double>& times)
{
    // For example, 6 ms for the routine against 4 ms for the plain commit gives 1.5, which still
    // meets the target.
    const double ratio = times.first / times.second;
    printFigure(name + " vs a plain sqlite3 one-row commit", ratio, "x",
                QString("<= 1.5; %1 ms vs %2 ms a call").arg(times.first, 0, 'f', 2).arg(times.second, 0, 'f', 2),
                ratio <= 1.5);
}

// One call of each of the two routines that every function run and every new row use. Their
// time is mostly the sync of a commit, so each is measured against a plain commit on the same disk.
void benchRoutines(const QString& withLog, const QString& withIds)
{
    // One PlainCommit serves both routines, so both are compared with commits to the same file.
    PlainCommit plain;
    DataModule ids(withIds, withIds);
    ids.connectDatabase("bench");
    printAgainstPlain("allocateId with 1000000 rows in maxvalue",
                      perCallAgainstPlain(plain, [&] { ids.allocateId("client_into"); }));
    DataModule module(withLog, withLog);
    module.connectDatabase("bench");
    printAgainstPlain("writeOperationLog with 1000000 rows in log",
                      perCallAgainstPlain(plain, [&] { module.writeOperationLog("系统管理员", "铺位信息"); }));
}

} // namespace

void runDataBench()
{
    // Both databases are built before any benchmark runs. The read benchmarks then use the small
    // one, and the comparisons use both.
    const QString large = makeDatabase("large", true);
    const QString small = makeDatabase("small", false);
    benchFullRead(small);
    benchRecordPointer(small);
    benchConnect(large, small);
    benchRoutines(large, small);
}
