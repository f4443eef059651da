// The values of a list's cells as a clerk writes them in a spreadsheet, read into the values the
// database stores.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace ListValues {

// An amount: blanks around it, a leading ¥ or ￥ and thousands separators ("1,200.50") are
// allowed; an empty cell is 0. Nothing when it is not a number the windows accept.
std::optional<double> amount(const QString& text);

// A date with or without its time of day: 2024-03-05, 2024/3/5, 2024.3.5, 20240305 or
// 2024年3月5日, then optionally 8:30 or 08:30:15. Invalid when it is none of them or no real day.
QDateTime date(const QString& text);

// A header caption as it is matched: blanks around it, a leading "*" (a required column's mark)
// and a trailing colon dropped.
QString caption(const QString& text);

} // namespace ListValues
