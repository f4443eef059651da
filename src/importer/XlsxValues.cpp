/*
 * Free functions that turn a workbook's raw cell texts into what a spreadsheet shows: column
 * letters into numbers, numbers into short text, serials into dates, number formats into
 * date-or-not, and _xHHHH_ escapes into characters.
 */
#include "importer/XlsxValues.h"

#include <QDate>
#include <QTime>
#include <charconv>
#include <cmath>

namespace XlsxValues {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9'   ? u - u'0'
           : u >= u'A' && u <= u'F' ? u - u'A' + 10
           : u >= u'a' && u <= u'f' ? u - u'a' + 10
                                    : -1;
}

} // namespace

int columnOf(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
        // Letters of either case accumulate in base 26 from 1: "AB12" gives 1, then 1 × 26 + 2 =
        // 28; the check after each letter returns -1 before a long run can overflow.
        const int letter = c >= u'A' && c <= u'Z' ? c - u'A' + 1 : c >= u'a' && c <= u'z' ? c - u'a' + 1 : 0;
        if (letter == 0)
            break;
        column = column * 26 + letter;
        if (column > kMaxColumns)
            return -1;
    }
    if (reference.isEmpty())
        return 0;
    // No letters ("12") or no digits ("AB") is no reference; the row number's value is never used.
    if (i == 0 || i == reference.size())
        return -1;
    for (qsizetype j = i; j < reference.size(); ++j) {
        if (reference[j] < u'0' || reference[j] > u'9')
            return -1;
    }
    return column;
}

QString numberText(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // also -0
    const double size = std::abs(value);
    // std::to_chars without a precision writes the shortest form that reads back; the fixed form
    // keeps 13912345678 as its digits, while 1e20 becomes "1e+20".
    const auto form = size >= 1e-6 && size < 1e15 ? std::chars_format::fixed : std::chars_format::scientific;
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, form);
    return QString::fromLatin1(digits, result.ptr - digits);
}

std::optional<QString> serialDateText(double serial, bool date1904)
{
    // 2958466 is 10000-01-01 counted from 1899-12-30; larger serials are no day.
    if (!(serial >= 0 && serial < 2958466))
        return std::nullopt;
    // Rounded to the whole second: 0.5 is 43200 seconds, 12:00:00; a fraction that rounds up to
    // 86400 moves to the next day at midnight.
    const qint64 seconds = std::llround(serial * 86400.0);
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const QDate day = epoch.addDays(seconds / 86400);
    // The range above is measured from the 1900 epoch, so a 1904 serial near its top can land past
    // 9999 and is refused here.
    if (!day.isValid() || day.year() > 9999)
        return std::nullopt;
    const int time = int(seconds % 86400);
    if (time == 0)
        return day.toString(QStringLiteral("yyyy-MM-dd"));
    return day.toString(QStringLiteral("yyyy-MM-dd ")) + QTime(0, 0).addSecs(time).toString(QStringLiteral("HH:mm:ss"));
}

bool isDateFormat(int builtInId)
{
    // 14-22 and 45-47 everywhere; 27-36 and 50-58 are the dates and times of the Chinese,
    // Japanese and Korean editions, which write these numbers without the format's code.
    return (builtInId >= 14 && builtInId <= 22) || (builtInId >= 27 && builtInId <= 36) ||
           (builtInId >= 45 && builtInId <= 47) || (builtInId >= 50 && builtInId <= 58);
}

bool isDateFormat(QStringView code)
{
    // Quotes and brackets switch the scan off: "[Red]0" is no date though it holds a d, nor is
    // "\"d\"0", while "yyyy/m/d" is one at its first y and "[h]:mm" by its m.
    bool quoted = false;
    int bracketed = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            quoted = c != u'"';
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'[') {
            ++bracketed;
        } else if (c == u']') {
            bracketed = std::max(0, bracketed - 1);
        } else if (bracketed > 0) {
            continue;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // an escaped character, a space as wide as one, a fill character
        } else {
            switch (c.toLower().unicode()) {
            case u'y':
            case u'm':
            case u'd':
            case u'h':
            case u's': return true;
            default: break;
            }
        }
    }
    return false;
}

QString unescaped(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only an underscore, x, four hex digits and an underscore form an escape: "a_x000D_b"
        // gives a, a carriage return and b, while "_xZZZZ_" is kept letter by letter.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            ushort unit = 0;
            bool hex = true;
            for (qsizetype j = i + 2; j < i + 6 && hex; ++j) {
                const int digit = hexDigit(text[j]);
                hex = digit >= 0;
                unit = ushort(unit * 16 + std::max(digit, 0));
            }
            if (hex) {
                plain += QChar(unit);
                i += 6;
                continue;
            }
        }
        plain += text[i];
    }
    return plain;
}

} // namespace XlsxValues
