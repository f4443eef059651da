#include "support/RentPeriods.h"

#include <algorithm>

namespace RentPeriods {

int monthNumber(int year, int month)
{
    return year * 12 + month - 1;
}

int monthNumber(QDate date)
{
    return monthNumber(date.year(), date.month());
}

QDate firstDayOf(int month)
{
    return QDate(month / 12, month % 12 + 1, 1);
}

QDate settlementDate(int month, int settlementDay)
{
    const QDate first = firstDayOf(month);
    if (settlementDay <= 0)
        return first.addMonths(1).addDays(-1);
    return first.addDays(std::min(settlementDay, first.daysInMonth()) - 1);
}

int periodOf(QDate date, int settlementDay)
{
    const int month = monthNumber(date);
    return date <= settlementDate(month, settlementDay) ? month : month + 1;
}

int placeInPeriod(QDate date, int settlementDay)
{
    const int day = date.day();
    if (settlementDay <= 0)
        return std::min(day, kDaysInPeriod);
    const QDate ownSettlement = settlementDate(monthNumber(date), settlementDay);
    if (date == ownSettlement)
        return kDaysInPeriod;
    if (date > ownSettlement)
        return day - settlementDay; // after this month's settlement day: at most 30
    // Before it: the month before counts 30 days. A settlement day of 31 counts as the 30th, so
    // that the day after a short month's settlement date is the period's first, not its 0th.
    return kDaysInPeriod - std::min(settlementDay, kDaysInPeriod) + day;
}

QDate chargeableStart(QDate checkIn, QDate freeRentEnd)
{
    if (!freeRentEnd.isValid())
        return checkIn;
    return std::max(checkIn, freeRentEnd);
}

MonthPeriod::MonthPeriod(int month, int settlementDay)
    : m_settlementDay(settlementDay), m_first(settlementDate(month - 1, settlementDay).addDays(1)),
      m_last(settlementDate(month, settlementDay))
{
}

bool MonthPeriod::livedIn(QDate checkIn) const
{
    // With settlement day 0 the period ends after its last day, which is still a night in it.
    return m_settlementDay <= 0 ? checkIn <= m_last : checkIn < m_last;
}

int MonthPeriod::rentDays(QDate chargeableStart) const
{
    if (chargeableStart < m_first)
        return kDaysInPeriod;
    if (chargeableStart > m_last)
        return 0;
    return kDaysInPeriod - placeInPeriod(chargeableStart, m_settlementDay);
}

bool onSheet(QDate checkIn, std::optional<QDate> checkOut, int month, int settlementDay)
{
    const MonthPeriod period(month, settlementDay);
    return period.reachedBy(checkIn) && (!checkOut || !period.reachedBy(*checkOut));
}

bool livedInPeriod(QDate checkIn, int month, int settlementDay)
{
    return MonthPeriod(month, settlementDay).livedIn(checkIn);
}

int sheetRentDays(QDate chargeableStart, int month, int settlementDay)
{
    return MonthPeriod(month, settlementDay).rentDays(chargeableStart);
}

int checkOutRentDays(QDate chargeableStart, QDate checkOut, int settlementDay)
{
    const int period = periodOf(checkOut, settlementDay);
    const int startPeriod = periodOf(chargeableStart, settlementDay);
    if (startPeriod < period)
        return placeInPeriod(checkOut, settlementDay);
    if (startPeriod > period || chargeableStart >= checkOut)
        return 0;
    return placeInPeriod(checkOut, settlementDay) - placeInPeriod(chargeableStart, settlementDay);
}

QList<int> rentDaysSplit(QDate chargeableStart, QDate end, const QList<QDate>& moves, int settlementDay, bool onSheet)
{
    QList<int> days;
    days.reserve(moves.size() + 1);
    QDate from = chargeableStart;
    for (const QDate& move : moves) {
        days << checkOutRentDays(from, move, settlementDay);
        from = std::max(from, move);
    }
    days << checkOutRentDays(from, end, settlementDay);
    if (onSheet) {
        // The sheet counts its whole period 30 days where the settlement date's place is less
        // (settlement day 0 in a short month): the rest falls to the bed held on that date, the
        // one before a move made on it.
        int counted = 0;
        for (const int d : std::as_const(days))
            counted += d;
        const qsizetype holder = std::count_if(moves.begin(), moves.end(), [&](const QDate& m) { return m < end; });
        days[holder] += MonthPeriod(periodOf(end, settlementDay), settlementDay).rentDays(chargeableStart) - counted;
    }
    return days;
}

} // namespace RentPeriods
