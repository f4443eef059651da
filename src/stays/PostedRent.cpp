/*
 * Works out the last day a posted monthly sheet charged a resident for. One query takes the latest
 * month period that has a charge line of the given kind for the resident. Its "yyyy-MM" text is
 * parsed and checked, and RentPeriods turns that month and its settlement day into a date.
 */
#include "stays/PostedRent.h"

#include "data/connection/Connection.h"
#include "data/connection/StatementRows.h"
#include "support/RentPeriods.h"

namespace PostedRent {

std::optional<QDate> chargedUntil(Connection& connection, qint64 residentId)
{
    StatementRows rows(connection,
                       QStringLiteral("SELECT m.period, m.settlementday FROM chargelines l JOIN chargemonths m"
                                      " ON m.period = l.period WHERE l.clientid = ?1 AND l.kind = ?2"
                                      " ORDER BY m.period DESC LIMIT 1"),
                       {residentId, QStringLiteral("入账")});
    if (!rows.next())
        return std::nullopt;
    // The month as "2026-12".
    const QString period = rows.text(0);
    bool yearRead = false, monthRead = false;
    const int year = period.left(4).toInt(&yearRead);
    const int month = period.mid(5).toInt(&monthRead);
    // For "2026-12", the year reads 2026 and mid(5) reads 12. "2026-1" fails the length check and
    // "2026-13" fails the month range, so an unreadable period gives std::nullopt rather than a
    // wrong date.
    if (!yearRead || !monthRead || period.size() != 7 || month < 1 || month > 12)
        return std::nullopt;
    return RentPeriods::settlementDate(RentPeriods::monthNumber(year, month), int(rows.integer(1)));
}

} // namespace PostedRent
