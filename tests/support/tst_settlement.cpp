// The settlement of a check-out computed directly: the rent due for a number of days of a 30-day
// period (tst_rentperiods counts the days), the deposit paid back and the total, exact in decimal
// and rounded half away from zero to cents, including amounts where binary fractions round the
// wrong way.

#include "support/Settlement.h"

#include <QtTest>

// Tests Settlement's static functions with data-driven Qt Test rows. Each _data method declares
// columns and rows, and the slot of the same name fetches one row and compares the function's
// result with the expected text. A refused input is folded into a sentinel through value_or on the
// returned optional: -1 for settlementDay and "-" for the money functions. Amounts are compared as
// text, so the rows pin down the two-decimal format, rounding half away from zero, and decimal
// rather than binary arithmetic. depositBack also checks Settlement::cents against the printed
// refund.
class SettlementTest : public QObject {
    Q_OBJECT

private slots:
    void settlementDay_data();
    void settlementDay();
    void rentForDays_data();
    void rentForDays();
    void depositBack_data();
    void depositBack();
    void total_data();
    void total();
};

void SettlementTest::settlementDay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("day"); // -1: refused
    QTest::newRow("first") << "1" << 1;
    QTest::newRow("last") << "31" << 31;
    QTest::newRow("blanks around") << " 20 " << 20;
    QTest::newRow("leading zero") << "05" << 5;
    // Zero is a day of its own, distinct from the -1 refusal. The "-0" row below is refused, so
    // the sign in the text matters and not only the parsed value.
    QTest::newRow("zero: the turn of the month") << "0" << 0;
    QTest::newRow("zero written twice") << "00" << 0;
    QTest::newRow("thirty-two") << "32" << -1;
    // Empty text stands for a missing key and is refused, not read as zero.
    QTest::newRow("empty, key missing") << "" << -1;
    QTest::newRow("fraction") << "15.5" << -1;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("negative zero") << "-0" << -1;
    QTest::newRow("words") << "二十" << -1;
}

void SettlementTest::settlementDay()
{
    QFETCH(QString, text);
    QFETCH(int, day);
    // Because of value_or(-1), a refused text and day 0 remain distinguishable in the comparison.
    QCOMPARE(Settlement::settlementDay(text).value_or(-1), day);
}

void SettlementTest::rentForDays_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("rent");
    QTest::addColumn<QString>("due"); // "-": the rent is no amount
    // Due rent is rent × days / 30 with two decimals: 300 × 15 / 30 = 150.00, and 300 × 29 / 30 =
    // 290.00.
    QTest::newRow("15 days") << 15 << "300"
                             << "150.00";
    // For 30 days the rent text comes back as typed, with no formatting and empty staying empty.
    // Text that is no amount is still refused, as the rows in words show.
    QTest::newRow("a whole period: the rent text as it stands") << 30 << "300"
                                                                << "300";
    QTest::newRow("a whole period keeps decimals as typed") << 30 << "299.5"
                                                            << "299.5";
    QTest::newRow("a whole period, no rent recorded") << 30 << ""
                                                      << "";
    QTest::newRow("29 days") << 29 << "300"
                             << "290.00";
    QTest::newRow("no days") << 0 << "300"
                             << "0.00";
    QTest::newRow("1 day") << 1 << "300"
                           << "10.00";
    // 100 × 10 / 30 = 33.333… gives 33.33. With 20 days, 66.666… rounds up to 66.67.
    QTest::newRow("a third of the period") << 10 << "100"
                                           << "33.33";
    QTest::newRow("two thirds round up") << 20 << "100"
                                         << "66.67";
    // 30.15 / 30 is exactly 1.005 in decimal, and a double would hold slightly less and round
    // down. The expected 1.01 therefore requires decimal arithmetic, as does 80.25 / 30 = 2.675 →
    // 2.68.
    QTest::newRow("1.005 rounds up (binary 1.00499…)") << 1 << "30.15"
                                                       << "1.01";
    QTest::newRow("2.675 rounds up (binary 2.67499…)") << 1 << "80.25"
                                                       << "2.68";
    // 0.25 × 15 / 30 = 0.125. Rounding to even would give 0.12, while rounding half away from zero
    // gives 0.13, and -0.13 for the negative rent.
    QTest::newRow("0.125 rounds away from zero, not to even") << 15 << "0.25"
                                                              << "0.13";
    QTest::newRow("negative rent rounds away from zero") << 15 << "-0.25"
                                                         << "-0.13";
    QTest::newRow("rent with an exponent") << 15 << "3e2"
                                           << "150.00";
    // Half of this rent is 150.00249…, which is below half a cent and so gives 150.00; long
    // decimal texts are accepted.
    QTest::newRow("rent with many decimals") << 15 << "300.0049999999999999999"
                                             << "150.00";
    // Short of a whole period, empty rent counts as 0, unlike the 30-day row that returns the
    // empty text.
    QTest::newRow("no rent recorded counts 0") << 15 << ""
                                               << "0.00";
    QTest::newRow("words are no rent") << 15 << "三百"
                                       << "-";
    QTest::newRow("words are no rent for a whole period either") << 30 << "三百"
                                                                 << "-";
    // A comma separator makes the text no amount, and 1e20 is refused as out of range rather than
    // formatted.
    QTest::newRow("thousands separator is no rent") << 15 << "1,200"
                                                    << "-";
    QTest::newRow("beyond any money") << 15 << "1e20"
                                      << "-";
}

void SettlementTest::rentForDays()
{
    QFETCH(int, days);
    QFETCH(QString, rent);
    QFETCH(QString, due);
    QCOMPARE(Settlement::rentForDays(days, rent).value_or(QStringLiteral("-")), due);
}

void SettlementTest::depositBack_data()
{
    QTest::addColumn<QString>("deposit");
    QTest::addColumn<QString>("back");
    // Deposit back is the deposit negated and rounded to cents: 2.675 becomes -2.68, half away
    // from zero.
    QTest::newRow("whole") << "500"
                           << "-500.00";
    QTest::newRow("decimals rounded") << "2.675"
                                      << "-2.68";
    QTest::newRow("none recorded") << ""
                                   << "0.00";
    // Zero, and amounts under half a cent, print as 0.00 with no minus sign. A deposit recorded
    // negative comes back positive.
    QTest::newRow("zero has no sign") << "0"
                                      << "0.00";
    QTest::newRow("under half a cent has no sign") << "0.004"
                                                   << "0.00";
    QTest::newRow("refunded deposit recorded negative") << "-50"
                                                        << "50.00";
    QTest::newRow("words") << "五百"
                           << "-";
}

void SettlementTest::depositBack()
{
    QFETCH(QString, deposit);
    QFETCH(QString, back);
    QCOMPARE(Settlement::depositBack(deposit).value_or(QStringLiteral("-")), back);
    // The same amount in cents, as the printed papers read it.
    const std::optional<qint64> cents = Settlement::cents(deposit);
    // Cents must exist exactly when depositBack gave an amount.
    QCOMPARE(cents.has_value(), back != QLatin1String("-"));
    if (cents)
        QCOMPARE(-*cents, qRound64(back.toDouble() * 100));
}

void SettlementTest::total_data()
{
    // fields1, fields4, fields2, fields3, yj, zj
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("sum");
    // The six amounts are summed exactly and rounded once at the end: -500 + 150.00 = -350.00.
    QTest::newRow("deposit 500 against rent 150") << QStringList{"", "", "", "", "-500", "150.00"} << "-350.00";
    QTest::newRow("every amount") << QStringList{"12.5", "3", "20", "7.25", "-300", "150"} << "-107.25";
    QTest::newRow("all empty") << QStringList{"", "", "", "", "", ""} << "0.00";
    // In binary 0.1 + 0.2 exceeds 0.3 slightly, but the decimal sum is exactly 0.30.
    QTest::newRow("0.1 + 0.2 is 0.30") << QStringList{"0.1", "0.2", "", "", "", ""} << "0.30";
    QTest::newRow("1.005 rounds up") << QStringList{"1.005", "", "", "", "", ""} << "1.01";
    // 1.5 + 1.175 = 2.675 exactly, which rounds up to 2.68 only because the sum is decimal.
    QTest::newRow("2.675 rounds up") << QStringList{"1.5", "1.175", "", "", "", ""} << "2.68";
    QTest::newRow("half a cent below zero rounds away") << QStringList{"", "", "", "", "-0.125", ""} << "-0.13";
    // 0.333 + 0.333 + 0.334 - 1 is exactly zero, leaving no stray cent and no -0.00.
    QTest::newRow("thirds cancel exactly") << QStringList{"0.333", "0.333", "0.334", "", "-1", ""} << "0.00";
    // A single field that is no amount refuses the whole total, even when the other fields are
    // valid.
    QTest::newRow("a charge in words") << QStringList{"", "x", "", "", "-500", "150"} << "-";
}

void SettlementTest::total()
{
    QFETCH(QStringList, amounts);
    QFETCH(QString, sum);
    QCOMPARE(Settlement::total(amounts).value_or(QStringLiteral("-")), sum);
}

QTEST_MAIN(SettlementTest)
#include "tst_settlement.moc"
