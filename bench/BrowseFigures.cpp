/*
 * Builds the browse fixture and weighs the program's Dataset, opening a browse window's statement
 * and reading every value, against a plain sqlite3 loop over the same rows. The two statement
 * builders write the windows' Jet-style text, in which a date column is composed into year, month
 * and optional day digits and compared as a string. compareBrowse times both in alternating turns
 * through interleavedMedians and prints the ratio of the medians against 3, along with both row
 * counts. Each side adds every value's validity into a sink, so the values are read and their sum
 * is used.
 */
#include "BrowseFigures.h"

#include "BenchReport.h"
#include "data/connection/Connection.h"
#include "data/dataset/Dataset.h"

#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

// For 5 March 2024 the month part is "2024" plus '0' plus "3", giving "202403", and with the day
// "20240305"; padding to two digits keeps string order equal to date order. Each %1 is replaced by
// the column.
QString composed(const QString& column, bool withDay)
{
    QString text = QStringLiteral("Cstr(year(%1))+Cstr(iif(cint(month(%1))<10,'0'+cstr(month(%1)),cstr(month(%1))))");
    if (withDay)
        text += QStringLiteral("+Cstr(iif(cint(day(%1))<10,'0'+cstr(day(%1)),cstr(day(%1))))");
    return text.arg(column);
}

} // namespace

// One check-out and one check-in a row, their dates spread over ten years (2016 to 2025); each
// check-out row carries the name, bed and check-in day of the check-in of the same number.
QString makeBrowseDatabase()
{
    // newBenchDatabase removes any earlier file, so each call builds the fixture anew.
    const QString folder = benchFolder() + "browse/";
    sqlite3* db = newBenchDatabase(folder);
    // ?1 % 3653 spreads the days over ten years from 2016-01-01; the check-out adds ?1 % 86400
    // seconds within its day, so check-out i falls on the same day as check-in i.
    insertNumbered(db,
                   "INSERT INTO tf1(xm, fwcode, cph, flxz, dw, yhzh, bm, rzrq, tfrq, zj, fields1, fields2, fields3,"
                   " fields4, yj, hj, memo1) VALUES ('住户' || ?1, 'A' || (?1 % 5000), 'G' || ?1, '公', '第一车间',"
                   " '6222000011112222', '生产部', datetime('2016-01-01', '+' || (?1 % 3653) || ' days'),"
                   " datetime('2016-01-01', '+' || (?1 % 3653) || ' days', '+' || (?1 % 86400) || ' seconds'),"
                   " 350.5, 10, 20, 30, 40, 200, 650.5, '备注')",
                   kBrowseRows);
    // istrue holds for every tenth row only.
    insertNumbered(db,
                   "INSERT INTO client_into(id, istrue, fwcode, xm, cph, dw, bm_id, xb, xl, hj, rzrq, yj, zj)"
                   " VALUES (?1, ?1 % 10 = 0, 'A' || (?1 % 5000), '住户' || ?1, 'G' || ?1, '第一车间', 3, '男', '大专',"
                   " '北京市东城区',"
                   " datetime('2016-01-01', '+' || (?1 % 3653) || ' days', '+' || (?1 % 86400) || ' seconds'),"
                   " 200.0, 350.5)",
                   kBrowseRows);
    execOrDie(db, "COMMIT");
    sqlite3_close(db);
    return folder;
}

QString checkOutMonthStatement()
{
    const QString month = composed("tfrq", false);
    // Equal lower and upper bounds select the one month; the like '%' on the null-guarded code
    // matches every row.
    return "select * from tf1 where " + month + " >= '202403' and iif(isnull(fwcode),'',fwcode) like '%' and " + month +
           " <= '202403'";
}

QString checkInRangeStatement()
{
    const QString day = composed("rzrq", true);
    return "select * from client_into where istrue=true and iif(isnull(fwcode),'',fwcode) like '%'"
           " and iif(isnull(xm),'',xm) like '%' and iif(isnull(cph),'',cph) like '%'"
           " and iif(isnull(dw),'',dw) like '%' and " +
           day + " >='20240301' and " + day + " <='20240315'";
}

qint64 plainFileRead(sqlite3* db, const QString& sql, int* rows)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    const int columns = sqlite3_column_count(stmt);
    qint64 sink = 0;
    *rows = 0;
    // Each value is converted as the program would hold it, so the plain side pays the same
    // conversion.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++*rows;
        for (int c = 0; c < columns; ++c)
            sink += plainValue(stmt, c).isValid();
    }
    sqlite3_finalize(stmt);
    return sink;
}

std::pair<double, double> interleavedMedians(int runs, const std::function<void()>& first,
                                             const std::function<void()>& second)
{
    std::vector<double> a;
    std::vector<double> b;
    for (int run = 0; run < runs; ++run) {
        // bestOfMs with one run is a single timing; within each run the first work always goes
        // before the second.
        a.push_back(bestOfMs(1, first));
        b.push_back(bestOfMs(1, second));
    }
    return {medianOf(a), medianOf(b)};
}

bool compareBrowse(Connection& connection, const QString& name, const QString& jet,
                   const std::function<qint64(int* rows)>& plain)
{
    int plainRows = 0;
    int datasetRows = 0;
    qint64 sink = 0;
    // A run lasts a few milliseconds and is easily disturbed: many turns.
    const auto [dataset, plainMs] = interleavedMedians(
        25,
        [&] {
            // A new Dataset each turn, so opening and running the statement are inside the timing.
            Dataset query(connection, "bench");
            query.setSql(jet);
            query.open();
            datasetRows = query.recordCount();
            const int columns = query.fieldCount();
            for (int row = 0; row < datasetRows; ++row)
                for (int c = 0; c < columns; ++c)
                    sink += query.valueAt(row, c).isValid();
        },
        [&] { sink += plain(&plainRows); });
    const double ratio = dataset / plainMs;
    // Equal, nonzero row counts are part of the pass, so an empty or different result can't pass
    // on speed.
    const bool ok = ratio <= 3.0 && datasetRows == plainRows && plainRows > 0;
    printFigure(name + QStringLiteral(" vs the plain range query on the indexed column (medians)"), ratio, "x",
                QString("<= 3.0; %1 ms vs %2 ms, %3 rows vs %4")
                    .arg(dataset, 0, 'f', 2)
                    .arg(plainMs, 0, 'f', 2)
                    .arg(datasetRows)
                    .arg(plainRows),
                ok);
    // Reads the sink so the summed values are used; a blank line prints only in the unlikely case
    // it equals 42.
    if (sink == 42)
        std::puts("");
    return ok;
}
