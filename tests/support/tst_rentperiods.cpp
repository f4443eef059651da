// The rent periods: a date's place in its 30-day period and the period it belongs to, across short
// months and settlement days 0, 1, 28, 29 and 31; the days of rent on a month's sheet and at a
// check-out, counted from the later of the check-in and the end of free rent; and, over random
// stays, that the sheets and the check-out together charge exactly the chargeable days, counted
// here on their own from the settlement dates.

#include "support/RentPeriods.h"
#include "support/Settlement.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace RentPeriods;

namespace {

// At 300 a month one day of a 30-day period is 10, so a row's rent is its days times ten.
constexpr int kMonthlyRent = 300;

// Turns "yyyy-MM" into the month number RentPeriods works with, taken from the first day of that
// month.
int monthOf(const QString& yearMonth)
{
    const QDate first = QDate::fromString(yearMonth + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    return monthNumber(first);
}

QString rentFor(int days)
{
    // Gives "-" when rentForDays has no value. The rows expect a whole period to keep the monthly
    // rent as typed ("300") and any other count to be written with two decimals, such as "220.00"
    // for 22 days.
    return Settlement::rentForDays(days, QString::number(kMonthlyRent)).value_or(QStringLiteral("-"));
}

// The periods counted by hand, in plain calendar arithmetic: a month's settlement date is day s of
// it, or its last day when it is shorter (or when s is 0); a date belongs to the first settlement
// date on or after it.
struct HandCount {
    int s = 0;

    // The day of month s clamped to the month's length, with 0 standing for the length itself. For
    // example s = 31 gives the 28th in February 2026, and s = 29 gives the 29th in February 2028.
    QDate settlementDateOf(int year, int month) const
    {
        const int length = QDate(year, month, 1).daysInMonth();
        return QDate(year, month, s == 0 ? length : std::min(s, length));
    }
    // The settlement date closing the date's period, and that period as (year, month).
    QDate closingSettlement(QDate date) const
    {
        // A date up to and including its own month's settlement date closes there; a later date
        // closes at next month's. For example, with s = 25 the 26th of November closes on the 25th
        // of December.
        const QDate own = settlementDateOf(date.year(), date.month());
        if (date <= own)
            return own;
        // Stepping from day 1 of the month means addMonths never has to clamp a day such as the
        // 31st.
        const QDate next = QDate(date.year(), date.month(), 1).addMonths(1);
        return settlementDateOf(next.year(), next.month());
    }
    int periodIndex(QDate date) const
    {
        const QDate closing = closingSettlement(date);
        // Consecutive periods differ by exactly 1, also across a year: December 2026 is 2026 × 12
        // + 12 and January 2027 is 2026 × 12 + 13.
        return closing.year() * 12 + closing.month();
    }
    // The date's place from 1 to 30 in its period, with the settlement date itself always 30.
    // Every branch stays within 1 to 30: a place after the settlement day is at most 31 − s, and
    // before it 30 − min(s, 30) + day can reach 30 only when the day is the settlement day.
    int place(QDate date) const
    {
        // With s = 0 the place is the day of the month, capped so that a 31st counts 30.
        if (s == 0)
            return std::min(date.day(), 30);
        if (date == closingSettlement(date))
            return 30;
        // Days since the settlement day. With s = 25 the 26th is place 1 and the 31st is place 6.
        if (date.day() > s)
            return date.day() - s;
        // Days left to the settlement day, counted back from 30. With s = 25 the 1st is 30 − 25 +
        // 1 = 6, the same place as the 31st before it, so that pair charges no day. With s = 31
        // the 1st is 1.
        return 30 - std::min(s, 30) + date.day();
    }
    // Days of rent from the chargeable start (exclusive) to the check-out (inclusive): the rest of
    // the start's period, 30 for each period between, and the check-out's place in its own.
    int chargeableDays(QDate start, QDate checkOut) const
    {
        // A check-out on or before the chargeable start charges nothing; this covers a check-out
        // on the check-in day.
        if (start >= checkOut)
            return 0;
        const int first = periodIndex(start);
        const int last = periodIndex(checkOut);
        if (first == last)
            return place(checkOut) - place(start);
        // With s = 25, from the 3rd of October (place 8) to the 10th of December (place 15),
        // November in between gives 30 − 8 + 30 + 15 = 67.
        return 30 - place(start) + 30 * (last - first - 1) + place(checkOut);
    }
};

} // namespace

// Table-driven checks of the RentPeriods functions, followed by a randomised check of the totals
// against HandCount.
class RentPeriodsTest : public QObject {
    Q_OBJECT

private slots:
    void placeAndPeriod_data();
    void placeAndPeriod();
    void sheet_data();
    void sheet();
    void checkOut_data();
    void checkOut();
    void sheetsAndCheckOutChargeTheChargeableDays();
};

void RentPeriodsTest::placeAndPeriod_data()
{
    QTest::addColumn<int>("settlementDay");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("period");     // the month whose period holds the date
    QTest::addColumn<QDate>("periodCloses"); // that month's settlement date

    // Adds one row per call and turns the period literal into the QString that the column holds.
    const auto row = [](const char* name, int s, QDate date, int place, const char* period, QDate closes) {
        QTest::newRow(name) << s << date << place << QString::fromLatin1(period) << closes;
    };
    row("25: before the settlement day", 25, QDate(2026, 10, 3), 8, "2026-10", QDate(2026, 10, 25));
    row("25: after it, next month's period", 25, QDate(2026, 11, 26), 1, "2026-12", QDate(2026, 12, 25));
    row("25: the settlement date is a whole period", 25, QDate(2026, 12, 25), 30, "2026-12", QDate(2026, 12, 25));
    row("25: the 10th", 25, QDate(2026, 12, 10), 15, "2026-12", QDate(2026, 12, 25));
    // The 31st (31 − 25 = 6) and the next 1st (30 − 25 + 1 = 6) share place 6.
    row("25: a 31st shares its place with the 1st", 25, QDate(2026, 10, 31), 6, "2026-11", QDate(2026, 11, 25));
    row("25: the 1st after a 31st", 25, QDate(2026, 11, 1), 6, "2026-11", QDate(2026, 11, 25));
    row("25: end of February", 25, QDate(2026, 2, 28), 3, "2026-03", QDate(2026, 3, 25));
    // The 28th of February is place 3 and the 1st of March is place 6, so places 4 and 5 never
    // occur that year.
    row("25: the 1st after February skips places", 25, QDate(2026, 3, 1), 6, "2026-03", QDate(2026, 3, 25));
    row("20: out on the 5th", 20, QDate(2026, 12, 5), 15, "2026-12", QDate(2026, 12, 20));
    row("1: the 1st is the settlement date", 1, QDate(2026, 12, 1), 30, "2026-12", QDate(2026, 12, 1));
    row("1: the 2nd starts the next period", 1, QDate(2026, 12, 2), 1, "2027-01", QDate(2027, 1, 1));
    row("1: the 16th", 1, QDate(2026, 12, 16), 15, "2027-01", QDate(2027, 1, 1));
    row("1: the 31st", 1, QDate(2026, 12, 31), 30, "2027-01", QDate(2027, 1, 1));
    row("28: February 2026 settles on its last day", 28, QDate(2026, 2, 28), 30, "2026-02", QDate(2026, 2, 28));
    row("28: the 1st of March", 28, QDate(2026, 3, 1), 3, "2026-03", QDate(2026, 3, 28));
    // In 2028 February has a 29th, which comes after the 28th, so with s = 28 it already belongs
    // to March's period, at place 1.
    row("28: the 29th of February 2028 is after it", 28, QDate(2028, 2, 29), 1, "2028-03", QDate(2028, 3, 28));
    row("28: the 28th of February 2028", 28, QDate(2028, 2, 28), 30, "2028-02", QDate(2028, 2, 28));
    row("28: the 30th of April", 28, QDate(2026, 4, 30), 2, "2026-05", QDate(2026, 5, 28));
    row("29: February 2026 settles on the 28th", 29, QDate(2026, 2, 28), 30, "2026-02", QDate(2026, 2, 28));
    row("29: the 1st of March after it", 29, QDate(2026, 3, 1), 2, "2026-03", QDate(2026, 3, 29));
    row("29: February 2028 settles on the 29th", 29, QDate(2028, 2, 29), 30, "2028-02", QDate(2028, 2, 29));
    // With s = 30, January 31 lies past January's settlement date and belongs to February's, which
    // closes on the 28th because February is shorter.
    row("30: the 31st of January", 30, QDate(2026, 1, 31), 1, "2026-02", QDate(2026, 2, 28));
    row("31: February 2026 settles on the 28th", 31, QDate(2026, 2, 28), 30, "2026-02", QDate(2026, 2, 28));
    row("31: the 1st after a short month is place 1", 31, QDate(2026, 3, 1), 1, "2026-03", QDate(2026, 3, 31));
    // February 2028 has 29 days, so with s = 31 the 28th is not the settlement date and stays at
    // 30 − 30 + 28 = 28.
    row("31: the 28th of February 2028 is not its end", 31, QDate(2028, 2, 28), 28, "2028-02", QDate(2028, 2, 29));
    row("31: the 29th of February 2028 is", 31, QDate(2028, 2, 29), 30, "2028-02", QDate(2028, 2, 29));
    row("31: April settles on the 30th", 31, QDate(2026, 4, 30), 30, "2026-04", QDate(2026, 4, 30));
    row("31: the 1st of May", 31, QDate(2026, 5, 1), 1, "2026-05", QDate(2026, 5, 31));
    // With s = 31 the 30th is 30 − 30 + 30 = 30, the same place as the settlement date after it.
    row("31: the 30th of a long month counts 30", 31, QDate(2026, 12, 30), 30, "2026-12", QDate(2026, 12, 31));
    row("31: the 31st is the settlement date", 31, QDate(2026, 12, 31), 30, "2026-12", QDate(2026, 12, 31));
    row("31: the 1st of January", 31, QDate(2027, 1, 1), 1, "2027-01", QDate(2027, 1, 31));
    row("0: the 1st", 0, QDate(2026, 12, 1), 1, "2026-12", QDate(2026, 12, 31));
    row("0: the 16th", 0, QDate(2026, 12, 16), 16, "2026-12", QDate(2026, 12, 31));
    row("0: the 31st counts 30", 0, QDate(2026, 12, 31), 30, "2026-12", QDate(2026, 12, 31));
    row("0: end of February is its day", 0, QDate(2026, 2, 28), 28, "2026-02", QDate(2026, 2, 28));
    row("0: the 29th of February 2028", 0, QDate(2028, 2, 29), 29, "2028-02", QDate(2028, 2, 29));
    row("0: the 30th of April", 0, QDate(2026, 4, 30), 30, "2026-04", QDate(2026, 4, 30));
}

// Each row is checked against four functions: the date's place, its period as a month number, that
// month's settlement date, and the month's first day.
void RentPeriodsTest::placeAndPeriod()
{
    QFETCH(int, settlementDay);
    QFETCH(QDate, date);
    QFETCH(int, place);
    QFETCH(QString, period);
    QFETCH(QDate, periodCloses);
    QCOMPARE(placeInPeriod(date, settlementDay), place);
    QCOMPARE(periodOf(date, settlementDay), monthOf(period));
    QCOMPARE(settlementDate(monthOf(period), settlementDay), periodCloses);
    // addDays(1 − day) goes back to day 1 of the closing date's own month, for example 25 + (1 −
    // 25) = 1.
    QCOMPARE(firstDayOf(monthOf(period)), periodCloses.addDays(1 - periodCloses.day()));
}

void RentPeriodsTest::sheet_data()
{
    QTest::addColumn<int>("settlementDay");
    QTest::addColumn<QDate>("checkIn");
    QTest::addColumn<QDate>("freeRentEnd"); // invalid: none
    QTest::addColumn<QDate>("checkOut");    // invalid: still living there
    QTest::addColumn<QString>("month");
    QTest::addColumn<bool>("onSheet");
    QTest::addColumn<bool>("chargesDue"); // the custom charges, for having lived in the period
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("rent"); // of 300 a month

    // A default QDate is invalid; here it stands for no free rent, or for no check-out yet.
    const QDate none;
    // The check-in's place is 8, so October's sheet charges 30 − 8 = 22 days.
    QTest::newRow("25: in Oct 3, October")
        << 25 << QDate(2026, 10, 3) << none << none << "2026-10" << true << true << 22 << "220.00";
    QTest::newRow("25: in Oct 3, November whole")
        << 25 << QDate(2026, 10, 3) << none << none << "2026-11" << true << true << 30 << "300";
    // A check-out on the settlement date leaves the stay off November's sheet, because the
    // check-out itself charges that period; the charges are still due.
    QTest::newRow("25: in Oct 3, out on November's settlement date")
        << 25 << QDate(2026, 10, 3) << none << QDate(2026, 11, 25) << "2026-11" << false << true << 30 << "300";
    QTest::newRow("25: in Oct 3, out the day after it")
        << 25 << QDate(2026, 10, 3) << none << QDate(2026, 11, 26) << "2026-11" << true << true << 30 << "300";
    // A check-in after November's settlement date belongs to December's period, so November's
    // sheet does not show the stay.
    QTest::newRow("25: in Nov 26, not on November's")
        << 25 << QDate(2026, 11, 26) << none << none << "2026-11" << false << false << 0 << "0.00";
    QTest::newRow("25: in Nov 26, December")
        << 25 << QDate(2026, 11, 26) << none << none << "2026-12" << true << true << 29 << "290.00";
    // A check-in on the settlement date puts the stay on that sheet, but for s ≠ 0 the stay has
    // not lived in the period, so nothing is due.
    QTest::newRow("25: in on the settlement date: on the sheet, nothing due")
        << 25 << QDate(2026, 12, 25) << none << none << "2026-12" << true << false << 0 << "0.00";
    QTest::newRow("25: in on the settlement date, next month whole")
        << 25 << QDate(2026, 12, 25) << none << none << "2027-01" << true << true << 30 << "300";
    // The free rent runs past November's settlement date, so the sheet charges no rent while the
    // custom charges stay due.
    QTest::newRow("25: free until Dec 5, November: charges, no rent")
        << 25 << QDate(2026, 11, 20) << QDate(2026, 12, 5) << none << "2026-11" << true << true << 0 << "0.00";
    // Rent counts from the 5th, place 30 − 25 + 5 = 10, so December charges 20 days.
    QTest::newRow("25: free until Dec 5, December")
        << 25 << QDate(2026, 11, 20) << QDate(2026, 12, 5) << none << "2026-12" << true << true << 20 << "200.00";
    // A free rent that ended before the check-in has no effect; rent counts from the 20th, place
    // 25, which leaves 5 days.
    QTest::newRow("25: free rent ended before the check-in")
        << 25 << QDate(2026, 11, 20) << QDate(2026, 11, 1) << none << "2026-11" << true << true << 5 << "50.00";
    QTest::newRow("25: free rent past the period")
        << 25 << QDate(2026, 11, 20) << QDate(2027, 1, 10) << none << "2026-12" << true << true << 0 << "0.00";
    // The free rent ends on the 10th, place 15 of January's period, which leaves 15 days.
    QTest::newRow("25: free rent past the period, the period it ends in")
        << 25 << QDate(2026, 11, 20) << QDate(2027, 1, 10) << none << "2027-01" << true << true << 15 << "150.00";
    QTest::newRow("25: free rent to a settlement date")
        << 25 << QDate(2026, 11, 20) << QDate(2026, 12, 25) << none << "2026-12" << true << true << 0 << "0.00";
    QTest::newRow("25: free rent to a settlement date, the next period whole")
        << 25 << QDate(2026, 11, 20) << QDate(2026, 12, 25) << none << "2027-01" << true << true << 30 << "300";
    QTest::newRow("1: in on the 1st") << 1 << QDate(2026, 12, 1) << none << none << "2026-12" << true << false << 0
                                      << "0.00";
    QTest::newRow("1: in on the 2nd, not on that month's")
        << 1 << QDate(2026, 12, 2) << none << none << "2026-12" << false << false << 0 << "0.00";
    QTest::newRow("1: in on the 2nd, next month")
        << 1 << QDate(2026, 12, 2) << none << none << "2027-01" << true << true << 29 << "290.00";
    // With s = 28 the 10th is place 30 − 28 + 10 = 12, which leaves 18 days.
    QTest::newRow("28: in Feb 10 2026") << 28 << QDate(2026, 2, 10) << none << none << "2026-02" << true << true << 18
                                        << "180.00";
    QTest::newRow("28: in on Feb 28 2026, its settlement date")
        << 28 << QDate(2026, 2, 28) << none << none << "2026-02" << true << false << 0 << "0.00";
    QTest::newRow("28: in Mar 1 2026") << 28 << QDate(2026, 3, 1) << none << none << "2026-03" << true << true << 27
                                       << "270.00";
    QTest::newRow("28: in Feb 29 2028, not on February's")
        << 28 << QDate(2028, 2, 29) << none << none << "2028-02" << false << false << 0 << "0.00";
    QTest::newRow("28: in Feb 29 2028, March")
        << 28 << QDate(2028, 2, 29) << none << none << "2028-03" << true << true << 29 << "290.00";
    QTest::newRow("28: in Apr 30, May") << 28 << QDate(2026, 4, 30) << none << none << "2026-05" << true << true << 28
                                        << "280.00";
    QTest::newRow("31: in on Apr 30, April's settlement date")
        << 31 << QDate(2026, 4, 30) << none << none << "2026-04" << true << false << 0 << "0.00";
    QTest::newRow("31: in May 1") << 31 << QDate(2026, 5, 1) << none << none << "2026-05" << true << true << 29
                                  << "290.00";
    QTest::newRow("31: in Mar 1 after February")
        << 31 << QDate(2026, 3, 1) << none << none << "2026-03" << true << true << 29 << "290.00";
    // With s = 31 the 28th of February 2028 is place 28, so the sheet charges 2 days even though
    // the month's 29th is its only other day.
    QTest::newRow("31: in Feb 28 2028") << 31 << QDate(2028, 2, 28) << none << none << "2028-02" << true << true << 2
                                        << "20.00";
    // The free rent ends on February's settlement date for s = 31 (the 28th in 2026), so March's
    // period is charged whole.
    QTest::newRow("31: free until Feb 28 2026")
        << 31 << QDate(2026, 2, 10) << QDate(2026, 2, 28) << none << "2026-03" << true << true << 30 << "300";
    QTest::newRow("0: in Dec 16") << 0 << QDate(2026, 12, 16) << none << none << "2026-12" << true << true << 14
                                  << "140.00";
    // With s = 0 a check-in on the last day still counts as having lived in the period, unlike the
    // rows for other settlement days, but it charges no days.
    QTest::newRow("0: in on the last day: charges due, no rent")
        << 0 << QDate(2026, 12, 31) << none << none << "2026-12" << true << true << 0 << "0.00";
    // The 30th of a 31-day month is already place 30, so the 31st charges no rent.
    QTest::newRow("0: in on the 30th of a long month")
        << 0 << QDate(2026, 12, 30) << none << none << "2026-12" << true << true << 0 << "0.00";
    // The 28th of February is place 28 when s = 0, so the sheet charges 30 − 28 = 2 days to fill
    // the period.
    QTest::newRow("0: in Feb 28 2026") << 0 << QDate(2026, 2, 28) << none << none << "2026-02" << true << true << 2
                                       << "20.00";
    QTest::newRow("0: in Feb 28 2026, out Mar 1")
        << 0 << QDate(2026, 2, 28) << none << QDate(2026, 3, 1) << "2026-02" << true << true << 2 << "20.00";
    // The stay is off the sheet when the check-out falls on the settlement date, yet the sheet's
    // count stays the same, since sheetRentDays is not given the check-out.
    QTest::newRow("0: in Feb 28 2026, out the same day")
        << 0 << QDate(2026, 2, 28) << none << QDate(2026, 2, 28) << "2026-02" << false << true << 2 << "20.00";
    QTest::newRow("0: free until the end of the month")
        << 0 << QDate(2026, 11, 30) << QDate(2026, 12, 31) << none << "2026-12" << true << true << 0 << "0.00";
    QTest::newRow("0: free until the end of the month, the next whole")
        << 0 << QDate(2026, 11, 30) << QDate(2026, 12, 31) << none << "2027-01" << true << true << 30 << "300";
}

void RentPeriodsTest::sheet()
{
    QFETCH(int, settlementDay);
    QFETCH(QDate, checkIn);
    QFETCH(QDate, freeRentEnd);
    QFETCH(QDate, checkOut);
    QFETCH(QString, month);
    QFETCH(bool, onSheet);
    QFETCH(bool, chargesDue);
    QFETCH(int, days);
    QFETCH(QString, rent);
    const int m = monthOf(month);
    // onSheet takes an optional check-out; an invalid date from the row becomes nullopt.
    const std::optional<QDate> out = checkOut.isValid() ? std::optional(checkOut) : std::nullopt;
    QCOMPARE(RentPeriods::onSheet(checkIn, out, m, settlementDay), onSheet);
    QCOMPARE(livedInPeriod(checkIn, m, settlementDay), chargesDue);
    const int counted = sheetRentDays(chargeableStart(checkIn, freeRentEnd), m, settlementDay);
    QCOMPARE(counted, days);
    QCOMPARE(rentFor(counted), rent);
}

void RentPeriodsTest::checkOut_data()
{
    QTest::addColumn<int>("settlementDay");
    QTest::addColumn<QDate>("checkIn");
    QTest::addColumn<QDate>("freeRentEnd"); // invalid: none
    QTest::addColumn<QDate>("checkOut");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("rent"); // of 300 a month

    const QDate none;
    // The check-in lies in an earlier period whose days belong to the sheets, so the check-out
    // charges only its own place, 15.
    QTest::newRow("25: in an earlier period: the place")
        << 25 << QDate(2026, 10, 3) << none << QDate(2026, 12, 10) << 15 << "150.00";
    QTest::newRow("25: in the same period: the days between")
        << 25 << QDate(2026, 12, 3) << none << QDate(2026, 12, 10) << 7 << "70.00";
    // From place 1 (the 26th) to place 30 (the settlement date) within December's period is 29
    // days.
    QTest::newRow("25: in after the last settlement date, out on the next")
        << 25 << QDate(2026, 11, 26) << none << QDate(2026, 12, 25) << 29 << "290.00";
    QTest::newRow("25: out the day of check-in")
        << 25 << QDate(2026, 12, 3) << none << QDate(2026, 12, 3) << 0 << "0.00";
    // The 25th is place 30 of December's period and the 26th is place 1 of January's, which gives
    // 30 − 30 + 1 = 1.
    QTest::newRow("25: in on the settlement date, out the next day")
        << 25 << QDate(2026, 12, 25) << none << QDate(2026, 12, 26) << 1 << "10.00";
    QTest::newRow("25: in earlier, out on the settlement date: whole")
        << 25 << QDate(2026, 10, 3) << none << QDate(2026, 12, 25) << 30 << "300";
    QTest::newRow("25: free rent ends inside the period")
        << 25 << QDate(2026, 11, 20) << QDate(2026, 12, 5) << QDate(2026, 12, 10) << 5 << "50.00";
    QTest::newRow("25: free rent ends on the check-out day")
        << 25 << QDate(2026, 11, 20) << QDate(2026, 12, 10) << QDate(2026, 12, 10) << 0 << "0.00";
    QTest::newRow("25: free rent runs past the check-out")
        << 25 << QDate(2026, 11, 20) << QDate(2026, 12, 20) << QDate(2026, 12, 10) << 0 << "0.00";
    // A free rent ending after the check-out gives 0, never a negative count.
    QTest::newRow("25: free rent ends in a later period")
        << 25 << QDate(2026, 11, 20) << QDate(2027, 1, 5) << QDate(2026, 12, 10) << 0 << "0.00";
    QTest::newRow("25: free rent ended before the check-in")
        << 25 << QDate(2026, 12, 3) << QDate(2026, 11, 1) << QDate(2026, 12, 10) << 7 << "70.00";
    QTest::newRow("25: free rent ended in an earlier period")
        << 25 << QDate(2026, 10, 3) << QDate(2026, 11, 5) << QDate(2026, 12, 10) << 15 << "150.00";
    // Both dates are place 6 of November's period, so no day is charged.
    QTest::newRow("25: a 31st to the 1st is no day")
        << 25 << QDate(2026, 10, 31) << none << QDate(2026, 11, 1) << 0 << "0.00";
    QTest::newRow("20: out on the 5th") << 20 << QDate(2026, 9, 1) << none << QDate(2026, 12, 5) << 15 << "150.00";
    QTest::newRow("1: out on the 16th") << 1 << QDate(2026, 9, 1) << none << QDate(2026, 12, 16) << 15 << "150.00";
    QTest::newRow("1: out on the 1st: whole") << 1 << QDate(2026, 9, 1) << none << QDate(2026, 12, 1) << 30 << "300";
    QTest::newRow("1: out on the 31st") << 1 << QDate(2026, 9, 1) << none << QDate(2026, 12, 31) << 30 << "300";
    QTest::newRow("28: out on Feb 28 2026: whole")
        << 28 << QDate(2026, 1, 10) << none << QDate(2026, 2, 28) << 30 << "300";
    QTest::newRow("28: out on Mar 1 2026") << 28 << QDate(2026, 1, 10) << none << QDate(2026, 3, 1) << 3 << "30.00";
    QTest::newRow("28: in Mar 1, out Mar 5") << 28 << QDate(2026, 3, 1) << none << QDate(2026, 3, 5) << 4 << "40.00";
    // The 29th of February 2028 is past the settlement date for s = 28, so it is place 1 of
    // March's period.
    QTest::newRow("28: out on Feb 29 2028") << 28 << QDate(2028, 1, 10) << none << QDate(2028, 2, 29) << 1 << "10.00";
    QTest::newRow("28: in Feb 29 2028, out Mar 28")
        << 28 << QDate(2028, 2, 29) << none << QDate(2028, 3, 28) << 29 << "290.00";
    QTest::newRow("31: out on the 1st after February")
        << 31 << QDate(2026, 1, 10) << none << QDate(2026, 3, 1) << 1 << "10.00";
    QTest::newRow("31: out on Apr 30: whole") << 31 << QDate(2026, 1, 10) << none << QDate(2026, 4, 30) << 30 << "300";
    QTest::newRow("31: out on the 30th of a long month")
        << 31 << QDate(2026, 1, 10) << none << QDate(2026, 12, 30) << 30 << "300";
    // With s = 31 February 2028 closes on the 29th (place 30); from the 3rd, which is place 3,
    // that is 27 days.
    QTest::newRow("31: in and out within February 2028")
        << 31 << QDate(2028, 2, 3) << none << QDate(2028, 2, 29) << 27 << "270.00";
    QTest::newRow("0: out on the 1st") << 0 << QDate(2026, 9, 1) << none << QDate(2026, 12, 1) << 1 << "10.00";
    QTest::newRow("0: out on the 16th") << 0 << QDate(2026, 9, 1) << none << QDate(2026, 12, 16) << 16 << "160.00";
    QTest::newRow("0: out on the 31st counts 30")
        << 0 << QDate(2026, 9, 1) << none << QDate(2026, 12, 31) << 30 << "300";
    // With s = 0 the 28th of February is place 28, so a check-out there charges 28 days even
    // though it is the month's last day.
    QTest::newRow("0: out on Feb 28 2026") << 0 << QDate(2026, 1, 1) << none << QDate(2026, 2, 28) << 28 << "280.00";
    QTest::newRow("0: in and out within a month")
        << 0 << QDate(2026, 12, 5) << none << QDate(2026, 12, 16) << 11 << "110.00";
    QTest::newRow("0: free rent to the 10th")
        << 0 << QDate(2026, 11, 5) << QDate(2026, 12, 10) << QDate(2026, 12, 16) << 6 << "60.00";
}

void RentPeriodsTest::checkOut()
{
    QFETCH(int, settlementDay);
    QFETCH(QDate, checkIn);
    QFETCH(QDate, freeRentEnd);
    QFETCH(QDate, checkOut);
    QFETCH(int, days);
    QFETCH(QString, rent);
    const int counted = checkOutRentDays(chargeableStart(checkIn, freeRentEnd), checkOut, settlementDay);
    QCOMPARE(counted, days);
    QCOMPARE(rentFor(counted), rent);
}

// Random stays of up to a year: the sheets of every month the stay is on and its check-out charge
// the chargeable days counted by hand, and the rent of each piece, rounded to cents, adds up to the
// monthly rent × days / 30 within half a cent a piece.
void RentPeriodsTest::sheetsAndCheckOutChargeTheChargeableDays()
{
    // A fixed seed makes every run draw the same stays, so a failure reported with its stayText
    // can be repeated.
    QRandomGenerator random(20261225);
    for (int stay = 0; stay < 4000; ++stay) {
        // bounded(32) gives 0 to 31, so the last-day rule for s = 0 and every clamped day are
        // drawn.
        const int s = int(random.bounded(32));
        const HandCount hand{s};
        // Check-in days range over the 731 days from the start date, which crosses both year ends
        // and February 2028's 29th.
        QDate checkIn = QDate(2026, 1, 1).addDays(random.bounded(2 * 365 + 1));
        // A quarter of the stays begin on a settlement date, where the periods turn.
        if (random.bounded(4) == 0)
            checkIn = hand.settlementDateOf(checkIn.year(), checkIn.month());
        // The check-out lies 0 to 365 days after the check-in, so a same-day check-out can occur.
        // Moving it to its period's closing settlement date never puts it before the check-in.
        QDate checkOut = checkIn.addDays(random.bounded(366));
        if (random.bounded(4) == 0)
            checkOut = hand.closingSettlement(checkOut);
        QDate freeRentEnd;
        // Free rent is absent, ends 0 to 59 days before the check-in, ends anywhere from the
        // check-in to the check-out, or ends 1 to 60 days after the check-out.
        switch (random.bounded(4)) {
        case 0: break; // none
        case 1: freeRentEnd = checkIn.addDays(-random.bounded(60)); break;
        case 2: freeRentEnd = checkIn.addDays(random.bounded(checkIn.daysTo(checkOut) + 1)); break;
        default: freeRentEnd = checkOut.addDays(1 + random.bounded(60)); break;
        }
        // Whole cents, or tenths of a cent as a rent can be typed.
        const qint64 rentMillis = random.bounded(1, 500000) * (random.bounded(3) == 0 ? 1 : 10);
        // The fraction is padded to three digits, so 70 thousandths is written "0.070".
        const QString rentText = QString::number(rentMillis / 1000) + u'.' +
                                 QStringLiteral("%1").arg(rentMillis % 1000, 3, 10, QLatin1Char('0'));

        const QString stayText = QStringLiteral("settlement day %1, in %2, free until %3, out %4, rent %5")
                                     .arg(QString::number(s), checkIn.toString(Qt::ISODate),
                                          freeRentEnd.toString(Qt::ISODate), checkOut.toString(Qt::ISODate), rentText);
        const QDate start = chargeableStart(checkIn, freeRentEnd);
        int days = 0;
        int pieces = 0;
        qint64 cents = 0;
        // Each sheet or check-out piece must lie between 0 and one period. Its days and rounded
        // cents are added to the stay's totals, and a cent amount that cannot be read counts as 0.
        const auto charge = [&](int pieceDays, const QString& what) {
            QVERIFY2(pieceDays >= 0 && pieceDays <= kDaysInPeriod, qPrintable(what + u' ' + stayText));
            days += pieceDays;
            ++pieces;
            const std::optional<QString> rent = Settlement::rentForDays(pieceDays, rentText);
            QVERIFY2(rent, qPrintable(stayText));
            cents += Settlement::cents(*rent).value_or(0);
        };
        // The loop starts one month before the check-in's month and ends one after the
        // check-out's, so the sheets just outside the stay are checked to be off it too.
        for (int month = monthNumber(checkIn) - 1; month <= monthNumber(checkOut) + 1; ++month) {
            const QDate first = firstDayOf(month);
            const QDate closes = hand.settlementDateOf(first.year(), first.month());
            const QString what = QStringLiteral("sheet of ") + first.toString(QStringLiteral("yyyy-MM"));
            // A sheet shows the stay when the check-in is on or before the month's settlement date
            // and the check-out is after it.
            const bool shown = checkIn <= closes && checkOut > closes;
            QVERIFY2(RentPeriods::onSheet(checkIn, checkOut, month, s) == shown, qPrintable(what + u' ' + stayText));
            if (!shown)
                continue;
            // With s = 0 a check-in on the closing day still counts as having lived in the period;
            // otherwise the check-in has to come before it.
            const bool lived = s == 0 ? checkIn <= closes : checkIn < closes;
            QVERIFY2(livedInPeriod(checkIn, month, s) == lived, qPrintable(what + u' ' + stayText));
            charge(sheetRentDays(start, month, s), what);
            // A failed QVERIFY2 inside charge only returns from the lambda, so the test stops here
            // instead of checking more pieces.
            if (QTest::currentTestFailed())
                return;
        }
        charge(checkOutRentDays(start, checkOut, s), QStringLiteral("check-out"));
        if (QTest::currentTestFailed())
            return;

        // Rent counts from the later of the check-in and the end of free rent.
        const QDate handStart = freeRentEnd.isValid() && freeRentEnd > checkIn ? freeRentEnd : checkIn;
        const int expected = hand.chargeableDays(handStart, checkOut);
        QVERIFY2(days == expected, qPrintable(QStringLiteral("%1 days charged, %2 chargeable: ")
                                                  .arg(QString::number(days), QString::number(expected)) +
                                              stayText));
        // 30 × 10 × cents against the exact rentMillis × days, half a cent (150 here) a piece.
        const qint64 off = qAbs(300 * cents - rentMillis * expected);
        QVERIFY2(
            off <= 150 * pieces,
            qPrintable(QStringLiteral("%1 cents for %2 days: ").arg(QString::number(cents), QString::number(expected)) +
                       stayText));
    }
}

// The slots need no application object or event loop, so the test runs without one.
QTEST_APPLESS_MAIN(RentPeriodsTest)
#include "tst_rentperiods.moc"
