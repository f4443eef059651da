#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The settlement of a check-out: the rent due for the days of the period it falls in, the deposit paid back and the
// total. Amounts are read from their decimal texts and computed exactly (no binary fractions), rounded half away from
// zero to cents and written "0.00".
namespace Settlement {

// The settlement day as configured: a whole number from 0 to 31 (blanks around it allowed). Day
// 0 settles at the turn of the month: the days due are the day of the month.
std::optional<int> settlementDay(const QString& text);

// True when the text is an amount the settlement can compute with: a decimal number (sign,
// point and exponent allowed, as checkNumeric takes it) below 10^15; an empty text counts 0.
bool isAmount(const QString& text);

// The amount in cents, rounded half away from zero. Empty when the text is no amount.
std::optional<qint64> cents(const QString& text);
// A stored amount in cents, as cents(text) reads the number's shortest decimal text; quick for
// the amounts that hold whole cents, which most do.
qint64 centsOfStored(double value);
// Cents as "1234.50", "-0.30".
QString centsText(qint64 cents);
// The rent for that many days of a 30-day period in cents, rounded half away from zero, from a
// monthly rent in whole cents; a whole period is the rent itself.
qint64 rentCentsForDays(int days, qint64 monthlyRentCents);

// The rent due for that many days of a 30-day period (RentPeriods counts them): for a whole
// period the monthly rent text as it stands, otherwise the monthly rent times days / 30, "0.00".
// Empty when the rent is no amount.
std::optional<QString> rentForDays(int days, const QString& monthlyRent);

// The deposit paid back, stored as a negative amount: minus the deposit, "0.00". Empty when
// the deposit is no amount.
std::optional<QString> depositBack(const QString& deposit);

// The sum of the amounts, each empty text counting 0, "0.00". Empty when one is no amount.
std::optional<QString> total(const QStringList& amounts);

} // namespace Settlement
