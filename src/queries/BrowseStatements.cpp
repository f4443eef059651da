/*
 * Builds the SQL text for the check-in and check-out browses by concatenation. Date columns are
 * turned into zero-padded text, so ranges compare as strings. Typed values pass through quoted and
 * quotedContains, and the check-in date range is appended to ResidentStatements::quickFind.
 */
#include "queries/BrowseStatements.h"

#include "data/engine/SqlQuote.h"
#include "stays/ResidentStatements.h"

namespace BrowseStatements {

namespace {

// The date column as the text year, month (and day), each below 10 with a leading zero: the
// form the translator answers with a range on the column's index.
QString dateText(const QString& column, bool withDay)
{
    // Month 3 becomes '03' and month 11 stays '11'; with day 7 a date reads as the year, then
    // '03', then '07'. Because every part has a fixed length, text order matches date order.
    QString text = QStringLiteral("Cstr(year(%1))+Cstr(iif(cint(month(%1))<10,'0'+cstr(month(%1)),cstr(month(%1))))");
    if (withDay)
        text += QStringLiteral("+Cstr(iif(cint(day(%1))<10,'0'+cstr(day(%1)),cstr(day(%1))))");
    return text.arg(column);
}

} // namespace

QString allCheckIns()
{
    return QStringLiteral("select * from client_into");
}

QString checkIns(const QDate& first, const QDate& last, const QString& bedNumber, const QString& name,
                 const QString& staffNumber, const QString& unit)
{
    // The day text of rzrq is compared with both ends formatted as yyyyMMdd, using >= and <=, so
    // the first and last days are both included.
    const QString day = dateText(QStringLiteral("rzrq"), true);
    return ResidentStatements::quickFind(bedNumber, name, staffNumber, unit) + QStringLiteral(" and ") + day +
           QStringLiteral(" >=") + quoted(first.toString(QStringLiteral("yyyyMMdd"))) + QStringLiteral(" and ") + day +
           QStringLiteral(" <=") + quoted(last.toString(QStringLiteral("yyyyMMdd")));
}

QString monthText(const QString& year, const QString& month)
{
    // A one-digit month gains a leading zero, so month '3' gives the year followed by '03'. Months
    // of other lengths are kept as given.
    return year + (month.size() == 1 ? QStringLiteral("0") + month : month);
}

QString checkOuts(const QString& firstMonth, const QString& lastMonth, const QString& bedNumber)
{
    const QString month = dateText(QStringLiteral("tfrq"), false);
    // iif(isnull(fwcode),'',fwcode) compares a missing bed number as empty text instead of null.
    return QStringLiteral("select * from tf1 where ") + month + QStringLiteral(" >= ") + quoted(firstMonth) +
           QStringLiteral(" and iif(isnull(fwcode),'',fwcode) like ") + quotedContains(bedNumber) +
           QStringLiteral(" and ") + month + QStringLiteral(" <= ") + quoted(lastMonth);
}

} // namespace BrowseStatements
