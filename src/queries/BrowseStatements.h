#pragma once

#include <QDate>
#include <QString>

// The statements of the browse windows, composed from what the operator typed or picked. Typed
// texts are quoted, so none can change a statement's meaning.
namespace BrowseStatements {

// Every check-in, current or former.
QString allCheckIns();

// Current residents checked in from the first day to the last (both included) whose bed
// number, name, staff number and unit contain the four texts (a missing value counting as empty
// text). A check-in without a date is never listed.
QString checkIns(const QDate& first, const QDate& last, const QString& bedNumber, const QString& name,
                 const QString& staffNumber, const QString& unit);

// A month as the check-out browse compares it: the year followed by the two-digit month.
QString monthText(const QString& year, const QString& month);

// Check-outs dated in the months from first to last (six-digit texts, both included) whose bed
// number contains the text.
QString checkOuts(const QString& firstMonth, const QString& lastMonth, const QString& bedNumber);

} // namespace BrowseStatements
