/*
 * Runs kClerks threads against a PostgreSQL database that fillOffice has seeded, each with its own
 * Connection, picking check-ins, edits and check-outs at random until one shared deadline. Each
 * thread times its saves and sorts its refusals into its own Clerk record. runClerksBench reads
 * those records only after every thread is joined, merges them and prints rates, medians and
 * percentiles. It then runs SQL rule checks over a plain libpq connection, where each rule is a
 * statement that returns rows only when the rule is broken. The order matters: fill, connect once,
 * settle the tables, start the threads, join them, report, then check.
 */
#include "bench_clerks.h"

#include "BenchReport.h"
#include "ServerBenchDatabase.h"
#include "ServerFixtures.h"
#include "data/DataModule.h"
#include "data/connection/Connection.h"
#include "data/dataset/Dataset.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/SqlQuote.h"
#include "data/engine/ValueConversion.h"
#include "stays/ResidentStatements.h"
#include "stays/StayWrites.h"

#include <QDeadlineTimer>
#include <QMap>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <libpq-fe.h>
#include <random>
#include <thread>

namespace {

// Both the number of threads and the number of server connections; clerk i is seeded with 1000 +
// i.
constexpr int kClerks = 20;
// Current residents at the start, on the first kOccupiedBeds beds (one or two to a bed); the
// other beds start free. Many beds hold one resident or none, so that a mark left wrong by a
// save stays wrong long enough to be found, rather than set right by the next check-in.
constexpr int kBeds = 400;
// Resident i is placed on bed 1 + i % kOccupiedBeds, so with 300 residents and 200 beds, K002 to
// K101 hold two residents each (for example residents 1 and 201 share K002), and K001 (resident
// 200) and K102 to K200 hold one each.
constexpr int kResidents = 300;
constexpr int kOccupiedBeds = 200;
// Used when QITANG_CLERKS_SECONDS is unset, not a number, or not positive.
constexpr int kDefaultSeconds = 60;

// The values index savedMs, refusals and kWorkNames; kWorks is their count and the range of the
// random pick in runClerk.
enum Work { CheckIn, Edit, CheckOut, kWorks };
const char* const kWorkNames[kWorks] = {"check-in", "edit", "check-out"};

// What one clerk did: its saves' times, and its refusals by kind and by work.
struct Clerk {
    // One entry per save that succeeded, in milliseconds, for each kind of work.
    std::array<std::vector<double>, kWorks> savedMs;
    // Kind of refusal to counts per work. A QMap keeps the kinds sorted, so the printed refusals
    // come out in the order of their text.
    QMap<QString, std::array<int, kWorks>> refusals;
    QStringList otherMessages; // the first few refusals of no known kind, as the clerk was told
    // A non-empty value ends the clerk's loop and counts the clerk as stopped in the report.
    QString stopped;           // why the clerk stopped before the end, if it did
};

// A save the program refused with a message, counted by the kind of refusal.
struct Refusal {
    // Thrown by checkOut when StayWrites::recordCheckOut returns false. It is caught apart from
    // DatabaseError, so it never reaches refusalKind or otherMessages.
    QString kind;
};

QString bedNumber(int number)
{
    // Zero-padded to three digits, for example 7 gives K007. This gives the same codes as the SQL
    // expression in fillOffice, so codes chosen here match the seeded beds.
    return QStringLiteral("K%1").arg(number, 3, 10, QLatin1Char('0'));
}

// The kind of a refusal, by what the program tells the clerk; empty for another kind.
QString refusalKind(const DatabaseError& error)
{
    const QString message = error.message();
    // Lost connections are tested first, so they are counted as such whatever the message says.
    if (error.connectionLost())
        return QStringLiteral("connection lost");
    if (message.contains(QStringLiteral("已被其他操作员修改")))
        return QStringLiteral("stale row (changed by another clerk)");
    if (message.contains(QStringLiteral("已被其他操作员删除")))
        return QStringLiteral("stale row (deleted by another clerk)");
    if (message.contains(QStringLiteral("等待超时")))
        return QStringLiteral("lock timeout");
    if (message.contains(QStringLiteral("同时在修改相同的记录")))
        return QStringLiteral("serialization failure or deadlock");
    if (message.contains(QStringLiteral("与已有的记录重复")))
        return QStringLiteral("duplicate refused by the database");
    // An empty kind makes runClerk count the refusal as other and keep its message.
    return {};
}

// Seeds one department (baseinfo id 2), beds K001 to K400 (ids 11 to 410, flag 4) and 300 current
// residents dated up to 199 days back. It then records ids 1 to 300 of client_into and 2 to 410 of
// baseinfo in maxvalue.
void fillOffice(const ServerBenchDatabase& database)
{
    // A template whose %1 becomes an SQL integer expression: i for the beds, and 1 + i % 200 for
    // the residents' beds.
    const QString bed = QStringLiteral("'K' || lpad((%1)::text, 3, '0')");
    // The UPDATE must run after the resident insert, because it sets expand10 on exactly the beds
    // where a current resident now exists.
    database.execute({
        QStringLiteral("INSERT INTO baseinfo(id, flag, code, name, expand1, main_tree, bm_id)"
                       " VALUES (2, 3, '2', '第一车间', '1', 0, 0)"),
        QStringLiteral("INSERT INTO baseinfo(id, flag, code, name, expand10, expand12, expand13)"
                       " SELECT 10 + i, 4, %1, '', 0, 200, 350 FROM generate_series(1, %2) i")
            .arg(bed.arg(QStringLiteral("i")))
            .arg(kBeds),
        QStringLiteral("INSERT INTO client_into(id, istrue, fwcode, xm, cph, dw, bm_id, xb, xl, hj, lxdh, yhzh, flxz,"
                       " rzrq, mzrq, yjqk, fyqk, yj, zj, zdy1, zdy2, zdy3, zdy4, wx, fk, wyls_gtf)"
                       " SELECT i, 1, %1, '住户' || i, 'G' || i, '第一车间', 2, '男', '大专', '北京市东城区',"
                       " '13800000000', '6222000011112222', '公', localtimestamp(0) - (i % 200) * interval '1 day',"
                       " localtimestamp(0) - (i % 200) * interval '1 day', '交', '应交', 200, 350, 10, 20, 30, 40,"
                       " 0, 0, 0 FROM generate_series(1, %2) i")
            .arg(bed.arg(QStringLiteral("1 + i % %1").arg(kOccupiedBeds)))
            .arg(kResidents),
        QStringLiteral("UPDATE baseinfo b SET expand10 = 1 WHERE flag = 4 AND EXISTS"
                       " (SELECT 1 FROM client_into c WHERE c.fwcode = b.code AND c.istrue <> 0)"),
        QStringLiteral("INSERT INTO maxvalue(tablename, id) SELECT 'client_into', i FROM generate_series(1, %1) i")
            .arg(kResidents),
        QStringLiteral("INSERT INTO maxvalue(tablename, id) SELECT 'baseinfo', i FROM generate_series(2, %1) i")
            .arg(10 + kBeds),
    });
}

// Gives 0 to count minus 1. count must be at least 1, which is why runClerk skips edits and
// check-outs on an empty list.
std::uniform_int_distribution<int> below(int count)
{
    return std::uniform_int_distribution<int>(0, count - 1);
}

// 入住 on a random bed, which may be occupied (residents may share a bed number), typed as the
// register's entry fills it, then 保存: the bed's check and the register's save. The identifier
// is taken when the entry starts, as the register takes it, outside the timed save.
double checkIn(Connection& connection, Dataset& residents, std::mt19937& random)
{
    // Taken outside timedMs, so the timed figure covers only the bed check and the save.
    const qint64 id = DataModule::allocateIds(connection, QStringLiteral("client_into"), 1);
    // Any of the 400 beds, so K201 to K400 start free and the rest hold one or two residents.
    const QString bed = bedNumber(1 + below(kBeds)(random));
    residents.insert();
    const auto set = [&residents](const char* field, const QVariant& value) {
        residents.fieldByName(QString::fromLatin1(field)).setValue(value);
    };
    // The same moment fills both rzrq and mzrq.
    const QDateTime now = QDateTime::currentDateTime();
    set("id", id);
    set("rzrq", now);
    set("mzrq", now);
    set("fwcode", bed);
    set("xm", QStringLiteral("住户%1").arg(id));
    set("cph", QStringLiteral("G%1").arg(id));
    set("dw", QStringLiteral("第一车间"));
    set("bm_id", 2);
    set("xb", QStringLiteral("女"));
    set("xl", QStringLiteral("中专"));
    set("hj", QStringLiteral("上海市黄浦区"));
    set("flxz", QStringLiteral("计"));
    set("fyqk", QStringLiteral("应交"));
    set("yjqk", QStringLiteral("交"));
    set("yj", 200.0);
    set("zj", 350.0);
    for (const char* charge : {"zdy1", "zdy2", "zdy3", "zdy4"})
        set(charge, 15.0);
    for (const char* unused : {"wyls_gtf", "wx", "fk"})
        set(unused, 0.0);
    return timedMs([&] {
        // A missing bed raises a DatabaseError whose message refusalKind does not recognise, so it
        // is counted as other with its text kept.
        if (!ResidentStatements::bedExists(connection, bed))
            throw DatabaseError(QStringLiteral("没有该铺位编号！"));
        StayWrites::saveResident(connection, residents);
    });
}

// 修改 of a random resident of the clerk's list (read again within a second of others' writes,
// so it may show one who has just left): the phone and the notes on the person, then 保存.
double edit(Connection& connection, Dataset& residents, std::mt19937& random)
{
    // A row of the list as it stood at the last refresh, which may be a resident another clerk has
    // since checked out.
    residents.moveTo(below(residents.recordCount())(random));
    residents.edit();
    // 139 followed by eight zero-padded digits, for example 42 gives 13900000042.
    residents.fieldByName(QStringLiteral("lxdh"))
        .setAsString(QStringLiteral("139%1").arg(below(100000000)(random), 8, 10, QLatin1Char('0')));
    // The time to the millisecond makes every edit change the row's value.
    residents.fieldByName(QStringLiteral("grqkbz"))
        .setAsString(QStringLiteral("电话改于%1").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))));
    return timedMs([&] { StayWrites::saveResident(connection, residents); });
}

// 退房 of a random resident of the clerk's list at a random time of today (many check-outs share
// the day's slip numbers): the check-out row filled as the check-out window fills it, then
// 确认退房.
double checkOut(Connection& connection, Dataset& residents, Dataset& checkOuts, std::mt19937& random)
{
    // Chosen the same way as in edit, so it may pick a stay another clerk has already ended.
    residents.moveTo(below(residents.recordCount())(random));
    const auto resident = [&residents](const char* field) { return residents.fieldByName(QString::fromLatin1(field)); };
    // Read before the check-out row set is touched. They tell recordCheckOut which stay and which
    // bed to end.
    const qint64 id = resident("id").asInteger();
    const QString bed = resident("fwcode").asString();
    // Reopening the statement, which selects no rows, starts each check-out from an empty set with
    // no row left from the last one.
    checkOuts.close();
    checkOuts.open();
    checkOuts.insert();
    const auto set = [&checkOuts](const char* field, const QVariant& value) {
        checkOuts.fieldByName(QString::fromLatin1(field)).setValue(value);
    };
    for (const char* copied : {"xm", "fwcode", "cph", "flxz", "dw", "yhzh", "memo1"})
        set(copied, resident(copied).asString());
    set("bm", QStringLiteral("第一车间"));
    set("rzrq", ValueConversion::naive(resident("rzrq").asDateTime().date()));
    set("tfrq", ValueConversion::naive(QDate::currentDate(), QTime(0, 0).addSecs(below(86400)(random))));
    double total = 0;
    // Copies zdy1 to zdy4 into fields1 to fields4 and sums them. For a seeded resident, 10 + 20 +
    // 30 + 40 gives 100.
    for (int i = 1; i <= 4; ++i) {
        const double charge = resident(QStringLiteral("zdy%1").arg(i).toLatin1().constData()).asFloat();
        checkOuts.fieldByName(QStringLiteral("fields%1").arg(i)).setAsFloat(charge);
        total += charge;
    }
    // Half of zj, so 350 gives 175. With yj 200, hj is 100 + 175 − 200 = 75 for a seeded resident,
    // and 60 + 175 − 200 = 35 for one checked in by a clerk.
    const double rent = resident("zj").asFloat() / 2;
    set("zj", rent);
    set("yj", -resident("yj").asFloat());
    set("hj", total + rent - resident("yj").asFloat());
    bool recorded = false;
    // Only the call is timed. A false result becomes a Refusal, so the time is dropped and the
    // save is not counted.
    const double ms = timedMs([&] { recorded = StayWrites::recordCheckOut(connection, checkOuts, id, bed); });
    if (!recorded)
        throw Refusal{QStringLiteral("stay no longer current")};
    return ms;
}

// One clerk's minute: a connection of its own, the register's list of current residents and an
// empty check-out row set, and saves one after another until the end.
void runClerk(const QString& connectionString, unsigned seed, const QDeadlineTimer& end, Clerk& clerk)
{
    // Catches failures of connect, the deadline set-up or the first open, which stop the clerk
    // before any save.
    try {
        Connection connection;
        connection.setConnectionString(connectionString);
        connection.connect();
        connection.engine().setAnswerDeadline(DataModule::serverAnswerMs);
        Dataset residents(connection, QStringLiteral("residents"));
        residents.setSql(ResidentStatements::allCurrent());
        residents.open();
        Dataset checkOuts(connection, QStringLiteral("checkOuts"));
        // Returns no rows but gives the set the columns of tf1 for the insert in checkOut.
        checkOuts.setSql(QStringLiteral("select * from tf1 where 1=0"));
        // Seeded per clerk. The sequence of picks still depends on timing, because refusals and
        // refreshes change which rows are chosen.
        std::mt19937 random(seed);
        QElapsedTimer sinceRead;
        sinceRead.start();
        while (!end.hasExpired()) {
            // Other clerks' writes show in the program's lists within a second (OtherWritesWatch).
            if (sinceRead.elapsed() >= 1000) {
                // Brings in other clerks' check-ins and check-outs at most a second late, so edits
                // and check-outs can still land on stale rows.
                residents.refreshRows();
                sinceRead.restart();
            }
            const Work work = Work(below(kWorks)(random));
            // An empty list skips straight to the next pick, which loops until a check-in is drawn
            // or the deadline passes.
            if (work != CheckIn && residents.isEmpty())
                continue;
            QString refused;
            try {
                double ms = 0;
                switch (work) {
                case CheckIn: ms = checkIn(connection, residents, random); break;
                case Edit: ms = edit(connection, residents, random); break;
                default: ms = checkOut(connection, residents, checkOuts, random); break;
                }
                // Only successful saves are timed and counted. The continue also skips the cancel
                // below, which is needed only after a refusal.
                clerk.savedMs[work].push_back(ms);
                continue;
            } catch (const Refusal& refusal) {
                refused = refusal.kind;
            } catch (const DatabaseError& error) {
                refused = refusalKind(error);
                if (refused.isEmpty()) {
                    refused = QStringLiteral("other");
                    // At most three unrecognised messages are kept per clerk, so a flood of one
                    // error does not fill the report.
                    if (clerk.otherMessages.size() < 3)
                        clerk.otherMessages << error.message().simplified();
                }
                // Sets stopped here so that the refusal is still counted below before the clerk
                // returns.
                if (error.connectionLost())
                    clerk.stopped = error.message().simplified();
            }
            // The entry is dropped, as the clerk would after the message.
            for (Dataset* entry : {&residents, &checkOuts})
                if (entry->isEditing())
                    entry->cancel();
            // A new kind gets an array of zeros from QMap's default value before the increment.
            clerk.refusals[refused][work] += 1;
            if (!clerk.stopped.isEmpty())
                return;
        }
    } catch (const DatabaseError& error) {
        // Records why the clerk stopped, for errors raised outside a single save.
        clerk.stopped = error.message().simplified();
    }
}

// The first column of every row the statement returns, as text.
QStringList firstColumn(pg_conn* connection, const QString& sql)
{
    PGresult* result = PQexec(connection, sql.toUtf8().constData());
    QStringList values;
    // A failed statement becomes one entry, so checkRule reports the rule as broken rather than
    // held.
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        values << "the check itself failed: " + QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    else
        for (int row = 0; row < PQntuples(result); ++row)
            values << QString::fromUtf8(PQgetvalue(result, row, 0));
    PQclear(result);
    return values;
}

// Prints the rule as held (the statement finds nothing) or broken (with what it found); false
// when broken.
bool checkRule(pg_conn* connection, const QString& rule, const QString& breaking)
{
    const QStringList found = firstColumn(connection, breaking);
    if (found.isEmpty()) {
        std::printf("clerks rule, %s: held\n", qPrintable(rule));
        return true;
    }
    // Prints the count and at most the first five findings, with an ellipsis when there are more.
    std::printf("clerks rule, %s: BROKEN (%lld: %s%s)\n", qPrintable(rule), static_cast<long long>(found.size()),
                qPrintable(found.mid(0, 5).join(QStringLiteral("; "))), found.size() > 5 ? "; ..." : "");
    return false;
}

// The identifiers of every table that has them: one row per id (maxvalue: per table and id).
QString duplicatedIdentifiers(pg_conn* connection)
{
    // Builds one UNION ALL of per-table duplicate queries over every table in the current schema
    // that has an id column. Each finding reads like client_into 17 x2.
    QStringList parts;
    for (const QString& table :
         firstColumn(connection, QStringLiteral("SELECT table_name FROM information_schema.columns"
                                                " WHERE table_schema = current_schema()"
                                                " AND column_name = 'id' ORDER BY 1"))) {
        // maxvalue has one row per table and id, so its duplicates are grouped by both columns.
        const bool counters = table == u"maxvalue";
        const QString key = counters ? QStringLiteral("tablename || ' ' || id") : QStringLiteral("id::text");
        parts << QStringLiteral("SELECT '%1 ' || %2 || ' x' || count(*) FROM %3 GROUP BY %4 HAVING count(*) > 1")
                     .arg(table, key, quotedIdentifier(table),
                          counters ? QStringLiteral("tablename, id") : QStringLiteral("id"));
    }
    return parts.join(QStringLiteral(" UNION ALL "));
}

// Nearest rank: rank = ceil(share × n), clamped to 1..n. For example, n = 250 and share 0.99 give
// ceil(247.5) = 248, the 248th smallest. Returns 0 for no values, and sorts its own copy.
double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(share * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

int clerkSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("QITANG_CLERKS_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : kDefaultSeconds;
}

} // namespace

bool runClerksBench()
{
    // With no server named, the bench is skipped and counts as passed.
    if (qEnvironmentVariableIsEmpty("QITANG_TEST_PG_URL")) {
        std::puts("clerks: skipped (no PostgreSQL server: run it as bash scripts/with-postgres.sh "
                  "build/bench/qitang-bench clerks)");
        return true;
    }
    ServerBenchDatabase server(QStringLiteral("clerks"));
    fillOffice(server);
    {
        Connection first; // brings the server's indexes up to date before the clerks connect
        first.setConnectionString(server.connectionString());
        first.connect();
    }
    // Runs after the fill and the first connection, before any clerk starts.
    settleServerTables(server);

    const int seconds = clerkSeconds();
    std::printf("clerks: %d clerks, each a connection of its own, for %d s (QITANG_CLERKS_SECONDS) on %d beds and "
                "%d current residents\n",
                kClerks, seconds, kBeds, kResidents);
    std::fflush(stdout);
    std::vector<Clerk> clerks(kClerks);
    std::vector<std::thread> threads;
    QElapsedTimer timer;
    timer.start();
    // Made before the threads start and shared by reference. It stays alive until every thread has
    // joined.
    const QDeadlineTimer end(qint64(seconds) * 1000);
    for (int i = 0; i < kClerks; ++i)
        threads.emplace_back(runClerk, server.connectionString(), 1000u + unsigned(i), std::cref(end),
                             std::ref(clerks[i]));
    // Every Clerk is read only after this point, so no record is touched by two threads at once.
    for (std::thread& thread : threads)
        thread.join();
    // Wall time from before the threads started, so each clerk's connect and first open are part
    // of the denominator of every rate.
    const double elapsed = timer.nsecsElapsed() / 1e9;

    std::array<std::vector<double>, kWorks> savedMs;
    QMap<QString, std::array<int, kWorks>> refusals;
    int stopped = 0;
    for (const Clerk& clerk : clerks) {
        for (int work = 0; work < kWorks; ++work)
            savedMs[work].insert(savedMs[work].end(), clerk.savedMs[work].begin(), clerk.savedMs[work].end());
        for (auto it = clerk.refusals.cbegin(); it != clerk.refusals.cend(); ++it)
            for (int work = 0; work < kWorks; ++work)
                refusals[it.key()][work] += it.value()[work];
        for (const QString& message : clerk.otherMessages)
            std::printf("  a refusal of another kind: %s\n", qPrintable(message));
        if (!clerk.stopped.isEmpty()) {
            ++stopped;
            std::printf("  a clerk stopped: %s\n", qPrintable(clerk.stopped));
        }
    }
    std::vector<double> allMs;
    for (const std::vector<double>& ms : savedMs)
        allMs.insert(allMs.end(), ms.begin(), ms.end());
    // Saves of all three kinds, divided by elapsed seconds.
    printFigure(
        QStringLiteral("saves per second by %1 clerks on one server over %2 s").arg(kClerks).arg(elapsed, 0, 'f', 1),
        allMs.size() / elapsed, "saves/s", QStringLiteral("reported; %1 saves").arg(allMs.size()), !allMs.empty());
    for (int work = 0; work < kWorks; ++work)
        printFigure(QStringLiteral("%1s saved per second").arg(kWorkNames[work]), savedMs[work].size() / elapsed,
                    "saves/s",
                    QStringLiteral("reported; median %1 ms, 99th percentile %2 ms")
                        .arg(medianOf(savedMs[work]), 0, 'f', 2)
                        .arg(percentile(savedMs[work], 0.99), 0, 'f', 2),
                    !savedMs[work].empty());
    printFigure(QStringLiteral("save time of the %1 clerks, median").arg(kClerks), medianOf(allMs), "ms", "reported",
                !allMs.empty());
    printFigure(QStringLiteral("save time of the %1 clerks, 99th percentile").arg(kClerks), percentile(allMs, 0.99),
                "ms", "reported", !allMs.empty());
    // Passes only when no clerk stopped early.
    printFigure(QStringLiteral("clerks that worked to the end"), kClerks - stopped, "clerks", QString::number(kClerks),
                stopped == 0);
    if (refusals.isEmpty())
        std::puts("clerks refused: none");
    for (auto it = refusals.cbegin(); it != refusals.cend(); ++it) {
        const std::array<int, kWorks>& by = it.value();
        std::printf("clerks refused, %s: %d (check-ins %d, edits %d, check-outs %d)\n", qPrintable(it.key()),
                    by[CheckIn] + by[Edit] + by[CheckOut], by[CheckIn], by[Edit], by[CheckOut]);
    }
    std::fflush(stdout);

    pg_conn* plain = server.plain();
    bool held = true;
    // Each result is combined as && held after the call, so every rule runs and prints even after
    // one has broken. This rule finds slip numbers repeated within one date, and check-outs with
    // no number.
    held = checkRule(plain, QStringLiteral("结算单号 (tf1.jsdh) unique per day, given to every check-out"),
                     QStringLiteral("SELECT jsdh || ' x' || count(*) FROM tf1 WHERE jsdh IS NOT NULL"
                                    " GROUP BY tfrq::date, jsdh HAVING count(*) > 1"
                                    " UNION ALL SELECT 'no number: ' || xm FROM tf1 WHERE jsdh IS NULL")) &&
           held;
    // Finds bed codes held by more than one flag-4 row.
    held = checkRule(plain, QStringLiteral("bed numbers unique among beds"),
                     QStringLiteral("SELECT code || ' x' || count(*) FROM baseinfo WHERE flag = 4"
                                    " GROUP BY code HAVING count(*) > 1")) &&
           held;
    // Compares the mark as a boolean with whether a current resident's fwcode equals the bed code,
    // and names both directions of mismatch.
    held = checkRule(plain,
                     QStringLiteral("a bed's occupied mark (baseinfo.expand10) says whether a current resident "
                                    "lives there"),
                     QStringLiteral("SELECT code || CASE WHEN expand10 <> 0 THEN ' marked, nobody there'"
                                    " ELSE ' not marked, lived in' END FROM baseinfo b WHERE flag = 4"
                                    " AND (expand10 <> 0) <> EXISTS (SELECT 1 FROM client_into c"
                                    " WHERE c.fwcode = b.code AND c.istrue <> 0) ORDER BY code")) &&
           held;
    held = checkRule(plain, QStringLiteral("no identifier twice in any table"), duplicatedIdentifiers(plain)) && held;
    // Every resident has a name of their own (住户<id>), so a check-out belongs to one stay.
    held = checkRule(plain, QStringLiteral("one check-out for each ended stay, none for a current one"),
                     QStringLiteral("SELECT xm || ': ' || count(*) || ' check-outs' FROM tf1"
                                    " GROUP BY xm, fwcode, rzrq HAVING count(*) > 1"
                                    " UNION ALL SELECT xm || ': ended without a check-out' FROM client_into c"
                                    " WHERE istrue = 0 AND NOT EXISTS (SELECT 1 FROM tf1 t"
                                    " WHERE t.xm = c.xm AND t.fwcode = c.fwcode)"
                                    " UNION ALL SELECT xm || ': checked out, still current' FROM tf1 t"
                                    " WHERE EXISTS (SELECT 1 FROM client_into c"
                                    " WHERE c.xm = t.xm AND c.fwcode = t.fwcode AND c.istrue <> 0)")) &&
           held;
    // Compares client_into's rows beyond the 300 seeded with the check-ins the clerks counted as
    // saved, and tf1's rows with the counted check-outs. Each line appears only when its numbers
    // differ.
    held =
        checkRule(plain, QStringLiteral("every check-in and check-out the clerks saw saved is kept"),
                  QStringLiteral("SELECT 'check-ins kept ' || (SELECT count(*) - %1 FROM client_into) || ', saved %2'"
                                 " WHERE (SELECT count(*) - %1 FROM client_into) <> %2"
                                 " UNION ALL SELECT 'check-outs kept ' || count(*) || ', saved %3' FROM tf1"
                                 " HAVING count(*) <> %3")
                      .arg(kResidents)
                      .arg(savedMs[CheckIn].size())
                      .arg(savedMs[CheckOut].size())) &&
        held;
    std::fflush(stdout);
    return held;
}
