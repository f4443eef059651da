/*
 * Turns the text of spreadsheet cells into amounts, dates and matchable captions. Amounts lose a
 * leading currency sign and are checked for well-formed thousands grouping before parseNumeric
 * reads them. Dates go first through a hand-written scanner for the common year-first forms, and
 * only what it rejects goes to ValueConversion::parseDateTime.
 */
#include "importer/ListValues.h"

#include "data/DataChecks.h"
#include "data/engine/ValueConversion.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace ListValues {

std::optional<double> amount(const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(u'¥') || t.startsWith(u'￥'))
        t = t.mid(1).trimmed();
    if (t.contains(u',')) {
        // Commas are accepted only in groups of three after one to three leading digits, so
        // "1,200.50" passes while "12,00" or "1,2,3" is refused rather than read as 1200 or 123.
        static const QRegularExpression grouped(QStringLiteral(R"(^[+-]?\d{1,3}(,\d{3})+(\.\d*)?$)"));
        if (!grouped.match(t).hasMatch())
            return std::nullopt;
        t.remove(u',');
    }
    double value = 0;
    // A non-finite result is refused like text that is not a number.
    if (!parseNumeric(t, &value) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

// Reads a run of ASCII digits at `at` (at most `most` of them); -1 when there is none.
int digits(QStringView text, qsizetype& at, int most)
{
    int value = 0;
    int count = 0;
    // The count limit splits runs of digits, so "20240305" read with most 4 gives 2024 and leaves
    // `at` on the month.
    while (at < text.size() && count < most && text[at] >= u'0' && text[at] <= u'9') {
        value = value * 10 + (text[at].unicode() - '0');
        ++at;
        ++count;
    }
    return count ? value : -1;
}

// The common forms, read without the cost of trying one format after another: the year, a
// separator, the month, the same separator (or 月), the day (and 日), then an optional time.
QDateTime quickDate(QStringView t)
{
    qsizetype at = 0;
    int year = -1;
    int month = -1;
    int day = -1;
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    // Eight digits not followed by a ninth are the compact form; "20240305 8:30" gives 2024, 3, 5
    // with `at` on the blank, while a ninth digit sends the text to the separated branch, where it
    // fails.
    if (t.size() >= 8 && std::all_of(t.begin(), t.begin() + 8, isDigit) && (t.size() == 8 || !isDigit(t[8]))) {
        // 20240305
        year = digits(t, at, 4);
        month = digits(t, at, 2);
        day = digits(t, at, 2);
        if (at != 8)
            return {};
    } else {
        year = digits(t, at, 4);
        // The year must be exactly four digits with something after it, otherwise the text is left
        // to the general parser.
        if (year < 0 || at != 4 || at >= t.size())
            return {};
        const QChar separator = t[at++];
        if (separator != u'-' && separator != u'/' && separator != u'.' && separator != u'年')
            return {};
        month = digits(t, at, 2);
        if (month < 0 || at >= t.size())
            return {};
        const QChar second = t[at++];
        // The second separator must repeat the first, except that 年 must be followed by 月, so
        // "2024-3/5" fails and "2024年3月5日" passes.
        if (second != (separator == u'年' ? QChar(u'月') : separator))
            return {};
        day = digits(t, at, 2);
        if (day < 0)
            return {};
        if (separator == u'年' && at < t.size() && t[at] == u'日')
            ++at;
    }
    // An impossible day such as 2023-02-29 makes this return invalid, and date() then hands the
    // text to the general parser.
    const QDate date(year, month, day);
    if (!date.isValid())
        return {};
    if (at == t.size())
        return ValueConversion::naive(date);
    if (t[at] != u' ' && t[at] != u'T')
        return {};
    // Runs of blanks or T are skipped, so "2024-03-05T08:30" and "2024-03-05  8:30" both reach the
    // hour.
    while (at < t.size() && (t[at] == u' ' || t[at] == u'T'))
        ++at;
    const int hour = digits(t, at, 2);
    if (hour < 0 || at >= t.size() || t[at++] != u':')
        return {};
    const int minute = digits(t, at, 2);
    int second = 0;
    if (minute < 0)
        return {};
    // Seconds are optional, but nothing may follow them; "8:30:15" gives 08:30:15, while "8:30 am"
    // fails on the blank after the minutes.
    if (at < t.size()) {
        if (t[at++] != u':')
            return {};
        second = digits(t, at, 2);
        if (second < 0 || at != t.size())
            return {};
    }
    const QTime time(hour, minute, second);
    return time.isValid() ? ValueConversion::naive(date, time) : QDateTime();
}

} // namespace

QDateTime date(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QDateTime quick = quickDate(t);
    return quick.isValid() ? quick : ValueConversion::parseDateTime(t);
}

QString caption(const QString& text)
{
    QString t = text.trimmed();
    // "*姓名：" becomes "姓名"; repeated trailing colons, full-width or ASCII, are all chopped.
    if (t.startsWith(u'*'))
        t = t.mid(1).trimmed();
    while (t.endsWith(u'：') || t.endsWith(u':'))
        t.chop(1);
    return t.trimmed();
}

} // namespace ListValues
