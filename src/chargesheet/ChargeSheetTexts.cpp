/*
 * Turns a charge sheet and its grouped rows into the strings shown in the grid, the printed table
 * and the status line. cells fills one list of ColumnCount strings per row, indexed by Column.
 * putSums fills the figure columns the same way for the three kinds of total row. periodText and
 * stateText give the two halves of the subtitle and the status line.
 */
#include "chargesheet/ChargeSheetTexts.h"

#include "support/RentPeriods.h"
#include "support/Settlement.h"

namespace ChargeSheetTexts {

namespace {

using Settlement::centsText;

QString dayText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// A subtotal's name: an empty unit or department is named, not left blank.
QString named(const QString& name, const QString& none)
{
    // Only the test trims: a name with spaces around it is kept as it stands, and one of spaces
    // alone is replaced by the placeholder.
    return name.trimmed().isEmpty() ? none : name;
}

// Days stays blank on total rows. The Reason column carries the number of lines summed, so 12
// gives "12 行".
void putSums(QStringList& cells, const ChargeSums& sums)
{
    cells[Rent] = centsText(sums.rent);
    for (int i = 0; i < 4; ++i)
        cells[Charge1 + i] = centsText(sums.charges[i]);
    cells[WaterHeaterFee] = centsText(sums.sharedFees[0]);
    cells[ColdWaterFee] = centsText(sums.sharedFees[1]);
    cells[Total] = centsText(sums.total);
    cells[Reason] = QStringLiteral("%1 行").arg(sums.lines);
}

} // namespace

QStringList captions(const QStringList& chargeCaptions)
{
    QStringList all = {QStringLiteral("单位"), QStringLiteral("部门"),     QStringLiteral("工号"),
                       QStringLiteral("姓名"), QStringLiteral("铺位编号"), QStringLiteral("天数"),
                       QStringLiteral("房租")};
    for (int i = 0; i < 4; ++i)
        all << chargeCaptions.value(i);
    all << QStringLiteral("开水器公摊电费") << QStringLiteral("外用冷水公摊水费") << QStringLiteral("合计")
        << QStringLiteral("说明");
    return all;
}

bool isFigure(int column)
{
    return column >= Days && column <= Total;
}

QStringList cells(const ChargeSheetRow& row)
{
    // Starts with ColumnCount empty strings, so any column a row kind does not set stays blank.
    QStringList cells(ColumnCount);
    switch (row.kind) {
    case ChargeSheetRow::Kind::Line: {
        const ChargeLine& line = *row.line;
        cells[Unit] = line.unit;
        cells[Department] = line.department;
        cells[StaffNumber] = line.staffNumber;
        cells[Name] = line.name;
        cells[Bed] = line.bed;
        cells[Total] = centsText(line.total);
        // An adjustment shows who it is for, its total, and "调整：" before its reason. Days, rent,
        // the custom charges and the shared fees stay blank.
        if (line.kind == ChargeLine::Kind::Adjustment) {
            cells[Reason] = QStringLiteral("调整：") + line.reason;
            break;
        }
        cells[Days] = QString::number(line.days);
        cells[Rent] = centsText(line.rent);
        for (int i = 0; i < 4; ++i)
            cells[Charge1 + i] = centsText(line.charges[i]);
        cells[WaterHeaterFee] = centsText(line.sharedFees[0]);
        cells[ColdWaterFee] = centsText(line.sharedFees[1]);
        // A line's problem, such as an amount that is no number, takes the Reason column in place
        // of its own reason.
        cells[Reason] = line.problem.isEmpty() ? line.reason : line.problem;
        break;
    }
    case ChargeSheetRow::Kind::DepartmentSubtotal:
        // The unit is kept as given here, even when blank; only the unit subtotal puts a
        // placeholder in for an empty unit.
        cells[Unit] = row.unit;
        cells[Department] = named(row.department, QStringLiteral("（无部门）"));
        cells[Name] = QStringLiteral("部门小计");
        putSums(cells, row.sums);
        break;
    case ChargeSheetRow::Kind::UnitSubtotal:
        cells[Unit] = named(row.unit, QStringLiteral("（无单位）"));
        cells[Name] = QStringLiteral("单位小计");
        putSums(cells, row.sums);
        break;
    case ChargeSheetRow::Kind::GrandTotal:
        cells[Unit] = QStringLiteral("总计");
        putSums(cells, row.sums);
        break;
    }
    return cells;
}

bool isShortLine(const ChargeSheetRow& row)
{
    // The kind is tested first, so row.line is only read for line rows. Adjustments are never
    // short, whatever their days.
    return row.kind == ChargeSheetRow::Kind::Line && row.line->kind == ChargeLine::Kind::Charge &&
           row.line->days < RentPeriods::kDaysInPeriod;
}

bool isSubtotal(const ChargeSheetRow& row)
{
    return row.kind != ChargeSheetRow::Kind::Line;
}

QString periodText(const ChargeSheet& sheet)
{
    // A settlement day of 0 means calendar months; a day of 25 ends the text with "，结算日 25 日".
    const QString day = sheet.settlementDay == 0 ? QStringLiteral("按自然月结算")
                                                 : QStringLiteral("结算日 %1 日").arg(sheet.settlementDay);
    return QStringLiteral("%1 至 %2，%3").arg(dayText(sheet.periodFirstDay), dayText(sheet.periodLastDay), day);
}

QString stateText(const ChargeSheet& sheet)
{
    // Adjustments are counted with the lines: 12 lines and 2 adjustments give "共 14 行（其中调整 2 行）".
    const qsizetype count = sheet.lines.size() + sheet.adjustments.size();
    QString state = sheet.posted ? QStringLiteral("已入账（%1，%2）")
                                       .arg(sheet.postedBy, sheet.postedAt.toString(QStringLiteral("yyyy-MM-dd hh:mm")))
                                 : QStringLiteral("未入账");
    state += QStringLiteral("，共 %1 行").arg(count);
    if (!sheet.adjustments.isEmpty())
        state += QStringLiteral("（其中调整 %1 行）").arg(sheet.adjustments.size());
    return state + QStringLiteral("，合计 %1 元").arg(centsText(sheet.total()));
}

} // namespace ChargeSheetTexts
