/*
 * Times charge computing over the charges database through measureChargeComputing. It then writes
 * the month's charge sheet through ChargeWorkbook::write against libxlsxwriter writing the same
 * cells, which cellsOf lays out before any timing. medianInTurns alternates the two writers for
 * kRounds rounds and gives their medians and ratio, which must stay within 3. Every write must
 * also succeed for the figure to pass.
 */
#include "bench_charges.h"

#include "BenchFixtures.h"
#include "BenchReport.h"
#include "ChargeFigures.h"
#include "ServerFigures.h"
#include "charges/ChargeSheets.h"
#include "charges/ChargeWorkbook.h"
#include "data/connection/Connection.h"
#include "support/RentPeriods.h"

#include <QFile>
#include <vector>

namespace {

// Serves both as the computing measurement's rounds and as the number of workbook turns.
constexpr int kRounds = 7;

// A cell of the sheet as the workbook holds it, prepared before the baseline's timer starts.
struct Cell {
    lxw_row_t row;
    lxw_col_t column;
    // Chooses worksheet_write_number with the money format over worksheet_write_string.
    bool number;
    bool bold;
    // Used only when number is set, just as text is used only when it is not.
    double value;
    QByteArray text;
};

// The workbook's cells: the title, the captions, each grouped row (a unit's heading before its
// first line), amounts as numbers.
std::vector<Cell> cellsOf(const ChargeSheet& sheet, const QStringList& captions)
{
    std::vector<Cell> cells;
    // The header's captions are laid out from the four charge captions given.
    const QStringList header = ChargeWorkbook::columnCaptions(captions);
    // The title takes row 0, the captions row 1, and the grouped rows start at row 2.
    cells.push_back({0, 0, false, true, 0, ChargeWorkbook::title(sheet).toUtf8()});
    for (int column = 0; column < header.size(); ++column)
        cells.push_back({1, lxw_col_t(column), false, true, 0, header[column].toUtf8()});
    lxw_row_t row = 2;
    QString unit;
    bool first = true;
    for (const ChargeSheetRow& entry : groupedRows(sheet)) {
        const bool line = entry.kind == ChargeSheetRow::Kind::Line;
        // A heading row goes before the first line and before every line whose unit changes. For
        // example, lines of units X, X and Y give heading X, two lines, heading Y and one line.
        // Only Line entries trigger headings, and every other entry is written bold.
        if (line && (first || entry.unit != unit)) {
            cells.push_back({row++, 0, false, true, 0, ("单位：" + entry.unit).toUtf8()});
            unit = entry.unit;
            first = false;
        }
        const QStringList texts = ChargeWorkbook::rowTexts(entry);
        for (int column = 0; column < texts.size(); ++column) {
            // Empty texts get no cell at all.
            if (texts[column].isEmpty())
                continue;
            const bool number = column >= 4 && column <= 12;
            cells.push_back({row, lxw_col_t(column), number, !line, number ? texts[column].toDouble() : 0,
                             number ? QByteArray() : texts[column].toUtf8()});
        }
        ++row;
    }
    return cells;
}

double directWorkbookMs(const QString& path, const std::vector<Cell>& cells)
{
    return timedMs([&] {
        // The workbook is created inside the timed call, so creating and closing the file count,
        // as they do for ChargeWorkbook::write.
        DirectWorkbook book = newDirectWorkbook(path);
        lxw_format* money = workbook_add_format(book.workbook);
        format_set_num_format(money, "0.00");
        lxw_format* boldMoney = workbook_add_format(book.workbook);
        format_set_num_format(boldMoney, "0.00");
        format_set_bold(boldMoney);
        for (const Cell& cell : cells) {
            if (cell.number)
                worksheet_write_number(book.sheet, cell.row, cell.column, cell.value, cell.bold ? boldMoney : money);
            else
                worksheet_write_string(book.sheet, cell.row, cell.column, cell.text.constData(),
                                       cell.bold ? book.bold : nullptr);
        }
        workbook_close(book.workbook);
    });
}

} // namespace

void runChargesBench()
{
    const QString folder = makeChargesDatabase();
    Connection connection;
    connection.setConnectionString("Data Source=" + folder + "ss.mdb");
    connection.connect();
    printChargeComputing(measureChargeComputing(connection, kRounds), placed(false));

    const ChargeSheet sheet = ChargeSheets::compute(connection, RentPeriods::monthNumber(2026, 12), 25);
    const QStringList captions{"管理费", "网费", "空调费", "卫生费"};
    const std::vector<Cell> cells = cellsOf(sheet, captions);
    const QString written = folder + "收费表.xlsx";
    const QString direct = folder + "direct.xlsx";
    bool ok = true;
    const TurnMedians times = medianInTurns(
        kRounds,
        [&] {
            return timedMs([&] {
                QString error;
                // The error text is discarded. Once any write fails, ok stays false.
                ok = ChargeWorkbook::write(written, sheet, captions, &error) && ok;
            });
        },
        [&] { return directWorkbookMs(direct, cells); });
    // The sizes are those of the files left by the last round of each side.
    const qint64 size = QFile(written).size();
    const qint64 directSize = QFile(direct).size();
    printFigure(QStringLiteral("charge sheet workbook of %1 lines written vs libxlsxwriter writing the same cells")
                    .arg(sheet.lines.size()),
                times.ratio, "x",
                QStringLiteral("<= 3; %1 ms vs %2 ms, %3 vs %4 bytes")
                    .arg(times.work, 0, 'f', 1)
                    .arg(times.baseline, 0, 'f', 1)
                    .arg(size)
                    .arg(directSize),
                ok && times.ratio <= 3);
}
