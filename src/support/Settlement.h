#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The settlement of a check-out: the rent due for the part of the month since the settlement
// day, the deposit paid back and the total. Amounts are read from their decimal texts and
// computed exactly (no binary fractions), rounded half away from zero to cents and written
// "0.00".
namespace Settlement {

// The settlement day as configured: a whole number from 0 to 31 (blanks around it allowed). Day
// 0 settles at the turn of the month: the days due are the day of the month.
std::optional<int> settlementDay(const QString& text);

// Days of rent due at a check-out on day `checkOutDay` of its month, every month counting 30
// days: from the settlement day of this month when the check-out comes after it, of the month
// before when it comes before it, a whole month when it falls on it.
int rentDays(int checkOutDay, int settlementDay);

// True when the text is an amount the settlement can compute with: a decimal number (sign,
// point and exponent allowed, as checkNumeric takes it) below 10^15; an empty text counts 0.
bool isAmount(const QString& text);

// The amount in cents, rounded half away from zero. Empty when the text is no amount.
std::optional<qint64> cents(const QString& text);

// The rent due: on the settlement day the monthly rent text as it stands (a whole month),
// otherwise the monthly rent times rentDays / 30, "0.00". Empty when the rent is no amount.
std::optional<QString> proratedRent(int checkOutDay, int settlementDay, const QString& monthlyRent);

// The deposit paid back, stored as a negative amount: minus the deposit, "0.00". Empty when
// the deposit is no amount.
std::optional<QString> depositBack(const QString& deposit);

// The sum of the amounts, each empty text counting 0, "0.00". Empty when one is no amount.
std::optional<QString> total(const QStringList& amounts);

} // namespace Settlement
