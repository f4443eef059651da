#include "bench_overview.h"

#include "BenchReport.h"
#include "data/DataModule.h"
#include "overview/OverviewFigures.h"
#include "overview/TfrmOverview.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <sqlite3.h>

namespace {

constexpr int kBeds = 100000;
constexpr int kCheckIns = 1000000; // every tenth one current
constexpr int kCheckOuts = 1000000;
constexpr int kRuns = 5;

// Ten years of movement up to today. Every tenth check-in is current, on its own bed; one in
// five hundred of those on a bed that does not exist, which leaves its bed marked but empty.
QString makeDatabase()
{
    const QString folder = benchFolder() + "overview/";
    sqlite3* db = newBenchDatabase(folder);
    insertNumbered(db,
                   "INSERT INTO baseinfo(id, flag, code, name, expand1, main_tree, bm_id) VALUES (1000 + ?1, 3,"
                   " 1000 + ?1, '部门' || ?1, CASE WHEN ?1 <= 10 THEN '1' WHEN ?1 <= 60 THEN '2' ELSE '3' END,"
                   " CASE WHEN ?1 <= 10 THEN 0 WHEN ?1 <= 60 THEN 1001 + ?1 % 10 ELSE 1011 + ?1 % 50 END, 0)",
                   200);
    insertNumbered(db,
                   "INSERT INTO baseinfo(id, flag, code, expand10, expand12, expand13, field1, field2)"
                   " VALUES (10000 + ?1, 4, 'B' || ?1, 1, 500, 300, 10, 20)",
                   kBeds);
    insertNumbered(db,
                   "INSERT INTO client_into(id, istrue, fwcode, xm, dw, bm_id, rzrq, yjqk, yj, zj, zdy1, zdy2)"
                   " VALUES (?1, ?1 % 10 = 0,"
                   " CASE WHEN ?1 % 5000 = 0 THEN 'X' || ?1 WHEN ?1 % 10 = 0 THEN 'B' || (?1 / 10)"
                   " ELSE 'B' || (?1 % 100000 + 1) END, '住户' || ?1, '单位' || (?1 % 60), 1001 + ?1 % 200,"
                   " datetime('now', '-' || (?1 % 3650) || ' days', '-' || (?1 % 86400) || ' seconds'),"
                   " CASE ?1 % 7 WHEN 0 THEN '无' WHEN 1 THEN '退' ELSE '交' END, 500, 300, 10, 20)",
                   kCheckIns);
    insertNumbered(db,
                   "INSERT INTO tf1(xm, fwcode, dw, bm, rzrq, tfrq, zj, yj, hj) VALUES ('住户' || ?1,"
                   " 'B' || (?1 % 100000 + 1), '单位' || (?1 % 60), '部门' || (?1 % 200 + 1),"
                   " datetime('now', '-' || (?1 % 3650 + 30 + ?1 % 700) || ' days'),"
                   " datetime('now', '-' || (?1 % 3650) || ' days', '-' || (?1 % 86400) || ' seconds'),"
                   " 150, -500, 300 + ?1 % 500)",
                   kCheckOuts);
    execOrDie(db, "COMMIT");
    sqlite3_close(db);
    return folder;
}

QString day(const QDate& date)
{
    return "'" + date.toString("yyyy-MM-dd") + " 00:00:00'";
}

// Per month from the first up to the end of the day, one index range each.
QString monthly(const QString& figure, const QString& table, const QString& column, const QDate& first,
                const QDate& asOf)
{
    QStringList parts;
    for (QDate month = first; month <= asOf; month = month.addMonths(1))
        parts << QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4>=%5 AND %4<%6")
                     .arg(parts.size())
                     .arg(figure, table, column, day(month), day(std::min(month.addMonths(1), asOf.addDays(1))));
    return parts.join(" UNION ALL ");
}

// The same aggregates as the overview's, written by hand and run as plain statements; every
// value read.
double handWrittenMs(sqlite3* db, const QDate& asOf)
{
    const QString end = day(asOf.addDays(1));
    const QDate first(asOf.year(), asOf.month(), 1);
    const QStringList statements = {
        "SELECT count(*), sum(expand10<>0) FROM baseinfo WHERE flag=4",
        "SELECT count(*) FROM baseinfo b WHERE b.flag=4 AND b.expand10<>0 AND NOT EXISTS"
        " (SELECT 1 FROM client_into c WHERE c.fwcode=b.code AND c.istrue<>0)",
        "SELECT count(*) FROM client_into c WHERE c.istrue<>0 AND NOT EXISTS"
        " (SELECT 1 FROM baseinfo b WHERE b.flag=4 AND b.code=c.fwcode AND b.expand10<>0)",
        "SELECT id, main_tree, name FROM baseinfo WHERE flag=3",
        "SELECT dw, bm_id, count(*), sum(zj), sum(zdy1), sum(zdy2), sum(zdy3), sum(zdy4),"
        " count(CASE WHEN yjqk='交' THEN 1 END), sum(CASE WHEN yjqk='交' THEN yj END) FROM client_into"
        " WHERE istrue<>0 AND ifnull(rzrq, '')<" +
            end + " GROUP BY dw, bm_id",
        monthly("count(*)", "client_into", "rzrq", first.addMonths(-23), asOf),
        monthly("count(*)", "tf1", "tfrq", first.addMonths(-23), asOf),
        "SELECT count(*), avg(julianday(tfrq)-julianday(rzrq)) FROM tf1 WHERE tfrq>=" +
            day(asOf.addMonths(-12).addDays(1)) + " AND tfrq<" + end,
        monthly("sum(hj)", "tf1", "tfrq", first.addMonths(-11), asOf),
    };
    qint64 sink = 0;
    const double ms = bestOfMs(kRuns, [&] {
        for (const QString& sql : statements) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    sink += plainValue(stmt, c).isValid();
            sqlite3_finalize(stmt);
        }
    });
    return sink > 0 ? ms : 1e300;
}

} // namespace

void runOverviewBench()
{
    const QString folder = makeDatabase();
    TDM module(folder, folder);
    module.ConnectDatabase(QString()); // makes the overview's indexes, once
    const QDate today = QDate::currentDate();

    OverviewFigures figures;
    const double overview = bestOfMs(kRuns, [&] { figures = computeOverview(module.ADO, today, today); });
    const double plain = handWrittenMs(module.ADO.handle(), today);
    if (figures.residents != kCheckIns / 10 || figures.totalBeds != kBeds)
        printf("overview: unexpected figures (%lld residents, %lld beds)\n", figures.residents, figures.totalBeds);
    printFigure("overview figures as of today", overview, "ms", "300", overview <= 300);
    printFigure("overview figures against hand-written aggregates", overview / plain, "x", "3", overview / plain <= 3);

    const QDate yearAgo = today.addYears(-1);
    const double past = bestOfMs(kRuns, [&] { figures = computeOverview(module.ADO, yearAgo, today); });
    printFigure("overview figures as of a year ago", past, "ms", "300", past <= 300);

    double shown = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        TfrmOverview window;
        window.show();
        QApplication::processEvents();
        window.grab(); // every chart painted
        shown = std::min(shown, timer.nsecsElapsed() / 1e6);
    }
    printFigure("overview window shown with its charts", shown, "ms", "500", shown <= 500);
}
