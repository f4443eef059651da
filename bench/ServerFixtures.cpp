/*
 * Fills a ServerBenchDatabase with generate_series inserts that mirror the file fixtures. Each
 * fill function passes its statements to execute(), so they run in order outside the record of
 * changes. settleServerTables is meant to run after filling and before measuring.
 */
#include "ServerFixtures.h"

#include "BrowseFigures.h"
#include "OverviewFixture.h"
#include "ServerBenchDatabase.h"

namespace {

// A day and second offset from a start, as the file's fixtures' datetime() modifiers add them.
QString since(const QString& start, const QString& days, const QString& seconds = {})
{
    // For example, a start of 2016-01-01 with days i % 3653 and seconds i % 86400, at i = 3654,
    // gives 2016-01-02 01:00:54. The timestamp(0) cast drops fractions of a second.
    QString moment = QStringLiteral("(%1 + (%2) * interval '1 day'").arg(start, days);
    if (!seconds.isEmpty())
        moment += QStringLiteral(" + (%1) * interval '1 second'").arg(seconds);
    return moment + ")::timestamp(0)";
}

// The moment the fixture is made, in UTC as SQLite's datetime('now').
const QString now = QStringLiteral("(now() AT TIME ZONE 'UTC')");

} // namespace

void fillBrowseRows(const ServerBenchDatabase& database)
{
    // Dates spread over 3653 days from this start; tf1's rzrq carries only the day offset, while
    // its tfrq and client_into's rzrq also carry seconds.
    const QString start = QStringLiteral("timestamp '2016-01-01'");
    database.execute({
        QStringLiteral("INSERT INTO tf1(xm, fwcode, cph, flxz, dw, yhzh, bm, rzrq, tfrq, zj, fields1, fields2, fields3,"
                       " fields4, yj, hj, memo1) SELECT '住户' || i, 'A' || (i % 5000), 'G' || i, '公', '第一车间',"
                       " '6222000011112222', '生产部', %1, %2, 350.5, 10, 20, 30, 40, 200, 650.5, '备注'"
                       " FROM generate_series(1, %3) i")
            .arg(since(start, "i % 3653"), since(start, "i % 3653", "i % 86400"))
            .arg(kBrowseRows),
        QStringLiteral(
            "INSERT INTO client_into(id, istrue, fwcode, xm, cph, dw, bm_id, xb, xl, hj, rzrq, yj, zj)"
            " SELECT i, (i % 10 = 0)::int, 'A' || (i % 5000), '住户' || i, 'G' || i, '第一车间', 3, '男', '大专',"
            " '北京市东城区', %1, 200.0, 350.5 FROM generate_series(1, %2) i")
            .arg(since(start, "i % 3653", "i % 86400"))
            .arg(kBrowseRows),
    });
}

void fillResidentRows(const ServerBenchDatabase& database, int rows)
{
    // The same rows as makeResidentsDatabase. generate_series(1, 0) is empty, so rows = 0 needs no
    // guard here.
    database.execute({
        QStringLiteral(
            "INSERT INTO baseinfo(id, flag, code, name) VALUES (2, 3, 'D1', '第一车间'), (3, 3, 'D2', '后勤部')"),
        QStringLiteral(
            "INSERT INTO client_into(id, istrue, fwcode, xm, cph, dw, bm_id, xb, hj, xl, zw, sfzh, lxdh, yhzh, rzrq,"
            " mzrq, yjqk, fyqk, yj, zj, zdy1, zdy2, zdy3, zdy4, wx, fk, wyls_gtf) SELECT i, 1, 'A' || i,"
            " substr('张王李赵钱', 1 + i % 5, 1) || '住户' || i, 'G' || i, '第一车间', 2 + i % 2, '男', '北京市东城区',"
            " '大专', '工人', '110101199003071233', '13800000000', '6222000011112222', '2026-01-05 08:30:00',"
            " '2026-01-05 08:30:00', '交', '应交', 200.0, 350.5, 10, 20, 30, 40, 0, 0, 0"
            " FROM generate_series(1, %1) i")
            .arg(rows),
        QStringLiteral("INSERT INTO baseinfo(id, flag, code, name, expand10) SELECT 10 + i, 4, 'A' || i, '', 1"
                       " FROM generate_series(1, %1) i")
            .arg(rows),
        QStringLiteral("INSERT INTO maxvalue(tablename, id) VALUES ('client_into', %1), ('baseinfo', %2)")
            .arg(rows)
            .arg(rows + 10),
        QStringLiteral("INSERT INTO baseinfo(id, flag, code, name, expand10) VALUES (5, 4, 'NEW1', '', 0)"),
    });
}

void fillOverviewRows(const ServerBenchDatabase& database)
{
    // The 200 departments form three levels. Ids 1001 to 1010 are roots; ids 1011 to 1060 hang
    // under 1001 + i % 10; the rest hang under 1011 + i % 50, the second level. Check-ins with i %
    // 10 = 0 are current, and each takes its own bed B(i / 10), except where i % 5000 = 0, which
    // takes an X code that matches no bed. The others cycle through B1 to B100000. yjqk cycles
    // over three values by i % 7. Each check-out's rzrq lies 30 to 729 days before its tfrq; for i
    // = 1, rzrq is 32 days back and tfrq is 1 day and 1 second back.
    database.execute({
        QStringLiteral("INSERT INTO baseinfo(id, flag, code, name, expand1, main_tree, bm_id) SELECT 1000 + i, 3,"
                       " (1000 + i)::text, '部门' || i, CASE WHEN i <= 10 THEN '1' WHEN i <= 60 THEN '2' ELSE '3' END,"
                       " CASE WHEN i <= 10 THEN 0 WHEN i <= 60 THEN 1001 + i % 10 ELSE 1011 + i % 50 END, 0"
                       " FROM generate_series(1, 200) i"),
        QStringLiteral("INSERT INTO baseinfo(id, flag, code, expand10, expand12, expand13, field1, field2)"
                       " SELECT 10000 + i, 4, 'B' || i, 1, 500, 300, 10, 20 FROM generate_series(1, %1) i")
            .arg(kOverviewBeds),
        QStringLiteral(
            "INSERT INTO client_into(id, istrue, fwcode, xm, dw, bm_id, rzrq, yjqk, yj, zj, zdy1, zdy2)"
            " SELECT i, (i % 10 = 0)::int, CASE WHEN i % 5000 = 0 THEN 'X' || i WHEN i % 10 = 0 THEN 'B' || (i / 10)"
            " ELSE 'B' || (i % 100000 + 1) END, '住户' || i, '单位' || (i % 60), 1001 + i % 200, %1,"
            " CASE i % 7 WHEN 0 THEN '无' WHEN 1 THEN '退' ELSE '交' END, 500, 300, 10, 20"
            " FROM generate_series(1, %2) i")
            .arg(since(now, "-(i % 3650)", "-(i % 86400)"))
            .arg(kOverviewCheckIns),
        QStringLiteral("INSERT INTO tf1(xm, fwcode, dw, bm, rzrq, tfrq, zj, yj, hj) SELECT '住户' || i,"
                       " 'B' || (i % 100000 + 1), '单位' || (i % 60), '部门' || (i % 200 + 1), %1, %2, 150, -500,"
                       " 300 + i % 500 FROM generate_series(1, %3) i")
            .arg(since(now, "-(i % 3650 + 30 + i % 700)"), since(now, "-(i % 3650)", "-(i % 86400)"))
            .arg(kOverviewCheckOuts),
    });
}

void settleServerTables(const ServerBenchDatabase& database)
{
    // This goes through execute(), which sends it as its own statement on the plain session.
    database.execute({QStringLiteral("VACUUM ANALYZE")});
}
