#pragma once

#include <QString>
#include <QStringList>

struct ChargeSheet;
struct ChargeSheetRow;

// The month's charge sheet as an .xlsx workbook, for payroll: a title row with the month and
// whether it is posted, the column captions, then the lines by unit and department with their
// subtotals and the grand total last (groupedRows). Amounts are numbers shown with two decimals.
namespace ChargeWorkbook {

// The captions of the columns, in order; `chargeCaptions` names the four custom charges.
QStringList columnCaptions(const QStringList& chargeCaptions);

// A grouped row's texts in those columns, as the workbook shows them (amounts "1234.50"):
// what the command-line tool prints.
QStringList rowTexts(const ChargeSheetRow& row);

// The title line: "2026年12月 月度收费表", the period and whether the sheet is posted.
QString title(const ChargeSheet& sheet);

// Writes the workbook to `path`. The file appears only once complete (it is written under a
// temporary name beside it and renamed); on failure nothing is left and `error` says why in
// the user's words.
bool write(const QString& path, const ChargeSheet& sheet, const QStringList& chargeCaptions, QString* error);

} // namespace ChargeWorkbook
