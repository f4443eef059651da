/*
 * Builds the overview fixture, dated back from the moment it is made, and the hand-written
 * aggregate statements the overview's figures are weighed against, in SQLite's or Postgres's
 * dialect. monthly joins one range query per month with UNION ALL, each part tagged with its
 * position. handWrittenMs runs every statement on a plain connection, reads every value, and
 * returns the best of several runs.
 */
#include "OverviewFixture.h"

#include "BenchReport.h"

#include <algorithm>
#include <sqlite3.h>

namespace {

// 2024-03-05 gives '2024-03-05 00:00:00', quotes included, which compares as text with the stored
// datetimes.
QString day(const QDate& date)
{
    return "'" + date.toString("yyyy-MM-dd") + " 00:00:00'";
}

// Per month from the first up to the end of the day, one index range each.
QString monthly(const QString& figure, const QString& table, const QString& column, const QDate& first,
                const QDate& asOf)
{
    QStringList parts;
    // From 2024-01-01 to an asOf of 2024-03-10: January and February whole, then March from 03-01
    // up to before 03-11, tagged 0, 1 and 2; the min cuts the last month at the end of asOf.
    for (QDate month = first; month <= asOf; month = month.addMonths(1))
        parts << QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4>=%5 AND %4<%6")
                     .arg(parts.size())
                     .arg(figure, table, column, day(month), day(std::min(month.addMonths(1), asOf.addDays(1))));
    return parts.join(" UNION ALL ");
}

} // namespace

// Ten years of movement up to today. Every tenth check-in is current, on its own bed; one in
// five hundred of those on a bed that does not exist, which leaves its bed marked but empty.
QString makeOverviewDatabase()
{
    const QString folder = benchFolder() + "overview/";
    sqlite3* db = newBenchDatabase(folder);
    // 200 departments, ids 1001 to 1200: the first 10 at the top with main_tree 0, the next 50
    // under one of 1001 to 1010, the rest under one of 1011 to 1060.
    insertNumbered(db,
                   "INSERT INTO baseinfo(id, flag, code, name, expand1, main_tree, bm_id) VALUES (1000 + ?1, 3,"
                   " 1000 + ?1, '部门' || ?1, CASE WHEN ?1 <= 10 THEN '1' WHEN ?1 <= 60 THEN '2' ELSE '3' END,"
                   " CASE WHEN ?1 <= 10 THEN 0 WHEN ?1 <= 60 THEN 1001 + ?1 % 10 ELSE 1011 + ?1 % 50 END, 0)",
                   200);
    insertNumbered(db,
                   "INSERT INTO baseinfo(id, flag, code, expand10, expand12, expand13, field1, field2)"
                   " VALUES (10000 + ?1, 4, 'B' || ?1, 1, 500, 300, 10, 20)",
                   kOverviewBeds);
    // A current check-in, every tenth, sits on bed 'B' || (i / 10), its own; every 5000th is
    // current too but on 'X' || i, a bed never inserted; the rest take 'B' || (i % 100000 + 1).
    insertNumbered(db,
                   "INSERT INTO client_into(id, istrue, fwcode, xm, dw, bm_id, rzrq, yjqk, yj, zj, zdy1, zdy2)"
                   " VALUES (?1, ?1 % 10 = 0,"
                   " CASE WHEN ?1 % 5000 = 0 THEN 'X' || ?1 WHEN ?1 % 10 = 0 THEN 'B' || (?1 / 10)"
                   " ELSE 'B' || (?1 % 100000 + 1) END, '住户' || ?1, '单位' || (?1 % 60), 1001 + ?1 % 200,"
                   " datetime('now', '-' || (?1 % 3650) || ' days', '-' || (?1 % 86400) || ' seconds'),"
                   " CASE ?1 % 7 WHEN 0 THEN '无' WHEN 1 THEN '退' ELSE '交' END, 500, 300, 10, 20)",
                   kOverviewCheckIns);
    // The check-out lies ?1 % 3650 days back and the check-in a further 30 plus ?1 % 700 days
    // earlier.
    insertNumbered(db,
                   "INSERT INTO tf1(xm, fwcode, dw, bm, rzrq, tfrq, zj, yj, hj) VALUES ('住户' || ?1,"
                   " 'B' || (?1 % 100000 + 1), '单位' || (?1 % 60), '部门' || (?1 % 200 + 1),"
                   " datetime('now', '-' || (?1 % 3650 + 30 + ?1 % 700) || ' days'),"
                   " datetime('now', '-' || (?1 % 3650) || ' days', '-' || (?1 % 86400) || ' seconds'),"
                   " 150, -500, 300 + ?1 % 500)",
                   kOverviewCheckOuts);
    execOrDie(db, "COMMIT");
    sqlite3_close(db);
    return folder;
}

QStringList handWrittenAggregates(const QDate& asOf, SqlDialect dialect)
{
    const bool server = dialect == SqlDialect::Postgres;
    // The start of the day after asOf, an exclusive upper bound.
    const QString end = day(asOf.addDays(1));
    const QDate first(asOf.year(), asOf.month(), 1);
    const QString current = QStringLiteral("istrue<>0");
    // Only the average stay differs by dialect: julianday difference in days, or epoch seconds
    // over 86400.
    const QString stay = server ? "avg(extract(epoch FROM tfrq-rzrq)/86400)" : "avg(julianday(tfrq)-julianday(rzrq))";
    // A null check-in counts as before the end through coalesce; arrivals and departures span 24
    // months, the takings 12.
    return {
        "SELECT count(*), count(CASE WHEN expand10<>0 THEN 1 END) FROM baseinfo WHERE flag=4",
        "SELECT count(*) FROM baseinfo b WHERE b.flag=4 AND b.expand10<>0 AND NOT EXISTS"
        " (SELECT 1 FROM client_into c WHERE c.fwcode=b.code AND c." +
            current + ")",
        "SELECT count(*) FROM client_into c WHERE c." + current +
            " AND NOT EXISTS"
            " (SELECT 1 FROM baseinfo b WHERE b.flag=4 AND b.code=c.fwcode AND b.expand10<>0)",
        "SELECT id, main_tree, name FROM baseinfo WHERE flag=3",
        "SELECT dw, bm_id, count(*), sum(zj), sum(zdy1), sum(zdy2), sum(zdy3), sum(zdy4),"
        " count(CASE WHEN yjqk='交' THEN 1 END), sum(CASE WHEN yjqk='交' THEN yj END) FROM client_into"
        " WHERE " +
            current + " AND coalesce(rzrq, '1899-12-30')<" + end + " GROUP BY dw, bm_id",
        monthly("count(*)", "client_into", "rzrq", first.addMonths(-23), asOf),
        monthly("count(*)", "tf1", "tfrq", first.addMonths(-23), asOf),
        "SELECT count(*), " + stay + " FROM tf1 WHERE tfrq>=" + day(asOf.addMonths(-12).addDays(1)) + " AND tfrq<" +
            end,
        monthly("sum(hj)", "tf1", "tfrq", first.addMonths(-11), asOf),
    };
}

double handWrittenMs(sqlite3* db, const QDate& asOf, int runs)
{
    const QStringList statements = handWrittenAggregates(asOf, SqlDialect::Sqlite);
    qint64 sink = 0;
    // Each run prepares every statement afresh, so preparing is part of the time.
    const double ms = bestOfMs(runs, [&] {
        for (const QString& sql : statements) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    sink += plainValue(stmt, c).isValid();
            sqlite3_finalize(stmt);
        }
    });
    // With no value read the result is 1e300, so an empty run can't pass as fast.
    return sink > 0 ? ms : 1e300;
}
