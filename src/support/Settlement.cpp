#include "support/Settlement.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace Settlement {

namespace {

__extension__ typedef __int128 Wide;

// Decimals kept of a typed amount. Further digits are cut off towards zero, which never moves
// a value across the half of a cent: rounding to cents comes out the same.
constexpr int kMaxScale = 18;
// Whole digits an amount may have: sums of a few such amounts at the finest scale still fit.
constexpr int kMaxWholeDigits = 15;
constexpr int kDaysInMonth = 30;

// An exact decimal: units / 10^scale.
struct Exact {
    Wide units = 0;
    int scale = 0;
};

Wide powerOfTen(int exponent)
{
    Wide value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

std::optional<Exact> parseExact(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Exact{};
    static const QRegularExpression number(QStringLiteral(R"(^([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?$)"));
    const QRegularExpressionMatch match = number.match(t);
    if (!match.hasMatch())
        return std::nullopt;
    const QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    QString digits = whole + fraction;
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.count(QLatin1Char('0')) == digits.size())
        return Exact{};

    // value = digits × 10^-scale
    qint64 scale = fraction.size();
    if (!match.captured(4).isEmpty()) {
        bool ok = false;
        const qint64 exponent = match.captured(4).toLongLong(&ok);
        if (!ok || exponent > 100)
            return std::nullopt; // far too large to be money
        if (exponent < -100)
            return Exact{}; // far below a cent
        scale -= exponent;
    }
    if (scale < 0) {
        digits += QString(int(-scale), QLatin1Char('0'));
        scale = 0;
    }
    if (scale > kMaxScale) {
        digits.chop(int(std::min<qint64>(scale - kMaxScale, digits.size())));
        scale = kMaxScale;
    }
    if (digits.size() - scale > kMaxWholeDigits)
        return std::nullopt;
    Exact value;
    value.scale = int(scale);
    for (const QChar c : std::as_const(digits))
        value.units = value.units * 10 + (c.unicode() - '0');
    if (match.captured(1) == QLatin1String("-"))
        value.units = -value.units;
    return value;
}

// numerator / denominator (denominator > 0), rounded half away from zero.
Wide divideRounded(Wide numerator, Wide denominator)
{
    const bool negative = numerator < 0;
    const Wide magnitude = negative ? -numerator : numerator;
    Wide quotient = magnitude / denominator;
    if ((magnitude % denominator) * 2 >= denominator)
        ++quotient;
    return negative ? -quotient : quotient;
}

// The exact value rounded to cents.
Wide toCents(const Exact& value)
{
    if (value.scale <= 2)
        return value.units * powerOfTen(2 - value.scale);
    return divideRounded(value.units, powerOfTen(value.scale - 2));
}

QString formatCents(Wide cents)
{
    const bool negative = cents < 0;
    Wide magnitude = negative ? -cents : cents;
    const int fraction = int(magnitude % 100);
    magnitude /= 100;
    QString whole;
    do {
        whole.prepend(QLatin1Char(char('0' + int(magnitude % 10))));
        magnitude /= 10;
    } while (magnitude > 0);
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') +
           QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<int> settlementDay(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral(R"(^\d{1,2}$)"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    const int day = t.toInt();
    if (day > 31)
        return std::nullopt;
    return day;
}

bool isAmount(const QString& text)
{
    return parseExact(text).has_value();
}

std::optional<qint64> cents(const QString& text)
{
    const std::optional<Exact> value = parseExact(text);
    if (!value)
        return std::nullopt;
    return qint64(toCents(*value));
}

qint64 centsOfStored(double value)
{
    const double hundredfold = value * 100.0;
    const double nearest = std::round(hundredfold);
    // An amount of whole cents comes back within a hair of a whole number; anything else is
    // rounded from its decimal text, as a typed amount is.
    if (std::fabs(hundredfold - nearest) < 1e-6 && std::fabs(nearest) < 1e15)
        return qint64(nearest);
    return cents(QString::number(value, 'g', 15)).value_or(0);
}

QString centsText(qint64 cents)
{
    const quint64 magnitude = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + u'.' +
           QStringLiteral("%1").arg(int(magnitude % 100), 2, 10, QLatin1Char('0'));
}

qint64 rentCentsForDays(int days, qint64 monthlyRentCents)
{
    if (days == kDaysInMonth)
        return monthlyRentCents;
    return qint64(divideRounded(Wide(monthlyRentCents) * days, kDaysInMonth));
}

std::optional<QString> rentForDays(int days, const QString& monthlyRent)
{
    const std::optional<Exact> rent = parseExact(monthlyRent);
    if (!rent)
        return std::nullopt;
    if (days == kDaysInMonth)
        return monthlyRent;
    // rent × days / 30 in cents: units × days × 100 / (30 × 10^scale), the powers of ten
    // cancelled first so that the product stays small.
    const Wide cents = rent->scale >= 2 ? divideRounded(rent->units * days, kDaysInMonth * powerOfTen(rent->scale - 2))
                                        : divideRounded(rent->units * days * powerOfTen(2 - rent->scale), kDaysInMonth);
    return formatCents(cents);
}

std::optional<QString> depositBack(const QString& deposit)
{
    const std::optional<Exact> value = parseExact(deposit);
    if (!value)
        return std::nullopt;
    return formatCents(-toCents(*value));
}

std::optional<QString> total(const QStringList& amounts)
{
    QList<Exact> values;
    int scale = 0;
    for (const QString& text : amounts) {
        const std::optional<Exact> value = parseExact(text);
        if (!value)
            return std::nullopt;
        values << *value;
        scale = std::max(scale, value->scale);
    }
    Exact sum{0, scale};
    for (const Exact& value : std::as_const(values))
        sum.units += value.units * powerOfTen(scale - value.scale);
    return formatCents(toCents(sum));
}

} // namespace Settlement
