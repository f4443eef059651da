#pragma once

#include <QString>
#include <QVariant>

// How the windows show an amount of money: two decimals, a minus sign where it is below zero,
// no thousands separator and no currency sign ("1500.00", "-500.00"), so that the text shown is
// also one a user can type. A number stored as text is shown the same way; a text that is no
// number is shown as it stands, and a null value as nothing.
QString moneyText(const QVariant& value);
QString moneyText(double amount);
