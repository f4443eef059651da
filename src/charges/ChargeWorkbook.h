#pragma once

#include <QString>
#include <QStringList>

struct ChargeSheet;

// The month's charge sheet as an .xlsx workbook, for payroll: a title row with the month and
// whether it is posted, the column captions, then the lines by unit and department with their
// subtotals and the grand total last (groupedRows). Amounts are numbers shown with two decimals.
namespace ChargeWorkbook {

// The captions of the columns, in order; `chargeCaptions` names the four custom charges.
QStringList columnCaptions(const QStringList& chargeCaptions);

// Writes the workbook to `path`. The file appears only once complete (it is written under a
// temporary name beside it and renamed); on failure nothing is left and `error` says why in
// the user's words.
bool write(const QString& path, const ChargeSheet& sheet, const QStringList& chargeCaptions, QString* error);

} // namespace ChargeWorkbook
