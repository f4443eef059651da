// The texts of a workbook's cells as a spreadsheet program shows them: cell references,
// numbers, serial dates and their number formats, escaped characters.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace XlsxValues {

// The most columns a sheet has (XFD).
constexpr int kMaxColumns = 16384;

// The column of a cell reference ("C5" is 3, counted from 1); 0 when the reference is empty;
// -1 when it is no reference or names a column beyond kMaxColumns.
int columnOf(QStringView reference);

// The shortest text that reads back as the same number, without an exponent for figures a
// list holds (a telephone number stored as a number reads as its digits).
QString numberText(double value);

// A serial date (days since 1899-12-30, or since 1904-01-01 in a workbook of the 1904 date
// system; the fraction is the time of day) as "yyyy-MM-dd", or "yyyy-MM-dd HH:mm:ss" when
// there is a time to the second; nothing when it is no day between 1899-12-30 and 9999-12-31.
std::optional<QString> serialDateText(double serial, bool date1904 = false);

// Whether a built-in number format shows a date or time.
bool isDateFormat(int builtInId);
// Whether a number format code shows a date or time: y, m, d, h or s outside quoted text,
// brackets and escaped characters.
bool isDateFormat(QStringView code);

// A text of the workbook's XML with its escaped characters ("_x000D_" for a carriage return,
// "_x005F_" for an underscore) put back.
QString unescaped(const QString& text);

} // namespace XlsxValues
