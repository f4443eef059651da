/*
 * Formats amounts as fixed two-decimal text; values held as text are first parsed as numbers.
 */
#include "controls/MoneyText.h"

#include "data/engine/ValueConversion.h"

#include <cmath>

QString moneyText(double amount)
{
    if (!std::isfinite(amount))
        return ValueConversion::numberText(amount);
    const QString text = QString::number(amount, 'f', 2);
    // A small negative amount rounds to zero, which has no sign.
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

QString moneyText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    // Numeric types are formatted directly, so the int 1500 gives "1500.00".
    case QMetaType::ULongLong: return moneyText(value.toDouble());
    default: break;
    }
    const QString text = ValueConversion::toText(value);
    bool number = false;
    const double amount = text.trimmed().toDouble(&number);
    // Text that parses as a number, such as " -500 ", becomes "-500.00"; any other text is
    // returned untrimmed, as it came.
    return number ? moneyText(amount) : text;
}
