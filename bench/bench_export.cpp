/*
 * Fills a SQLite database with 100000 beds, exports them through the program's grid export and
 * times it against libxlsxwriter writing the same cells. runExportBench builds a DataGrid over
 * DataModule's sources with defineColumns. It then runs the export once while sampling resident
 * memory, and times further exports. readRows fetches the same cells into Row values, including
 * the department looked up by join. writeDirectly writes those Row values to a workbook of its
 * own, giving the baseline time and file size.
 */
#include "bench_export.h"

#include "BenchFixtures.h"
#include "BenchReport.h"
#include "controls/DataGrid.h"
#include "data/DataModule.h"
#include "data/connection/Connection.h"
#include "export/GridExport.h"
#include "support/DocumentOpener.h"
#include "support/SharedHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <sqlite3.h>
#include <string>
#include <vector>
#include <xlsxwriter.h>

namespace {

constexpr int kBeds = 100000;

// 100000 beds (flag 4) with fees, dates, occupancy and a department to look up.
QString makeDatabase()
{
    const QString folder = benchFolder() + "export/";
    sqlite3* db = newBenchDatabase(folder);
    // The two departments have flag 3 and ids 3 and 4, which the beds' main_tree and the export's
    // look-up column refer to.
    execOrDie(db, "INSERT INTO baseinfo(id, flag, code, name) VALUES (3, 3, '3', '第一车间'), (4, 3, '4', '后勤部')");
    // Bed ids are offset by 100, which keeps them clear of department ids 3 and 4. main_tree
    // alternates 3 and 4, and day ?1 % 28 + 1 keeps every date valid. For example, ?1 = 13 gives
    // '2026-02-14 08:30:00', main_tree 4 and expand10 0.
    insertNumbered(db,
                   "INSERT INTO baseinfo(id, flag, code, name, expand9, expand10, expand12, expand13, field1,"
                   " field2, field3, field4, main_tree, expand30) VALUES (?1 + 100, 4, 'A' || ?1, '铺位' || ?1,"
                   " printf('2026-%02d-%02d 08:30:00', ?1 % 12 + 1, ?1 % 28 + 1), ?1 % 3 = 0, 350.5 + ?1 % 7,"
                   " 200, ?1 % 5, 10.5, 20, 30, 3 + ?1 % 2, '靠窗的下铺')",
                   kBeds);
    // The inserted beds are kept only once this COMMIT succeeds.
    execOrDie(db, "COMMIT");
    sqlite3_close(db);
    return folder;
}

// The bed register's kind of grid: texts, two currency columns, a date, a check box, a
// look-up and plain numbers.
void defineColumns(DataGrid& grid, DataModule& dm)
{
    grid.addColumn("code", "铺位编号", "code");
    grid.addColumn("name", "名称", "name");
    grid.addColumn("expand12", "床位费", "expand12", GridColumn::Kind::Currency);
    grid.addColumn("expand13", "押金", "expand13", GridColumn::Kind::Currency);
    grid.addColumn("expand9", "启用日期", "expand9", GridColumn::Kind::DateOnly);
    grid.addColumn("expand10", "已住", "expand10", GridColumn::Kind::CheckBox);
    // The dept column shows departmentsSource's name for the id found in main_tree, which readRows
    // rebuilds with a join.
    grid.addLookupColumn("dept", "部门", "main_tree", &dm.departmentsSource, "id", "name");
    grid.addColumn("field1", "水费", "field1");
    grid.addColumn("field2", "电费", "field2");
    grid.addColumn("field3", "物业费", "field3");
    grid.addColumn("field4", "卫生费", "field4");
    grid.addColumn("expand30", "备注", "expand30");
    grid.setDataSource(&dm.bedsSource);
}

// The same cells, read beforehand, for libxlsxwriter alone.
struct Row {
    std::string code, name, dept, memo;
    double fee, deposit, field1, field2, field3, field4;
    lxw_datetime date;
    bool occupied;
};

std::vector<Row> readRows(const QString& database)
{
    // The vector's capacity is reserved for all kBeds rows up front, so filling it does not
    // reallocate along the way.
    std::vector<Row> rows;
    rows.reserve(kBeds);
    sqlite3* db = nullptr;
    sqlite3_open(database.toUtf8().constData(), &db);
    sqlite3_stmt* select = nullptr;
    // LEFT JOIN keeps a bed whose main_tree matches no department; its dept column is then NULL.
    sqlite3_prepare_v2(
        db,
        "SELECT b.code, b.name, d.name, b.expand30, b.expand12, b.expand13, b.field1, b.field2, b.field3,"
        " b.field4, b.expand9, b.expand10 FROM baseinfo b LEFT JOIN baseinfo d ON d.flag = 3 AND"
        " d.id = b.main_tree WHERE b.flag = 4",
        -1, &select, nullptr);
    // A NULL column becomes an empty string, so a bed without a department or memo still gets a
    // valid std::string.
    const auto text = [select](int column) {
        const unsigned char* value = sqlite3_column_text(select, column);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
    };
    while (sqlite3_step(select) == SQLITE_ROW) {
        Row row;
        row.code = text(0);
        row.name = text(1);
        row.dept = text(2);
        row.memo = text(3);
        row.fee = sqlite3_column_double(select, 4);
        row.deposit = sqlite3_column_double(select, 5);
        row.field1 = sqlite3_column_double(select, 6);
        row.field2 = sqlite3_column_double(select, 7);
        row.field3 = sqlite3_column_double(select, 8);
        row.field4 = sqlite3_column_double(select, 9);
        // The date is cut by position from 'YYYY-MM-DD hh:mm:ss', with the time part set to zero.
        // For example, '2026-02-14 08:30:00' gives {2026, 2, 14, 0, 0, 0}. Every bed needs expand9
        // in that form, or substr and stoi throw.
        const std::string moment = text(10);
        row.date = {
            std::stoi(moment.substr(0, 4)), std::stoi(moment.substr(5, 2)), std::stoi(moment.substr(8, 2)), 0, 0, 0};
        row.occupied = sqlite3_column_int(select, 11) != 0;
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

void writeDirectly(const std::vector<Row>& rows, const QString& path)
{
    const DirectWorkbook book = newDirectWorkbook(path);
    lxw_workbook* workbook = book.workbook;
    lxw_worksheet* sheet = book.sheet;
    lxw_format* bold = book.bold;
    lxw_format* date = book.date;
    lxw_format* money = workbook_add_format(workbook);
    // The money format shows the yuan sign, thousands separators and two decimals, like the grid's
    // Currency columns.
    format_set_num_format(money, "\"¥\"#,##0.00");
    const char* captions[] = {"铺位编号", "名称", "床位费", "押金",   "启用日期", "已住",
                              "部门",     "水费", "电费",   "物业费", "卫生费",   "备注"};
    // The header goes in bold into row 0, in the same column order as defineColumns, so both files
    // hold the same layout.
    for (lxw_col_t column = 0; column < 12; ++column)
        worksheet_write_string(sheet, 0, column, captions[column], bold);
    lxw_row_t number = 1;
    for (const Row& row : rows) {
        worksheet_write_string(sheet, number, 0, row.code.c_str(), nullptr);
        worksheet_write_string(sheet, number, 1, row.name.c_str(), nullptr);
        worksheet_write_number(sheet, number, 2, row.fee, money);
        worksheet_write_number(sheet, number, 3, row.deposit, money);
        // worksheet_write_datetime takes a non-const pointer, so the const row's date is copied
        // first.
        lxw_datetime day = row.date;
        worksheet_write_datetime(sheet, number, 4, &day, date);
        worksheet_write_boolean(sheet, number, 5, row.occupied, nullptr);
        worksheet_write_string(sheet, number, 6, row.dept.c_str(), nullptr);
        worksheet_write_number(sheet, number, 7, row.field1, nullptr);
        worksheet_write_number(sheet, number, 8, row.field2, nullptr);
        worksheet_write_number(sheet, number, 9, row.field3, nullptr);
        worksheet_write_number(sheet, number, 10, row.field4, nullptr);
        worksheet_write_string(sheet, number, 11, row.memo.c_str(), nullptr);
        ++number;
    }
    // workbook_close writes the file and releases the workbook, so every timed run includes the
    // full write.
    workbook_close(workbook);
}

} // namespace

void runExportBench()
{
    const QString folder = makeDatabase();
    NoProgramOpener opener;
    // The export hands any request to open its file to this opener. The opener is cleared before
    // opener leaves scope, so no pointer to it remains.
    setDocumentOpener(&opener);
    DataModule dm(folder, folder);
    dm.connectDatabase(QString());
    DataGrid grid;
    defineColumns(grid, dm);
    GridExport& exporter = SharedHelpers::get<GridExport>();

    // Memory while the first export runs (the dataset's row cache starts empty), sampled
    // whenever the export lets events through.
    const double before = residentMegabytes();
    double peak = before;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&peak] { peak = std::max(peak, residentMegabytes()); });
    sampler.start(1);
    // Only this first export is measured for memory. The timer can fire only when the export lets
    // events through, so a sample is also taken after it stops.
    const bool exported = exporter.exportGrid(grid);
    sampler.stop();
    peak = std::max(peak, residentMegabytes());
    const double growth = peak - before;
    // The size of this first export's file is kept for the printed comparison with the direct
    // file.
    const qint64 size = QFileInfo(GridExport::exportPath()).size();

    const double exportMs = bestOfMs(3, [&] { exporter.exportGrid(grid); });
    const std::vector<Row> rows = readRows(folder + "ss.mdb");
    const QString directPath = folder + "direct.xlsx";
    // Every run overwrites the same direct.xlsx. Reading the rows happens outside the timing, so
    // the baseline times only the writing.
    const double directMs = bestOfMs(3, [&] { writeDirectly(rows, directPath); });
    setDocumentOpener(nullptr);

    const double ratio = exportMs / directMs;
    printFigure("grid export of 100000 beds x 12 columns vs libxlsxwriter writing the same cells", ratio, "x",
                QString("<= 3; %1 ms vs %2 ms, %3 MB vs %4 MB")
                    .arg(exportMs, 0, 'f', 0)
                    .arg(directMs, 0, 'f', 0)
                    .arg(size / 1048576.0, 0, 'f', 1)
                    .arg(QFileInfo(directPath).size() / 1048576.0, 0, 'f', 1),
                exported && ratio <= 3);
    printFigure("resident memory growth during that export", growth, "MB", "< 50 MB", exported && growth < 50);
}
