/*
 * Runs the PostgreSQL figures when a server URL is in the environment, optionally limited to one
 * group named by QITANG_SERVER_FIGURES. The browse group fills a server database and a file
 * database. It times each browse query through the data layer against the same rows read by plain
 * libpq or sqlite3, and prints the server's plans when the check-out comparison on the server
 * returns false. It then scrolls the check-in grid through 10000 rows on the server and on the
 * file. The server's round trips are counted and may not exceed one per hundred rows reached.
 */
#include "bench_server.h"

#include "BenchReport.h"
#include "BrowseFigures.h"
#include "ResidentsFigures.h"
#include "ServerBenchDatabase.h"
#include "ServerFigures.h"
#include "ServerFixtures.h"
#include "controls/DataGrid.h"
#include "data/DataModule.h"
#include "data/connection/Connection.h"
#include "data/postgres/PostgresEngine.h"
#include "data/sql/JetSql.h"
#include "queries/CheckInBrowseWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTableView>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

constexpr int kScrolledRows = 10000;

// Result of one scroll-through: wall time, round trips counted by the PostgreSQL engine (0 on a
// file), and the row reached.
struct Scrolling {
    double ms = 0;
    qint64 roundTrips = 0;
    int rows = 0; // the top row at the end
};

// 全部数据 in the check-in browse, then its grid scrolled a screen at a time through the first
// kScrolledRows rows, each screen painted before the next: every row's cells are read.
Scrolling scrollCheckIns(const QString& folder, const QString& server)
{
    DataModule module(folder, folder);
    connectModule(module, server);
    CheckInBrowseWindow window;
    window.show();
    QApplication::processEvents();
    window.findChild<QAbstractButton*>(QStringLiteral("showAllButton"))->click();
    QApplication::processEvents();
    QTableView* view = window.findChild<DataGrid*>(QStringLiteral("checkInsGrid"))->view();
    // The cast is null on a file connection, so round trips are counted only on the server.
    const auto* engine = dynamic_cast<const PostgresEngine*>(&module.connection.engine());
    const qint64 before = engine ? engine->roundTrips() : 0;
    Scrolling scrolling;
    scrolling.ms = timedMs([&] {
        int top = 0;
        while (top < kScrolledRows) {
            // When the next screen starts past the rows loaded so far, the model is asked for
            // more. If it has none, the loop ends short of kScrolledRows and the figure fails.
            if (top >= view->model()->rowCount()) {
                if (!view->model()->canFetchMore({}))
                    break;
                view->model()->fetchMore({});
            }
            view->scrollTo(view->model()->index(top, 0), QAbstractItemView::PositionAtTop);
            // repaint paints at once, so every screen's cells are read before the next scroll
            // instead of being merged into one later paint.
            view->viewport()->repaint();
            // rowAt on the viewport's last pixel gives the last row shown; the next screen starts
            // below it. With rows 0..29 shown, top becomes 30. If rowAt returns -1, max still
            // moves top on by one.
            const int bottom = view->rowAt(view->viewport()->height() - 1);
            top = std::max(top, bottom) + 1;
        }
        scrolling.rows = top;
    });
    scrolling.roundTrips = engine ? engine->roundTrips() - before : 0;
    return scrolling;
}

// Why the server's side of a browse figure is slow: the statements the data layer sends for it
// (the keys of the rows, then pages of rows by key) with the server's plan and timings.
void explainOnServer(Connection& connection, const ServerBenchDatabase& server, const QString& jet)
{
    // Only the table and the WHERE clause of the translation are used. The page statement takes
    // the first 256 matching keys in key order.
    const JetStatement statement = connection.translate(jet);
    const QStringList statements = {
        "SELECT row_key FROM tf1 WHERE " + statement.where,
        "SELECT row_key, xmin, " + server.columnsOf(statement.table) + " FROM " + statement.table +
            " WHERE row_key IN (SELECT row_key FROM " + statement.table + " WHERE " + statement.where +
            " ORDER BY row_key LIMIT 256)",
    };
    for (const QString& sql : statements) {
        std::printf("  EXPLAIN ANALYZE %s\n", qPrintable(sql));
        // ANALYZE runs the statement, so the plan carries real timings and buffer counts; each
        // result row is one line of the plan.
        PGresult* plan = PQexec(server.plain(), ("EXPLAIN (ANALYZE, BUFFERS) " + sql).toUtf8().constData());
        for (int row = 0; row < PQntuples(plan); ++row)
            std::printf("    %s\n", PQgetvalue(plan, row, 0));
        PQclear(plan);
    }
}

void browseFigures()
{
    ServerBenchDatabase server(QStringLiteral("browse"));
    fillBrowseRows(server);
    Connection onServer;
    onServer.setConnectionString(server.connectionString());
    onServer.connect(); // brings the server's indexes up to date
    settleServerTables(server);
    const QString folder = makeBrowseDatabase();
    Connection onFile;
    onFile.setConnectionString("Data Source=" + folder + "ss.mdb");
    onFile.connect();

    // The server's plain reads list the table's columns from server.columnsOf, while the file's
    // use SELECT *.
    const auto serverPlain = [&server](const QString& sql) {
        return [&server, sql](int* rows) { return plainServerRead(server.plain(), sql, rows); };
    };
    const auto filePlain = [&onFile](const QString& sql) {
        return [&onFile, sql](int* rows) { return plainFileRead(onFile.handle(), sql, rows); };
    };
    const QString checkOut = QStringLiteral("check-out browse month query over 1000000 rows");
    // Only a failed check-out comparison on the server is followed by plans; the other
    // comparisons' results are not checked here.
    if (!compareBrowse(onServer, checkOut + placed(true), checkOutMonthStatement(),
                       serverPlain("SELECT " + server.columnsOf("tf1") +
                                   " FROM tf1 WHERE tfrq >= '2024-03-01' AND tfrq < '2024-04-01'")))
        explainOnServer(onServer, server, checkOutMonthStatement());
    compareBrowse(onFile, checkOut + placed(false), checkOutMonthStatement(),
                  filePlain("SELECT * FROM tf1 WHERE tfrq >= '2024-03-01' AND tfrq < '2024-04-01'"));
    const QString checkIn = QStringLiteral("check-in browse date range over 1000000 rows");
    // The server's plain read tests istrue <> 0, and the file's tests istrue = 1.
    compareBrowse(onServer, checkIn + placed(true), checkInRangeStatement(),
                  serverPlain("SELECT " + server.columnsOf("client_into") +
                              " FROM client_into WHERE istrue <> 0 AND rzrq >= '2024-03-01' AND rzrq < '2024-03-16'"));
    compareBrowse(
        onFile, checkIn + placed(false), checkInRangeStatement(),
        filePlain("SELECT * FROM client_into WHERE istrue = 1 AND rzrq >= '2024-03-01' AND rzrq < '2024-03-16'"));

    // Both scrolls use the same folder; only the server argument differs, empty for the file.
    const Scrolling remote = scrollCheckIns(folder, server.uri());
    const Scrolling local = scrollCheckIns(folder, QString());
    // The limit is one round trip per hundred rows reached: 10000 rows allow 100.
    printFigure(QStringLiteral("round trips while the check-in grid over %1 rows is scrolled through %2 rows on the "
                               "server")
                    .arg(kBrowseRows)
                    .arg(remote.rows),
                double(remote.roundTrips), "round trips",
                QString("far below one a row (<= %1); %2 ms").arg(remote.rows / 100).arg(remote.ms, 0, 'f', 0),
                remote.rows >= kScrolledRows && remote.roundTrips <= remote.rows / 100);
    printFigure(QStringLiteral("the check-in grid over %1 rows scrolled through %2 rows on a file")
                    .arg(kBrowseRows)
                    .arg(local.rows),
                local.ms, "ms", "reported beside the server's", local.rows >= kScrolledRows);
}

} // namespace

void runServerBench()
{
    // With no server URL, nothing is set up and the whole run is skipped.
    if (qEnvironmentVariableIsEmpty("QITANG_TEST_PG_URL")) {
        std::puts("server: skipped (no PostgreSQL server: run it as bash scripts/with-postgres.sh "
                  "build/bench/qitang-bench server)");
        return;
    }
    // The quiet service is local, so it is cleared before returning and nothing keeps a pointer to
    // it.
    QuietMessages quiet;
    setMessageService(&quiet);
    // QITANG_SERVER_FIGURES=openings runs just those figures.
    const QString only = qEnvironmentVariable("QITANG_SERVER_FIGURES");
    // A group name that matches none of these runs nothing.
    if (only.isEmpty() || only == QLatin1String("browse"))
        browseFigures();
    if (only.isEmpty() || only == QLatin1String("register"))
        runServerRegisterFigures();
    if (only.isEmpty() || only == QLatin1String("batch"))
        runServerBatchFigures();
    if (only.isEmpty() || only == QLatin1String("openings"))
        runServerOpeningFigures();
    if (only.isEmpty() || only == QLatin1String("overview"))
        runServerOverviewFigures();
    if (only.isEmpty() || only == QLatin1String("charges"))
        runServerChargeFigures();
    setMessageService(nullptr);
}
