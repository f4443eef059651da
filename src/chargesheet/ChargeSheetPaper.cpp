/*
 * Builds the printed paper for a charge sheet. The heading, title and subtitle come from the
 * office name, ChargeMonths and ChargeSheetTexts. The table takes its captions, right alignment
 * and cells from the same ChargeSheetTexts functions the grid uses, over the rows groupedRows
 * gives, so paper and screen list the same rows in the same order.
 */
#include "chargesheet/ChargeSheetPaper.h"

#include "chargesheet/ChargeSheetTexts.h"

QString chargeSheetTitle(int month)
{
    return ChargeMonths::caption(month) + QStringLiteral(" 月度收费表");
}

Papers::Paper chargeSheetPaper(const ChargeSheet& sheet, const QStringList& chargeCaptions, const QString& officeName,
                               const QString& operatorName, const QDate& printedOn)
{
    using namespace ChargeSheetTexts;
    Papers::Paper paper;
    paper.heading = Papers::headingOf(officeName);
    paper.title = chargeSheetTitle(sheet.month);
    paper.subtitle = periodText(sheet) + QStringLiteral("；") + stateText(sheet);
    paper.operatorName = operatorName;
    paper.printedOn = printedOn.toString(QStringLiteral("yyyy-MM-dd"));

    Papers::PaperTable table;
    table.captions = captions(chargeCaptions);
    // Millimetres on a landscape page, as shares of its width.
    table.widths = {19, 19, 12, 16, 13, 7, 14, 12, 12, 12, 12, 20, 22, 15, 31};
    // One alignment flag per Column, ColumnCount of them, matching the fifteen widths above: only
    // the figure columns from Days to Total are right-aligned.
    for (int column = 0; column < ColumnCount; ++column)
        table.rightAligned << isFigure(column);
    const QList<ChargeSheetRow> rows = groupedRows(sheet);
    table.rows.reserve(rows.size());
    for (const ChargeSheetRow& row : rows)
        table.rows.append({cells(row), isSubtotal(row), isSubtotal(row)});
    paper.table = std::move(table);
    return paper;
}
