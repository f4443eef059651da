/*
 * Times the browse statements and windows over a large file database. Each statement goes through
 * compareBrowse against a plain range query, and rowByRow reports it again with its date test as
 * written. allCheckIns sets the check-in browse's show-all click against opening the same
 * statement in a separate dataset plus one repaint of the grid. exportCheckOuts sets the check-out
 * export against libxlsxwriter writing cells read beforehand. runBrowseBench shares one Connection
 * for the statements. The window figures run on a DataModule of their own, with a NoProgramOpener
 * installed for the duration and cleared afterwards.
 */
#include "bench_browse.h"

#include "BenchFixtures.h"
#include "BenchReport.h"
#include "BrowseFigures.h"
#include "controls/DataGrid.h"
#include "data/DataModule.h"
#include "data/connection/Connection.h"
#include "data/dataset/Dataset.h"
#include "data/sql/JetSql.h"
#include "export/GridExport.h"
#include "queries/BrowseStatements.h"
#include "queries/CheckInBrowseWindow.h"
#include "queries/CheckOutBrowseWindow.h"
#include "support/DocumentOpener.h"
#include "support/SharedHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSpinBox>
#include <QTableView>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>
#include <xlsxwriter.h>

namespace {

// The same statement with the date test evaluated row by row, as it was translated before.
void rowByRow(Connection& connection, const QString& name, const QString& jet)
{
    int rows = 0;
    // AsWritten keeps the date test as written in the translation. Only the SQLite text of the
    // result is used.
    const QString sql = translateJet(jet, JetDateTests::AsWritten).sqlite;
    // A single timed run, printed as reported only: its pass flag is always true.
    const double ms = bestOfMs(1, [&] { plainFileRead(connection.handle(), sql, &rows); });
    printFigure(name + QStringLiteral(" with the date test evaluated on every row"), ms, "ms",
                QString("reported; %1 rows").arg(rows), true);
}

// Lets the event loop lay the window out and paint what is due, as it does on screen.
void settle()
{
    QApplication::processEvents();
}

// 全部数据 in the check-in browse: the statement over every check-in opened and the first
// screen painted, against opening the same statement in a dataset of its own plus a repaint
// of the grid's screen whose rows are already read (the paint that any list costs).
void allCheckIns(DataModule& module)
{
    CheckInBrowseWindow window;
    window.show();
    settle();
    // Found by object name, so these names must match the ones the window gives its children.
    auto* grid = window.findChild<DataGrid*>(QStringLiteral("checkInsGrid"));
    auto* button = window.findChild<QAbstractButton*>(QStringLiteral("showAllButton"));
    PaintCounter counter;
    // The counter sees the viewport's paints. It is reset before each click, so painted judges
    // that click alone.
    grid->view()->viewport()->installEventFilter(&counter);
    Dataset alone(module.connection, "bench");
    alone.setSql(BrowseStatements::allCheckIns());
    bool painted = true;
    std::vector<double> shown, opened, repainted;
    for (int run = 0; run < 15; ++run) {
        // Closes the residents dataset so that each click has to open it again.
        module.residents.close();
        settle();
        counter.paints = 0;
        shown.push_back(bestOfMs(1, [&] {
            button->click();
            settle();
        }));
        // Once any run fails, painted stays false. A run passes only if the viewport painted and
        // the dataset holds exactly kBrowseRows records.
        painted = painted && counter.paints > 0 && module.residents.recordCount() == kBrowseRows;
        // Closed first, so that the open that follows is a full open.
        alone.close();
        opened.push_back(bestOfMs(1, [&] { alone.open(); }));
        repainted.push_back(bestOfMs(1, [&] { grid->view()->viewport()->repaint(); }));
    }
    // Sorts the vector in place and takes the middle element; with 15 runs that is index 7, the
    // eighth smallest.
    const auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double window_ = median(shown);
    // The two medians are taken separately and summed. For example, 40 ms plus 5 ms gives 45 ms,
    // and a 60 ms click then gives about 1.33, within 1.5.
    const double base = median(opened) + median(repainted);
    const double ratio = window_ / base;
    printFigure(QStringLiteral("全部数据 over %1 check-ins, first screen painted, vs opening the statement plus the "
                               "grid's repaint (medians)")
                    .arg(kBrowseRows),
                ratio, "x",
                QString("<= 1.5; %1 ms vs %2 ms + %3 ms%4")
                    .arg(window_, 0, 'f', 1)
                    .arg(median(opened), 0, 'f', 1)
                    .arg(median(repainted), 0, 'f', 1)
                    .arg(painted ? "" : "; the grid did not paint all rows"),
                ratio <= 1.5 && painted);
}

// The cells of the check-out browse's grid, read beforehand, for libxlsxwriter alone.
struct CheckOutRow {
    std::string text[12]; // fwcode xm dw yhzh flxz cph bm xl xb hj(place) memo1, tfrq
    double number[7];     // hj yj zj fields1..4
};

// Reads a check-out's stay by joining on name and fwcode and on a client_into rzrq that falls
// within the same day as tf1's rzrq. Rows come in rowid order for check-outs dated in 2024, the
// same span the export window is set to.
std::vector<CheckOutRow> readCheckOuts(sqlite3* db)
{
    std::vector<CheckOutRow> rows;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT t.fwcode, t.xm, t.dw, t.yhzh, t.flxz, t.cph, t.bm, c.xl, c.xb, c.hj, t.memo1, t.tfrq,"
                       " t.hj, t.yj, t.zj, t.fields1, t.fields2, t.fields3, t.fields4 FROM tf1 t LEFT JOIN client_into"
                       " c ON c.xm = t.xm AND c.fwcode = t.fwcode AND c.rzrq >= date(t.rzrq) AND c.rzrq <"
                       " date(t.rzrq, '+1 day') WHERE t.tfrq >= '2024-01-01' AND t.tfrq < '2025-01-01' ORDER BY"
                       " t.rowid",
                       -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
        CheckOutRow row;
        for (int i = 0; i < 12; ++i) {
            const unsigned char* value = sqlite3_column_text(select, i);
            // sqlite3_column_text gives null for a NULL value, which is stored as an empty string.
            row.text[i] = value ? reinterpret_cast<const char*>(value) : "";
        }
        for (int i = 0; i < 7; ++i)
            row.number[i] = sqlite3_column_double(select, 12 + i);
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(select);
    return rows;
}

void writeCheckOutsDirectly(const std::vector<CheckOutRow>& rows, const QString& path)
{
    const DirectWorkbook book = newDirectWorkbook(path);
    lxw_workbook* workbook = book.workbook;
    lxw_worksheet* sheet = book.sheet;
    lxw_format* bold = book.bold;
    lxw_format* date = book.date;
    const char* captions[] = {"铺位编号", "姓名", "单位",   "合计金额", "押金",        "房租",   "水费",
                              "电费",     "网费", "卫生费", "账号",     "分类性质",    "厂牌号", "部门",
                              "学历",     "性别", "户籍",   "退房日期", "住宿期间情况"};
    // Row 0 holds the 19 captions in bold; data starts at row 1.
    for (lxw_col_t column = 0; column < 19; ++column)
        worksheet_write_string(sheet, 0, column, captions[column], bold);
    lxw_row_t number = 1;
    for (const CheckOutRow& row : rows) {
        for (int i = 0; i < 3; ++i)
            worksheet_write_string(sheet, number, lxw_col_t(i), row.text[i].c_str(), nullptr);
        for (int i = 0; i < 7; ++i)
            worksheet_write_number(sheet, number, lxw_col_t(3 + i), row.number[i], nullptr);
        // Text fields 3 to 9 go to columns 10 to 16. For example, text[3] lands in column 10,
        // after the seven number columns 3 to 9.
        for (int i = 3; i < 10; ++i)
            worksheet_write_string(sheet, number, lxw_col_t(7 + i), row.text[i].c_str(), nullptr);
        const std::string& moment = row.text[11];
        // Year, month and day are read from fixed positions: a value such as 2024-03-15 00:00:00
        // gives 2024, 3 and 15, with the time set to zero.
        lxw_datetime day = {
            std::stoi(moment.substr(0, 4)), std::stoi(moment.substr(5, 2)), std::stoi(moment.substr(8, 2)), 0, 0, 0};
        worksheet_write_datetime(sheet, number, 17, &day, date);
        worksheet_write_string(sheet, number, 18, row.text[10].c_str(), nullptr);
        ++number;
    }
    // Closing writes the file, and it happens inside the timed call, so the disk write counts on
    // this side as well.
    workbook_close(workbook);
}

// 导出数据 in the check-out browse over a year of check-outs (each row's stay looked up as it is
// written) against libxlsxwriter writing the same cells read beforehand.
void exportCheckOuts(DataModule& module, const QString& folder)
{
    CheckOutBrowseWindow window;
    window.show();
    settle();
    const auto spin = [&window](const char* name, int value) {
        window.findChild<QSpinBox*>(QString::fromLatin1(name))->setValue(value);
    };
    // January to December 2024, the same span as readCheckOuts' WHERE clause, so both sides cover
    // the same rows.
    spin("startYearSpin", 2024);
    spin("startMonthSpin", 1);
    spin("endYearSpin", 2024);
    spin("endMonthSpin", 12);
    window.findChild<QAbstractButton*>(QStringLiteral("searchButton"))->click();
    settle();
    // The number listed after the search. It must equal the rows read directly and be at least
    // 90000 for the figure to pass.
    const int listed = module.checkOuts.recordCount();
    auto* grid = window.findChild<DataGrid*>(QStringLiteral("checkOutsGrid"));
    GridExport& exporter = SharedHelpers::get<GridExport>();
    // Read before timing, so the baseline times only the writing.
    const std::vector<CheckOutRow> rows = readCheckOuts(module.connection.handle());
    const QString directPath = folder + "direct.xlsx";
    bool exported = true;
    // Three turns alternating the two sides, with a median for each. Once any export fails,
    // exported stays false.
    const auto [exportMs, directMs] = interleavedMedians(
        3, [&] { exported = exporter.exportGrid(*grid) && exported; },
        [&] { writeCheckOutsDirectly(rows, directPath); });
    const double ratio = exportMs / directMs;
    printFigure(QStringLiteral("export of %1 check-outs x 19 columns vs libxlsxwriter writing the same cells "
                               "(medians)")
                    .arg(listed),
                ratio, "x",
                QString("<= 3; %1 ms vs %2 ms, %3 MB vs %4 MB")
                    .arg(exportMs, 0, 'f', 0)
                    .arg(directMs, 0, 'f', 0)
                    .arg(QFileInfo(GridExport::exportPath()).size() / 1048576.0, 0, 'f', 1)
                    .arg(QFileInfo(directPath).size() / 1048576.0, 0, 'f', 1),
                exported && ratio <= 3 && listed == int(rows.size()) && listed >= 90000);
}

} // namespace

void runBrowseBench()
{
    const QString folder = makeBrowseDatabase();
    Connection connection;
    connection.setConnectionString("Data Source=" + folder + "ss.mdb");
    connection.connect();
    const auto plain = [&connection](const QString& sql) {
        // Each statement gets its own reader, which captures the SQL by value and the shared
        // connection by reference.
        return [&connection, sql](int* rows) { return plainFileRead(connection.handle(), sql, rows); };
    };

    const QString checkOut = checkOutMonthStatement();
    compareBrowse(connection, "check-out browse month query over 1000000 rows", checkOut,
                  plain("SELECT * FROM tf1 WHERE tfrq >= '2024-03-01' AND tfrq < '2024-04-01'"));
    rowByRow(connection, "check-out browse month query over 1000000 rows", checkOut);

    const QString checkIn = checkInRangeStatement();
    compareBrowse(connection, "check-in browse date range over 1000000 rows", checkIn,
                  plain("SELECT * FROM client_into WHERE istrue = 1 AND rzrq >= '2024-03-01' AND rzrq < '2024-03-16'"));
    rowByRow(connection, "check-in browse date range over 1000000 rows", checkIn);

    // The opener is installed for the window measurements and cleared before it goes out of scope.
    // The module's block has already ended by then.
    NoProgramOpener opener;
    setDocumentOpener(&opener);
    {
        DataModule module(folder, folder);
        // An empty address connects the module to the folder's ss.mdb.
        module.connectDatabase(QString());
        allCheckIns(module);
        exportCheckOuts(module, folder);
    }
    setDocumentOpener(nullptr);
}
