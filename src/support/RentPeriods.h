#pragma once

#include <QDate>
#include <QList>
#include <optional>

// The monthly rent periods, in the check-out's own day count: every period counts 30 days and
// ends on a settlement date. Month M's period ends on day `settlementDay` of month M, or on the
// month's last day when the month is shorter; with settlement day 0 the period is the calendar
// month, ending at the turn of the month. Rent is due for the days after the chargeable start
// (the later of the check-in and the end of the rent-free period) up to and including the day
// of leaving.
namespace RentPeriods {

constexpr int kDaysInPeriod = 30;

// A month as one number, year * 12 + month - 1, so that the month before is one less.
int monthNumber(int year, int month);
int monthNumber(QDate date);
QDate firstDayOf(int month);

// The month whose period holds the date: the date's own month up to its settlement date, the
// next after it.
int periodOf(QDate date, int settlementDay);

// The settlement date of month M: day `settlementDay` of M or M's last day when M is shorter;
// with settlement day 0 the last day of M (the period ends after it).
QDate settlementDate(int month, int settlementDay);

// The date's place in its period, from 0 to 30: the days of rent a check-out on that date pays
// for the whole period. Its period's settlement date is 30 (a whole period); with settlement
// day 0 it is the day of the month, at most 30.
int placeInPeriod(QDate date, int settlementDay);

// The first day rent is charged after: the later of the check-in and the end of free rent.
QDate chargeableStart(QDate checkIn, QDate freeRentEnd);

// Whether a stay shows on the sheet of month M: checked in on or before M's settlement date and
// not checked out on or before it.
bool onSheet(QDate checkIn, std::optional<QDate> checkOut, int month, int settlementDay);

// Whether the resident lived at least one night of M's period (checked in before its
// settlement date): the custom charges and shared fees are then due for it whole.
bool livedInPeriod(QDate checkIn, int month, int settlementDay);

// Days of rent on the sheet of month M: 30 when the chargeable start is in an earlier period,
// 30 minus its place when it falls inside M's period, 0 from M's settlement date on.
int sheetRentDays(QDate chargeableStart, int month, int settlementDay);

// One month's period, to judge many residents' dates against it without working out its
// settlement dates again for each (the sheet of a month). The functions above answer the same.
class MonthPeriod {
public:
    MonthPeriod(int month, int settlementDay);
    QDate firstDay() const { return m_first; }
    QDate lastDay() const { return m_last; } // the settlement date
    // Checked in (or out) on or before the settlement date.
    bool reachedBy(QDate date) const { return date <= m_last; }
    bool livedIn(QDate checkIn) const;
    int rentDays(QDate chargeableStart) const;

private:
    int m_settlementDay;
    QDate m_first;
    QDate m_last;
};

// Days of rent at a check-out: the check-out's place in its period, or, when the chargeable
// start falls in that same period, the days between them (0 when it is not before the
// check-out); 0 when it comes in a later period.
int checkOutRentDays(QDate chargeableStart, QDate checkOut, int settlementDay);

// The days of rent up to `end` (a settlement date, or a check-out) split at moves between beds:
// one count per bed, the first for the bed held before the first move. The moves are the ones
// dated in end's period on or before it, in order; the move day itself is the old bed's. The
// counts add up to checkOutRentDays(chargeableStart, end); with `onSheet` (`end` the settlement
// date of a month whose sheet charges them) to the sheet's MonthPeriod::rentDays, which counts a
// whole period 30 days also where the settlement date's place is less (day 0, a short month).
QList<int> rentDaysSplit(QDate chargeableStart, QDate end, const QList<QDate>& moves, int settlementDay,
                         bool onSheet = false);

} // namespace RentPeriods
