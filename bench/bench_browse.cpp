#include "bench_browse.h"

#include "BenchReport.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/JetSql.h"

#include <QDir>
#include <QVariant>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int kRows = 1000000;

// One check-out and one check-in a row, their dates spread over ten years (2016 to 2025).
QString makeDatabase()
{
    const QString folder = benchFolder() + "browse/";
    sqlite3* db = newBenchDatabase(folder);
    insertNumbered(db,
                   "INSERT INTO tf1(xm, fwcode, cph, flxz, dw, yhzh, bm, rzrq, tfrq, zj, fields1, fields2, fields3,"
                   " fields4, yj, hj, memo1) VALUES ('住户' || ?1, 'A' || (?1 % 5000), 'G' || ?1, '公', '第一车间',"
                   " '6222000011112222', '生产部', datetime('2015-06-01', '+' || (?1 % 3653) || ' days'),"
                   " datetime('2016-01-01', '+' || (?1 % 3653) || ' days', '+' || (?1 % 86400) || ' seconds'),"
                   " 350.5, 10, 20, 30, 40, 200, 650.5, '备注')",
                   kRows);
    insertNumbered(db,
                   "INSERT INTO client_into(id, istrue, fwcode, xm, cph, dw, bm_id, xb, rzrq, yj, zj)"
                   " VALUES (?1, ?1 % 10 = 0, 'A' || (?1 % 5000), '住户' || ?1, 'G' || ?1, '第一车间', 3, '男',"
                   " datetime('2016-01-01', '+' || (?1 % 3653) || ' days', '+' || (?1 % 86400) || ' seconds'),"
                   " 200.0, 350.5)",
                   kRows);
    execOrDie(db, "COMMIT");
    sqlite3_close(db);
    return folder;
}

QString composed(const QString& column, bool withDay)
{
    QString text = QStringLiteral("Cstr(year(%1))+Cstr(iif(cint(month(%1))<10,'0'+cstr(month(%1)),cstr(month(%1))))");
    if (withDay)
        text += QStringLiteral("+Cstr(iif(cint(day(%1))<10,'0'+cstr(day(%1)),cstr(day(%1))))");
    return text.arg(column);
}

// A plain statement run to the end, every value of every row read as the program would hold it.
qint64 plainRead(sqlite3* db, const QString& sql, int* rows)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    const int columns = sqlite3_column_count(stmt);
    qint64 sink = 0;
    *rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++*rows;
        for (int c = 0; c < columns; ++c)
            sink += plainValue(stmt, c).isValid();
    }
    sqlite3_finalize(stmt);
    return sink;
}

// The browse statement opened as the window opens it and every value read, against the plain
// range query returning the same rows.
void compare(Connection& connection, const QString& name, const QString& jet, const QString& plainSql)
{
    int plainRows = 0;
    int datasetRows = 0;
    qint64 sink = 0;
    const double plain = bestOfMs(5, [&] { sink += plainRead(connection.handle(), plainSql, &plainRows); });
    const double dataset = bestOfMs(5, [&] {
        Dataset query(connection, "bench");
        query.setSql(jet);
        query.open();
        datasetRows = query.recordCount();
        const int columns = query.fieldCount();
        for (int row = 0; row < datasetRows; ++row)
            for (int c = 0; c < columns; ++c)
                sink += query.valueAt(row, c).isValid();
    });
    const double ratio = dataset / plain;
    printFigure(name + QStringLiteral(" vs the plain range query on the indexed column"), ratio, "x",
                QString("<= 3.0; %1 ms vs %2 ms, %3 rows vs %4")
                    .arg(dataset, 0, 'f', 1)
                    .arg(plain, 0, 'f', 1)
                    .arg(datasetRows)
                    .arg(plainRows),
                ratio <= 3.0 && datasetRows == plainRows && plainRows > 0);
    if (sink == 42)
        std::puts("");
}

// The same statement with the date test evaluated row by row, as it was translated before.
void rowByRow(Connection& connection, const QString& name, const QString& jet)
{
    int rows = 0;
    const QString sql = translateJet(jet, JetDateTests::AsWritten).sqlite;
    const double ms = bestOfMs(1, [&] { plainRead(connection.handle(), sql, &rows); });
    printFigure(name + QStringLiteral(" with the date test evaluated on every row"), ms, "ms",
                QString("reported; %1 rows").arg(rows), true);
}

} // namespace

void runBrowseBench()
{
    const QString folder = makeDatabase();
    Connection connection;
    connection.setConnectionString("Data Source=" + folder + "ss.mdb");
    connection.connect();

    const QString month = composed("tfrq", false);
    const QString checkOut = "select * from tf1 where " + month +
                             " >= '202403' and iif(isnull(fwcode),'',fwcode) like '%' and " + month + " <= '202403'";
    compare(connection, "check-out browse month query over 1000000 rows", checkOut,
            "SELECT * FROM tf1 WHERE tfrq >= '2024-03-01' AND tfrq < '2024-04-01'");
    rowByRow(connection, "check-out browse month query over 1000000 rows", checkOut);

    const QString day = composed("rzrq", true);
    const QString checkIn = "select * from client_into where istrue=true and iif(isnull(fwcode),'',fwcode) like '%'"
                            " and iif(isnull(xm),'',xm) like '%' and iif(isnull(cph),'',cph) like '%'"
                            " and iif(isnull(dw),'',dw) like '%' and " +
                            day + " >='20240301' and " + day + " <='20240315'";
    compare(connection, "check-in browse date range over 1000000 rows", checkIn,
            "SELECT * FROM client_into WHERE istrue = 1 AND rzrq >= '2024-03-01' AND rzrq < '2024-03-16'");
    rowByRow(connection, "check-in browse date range over 1000000 rows", checkIn);
}
