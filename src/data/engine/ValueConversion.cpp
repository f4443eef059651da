/*
 * Converts between typed field values and the texts users type and see. fromText parses input for
 * one field kind and throws through refuse when it cannot; toFieldType hands string values to
 * fromText and converts other types directly; toText builds display text with numberText and
 * dateTimeToStorage. Every date-time is made naive, held in UTC so no zone rule shifts it.
 */
#include "data/engine/ValueConversion.h"

#include "data/engine/DatabaseError.h"
#include "data/engine/StoredTruth.h"

#include <QLocale>
#include <cmath>
#include <cstdio>

namespace ValueConversion {

QDateTime naive(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC);
}

QDateTime naive(const QDateTime& value)
{
    // Only the spec changes: the date and clock fields are kept as read, so 10:00 local becomes
    // 10:00 UTC, not moved by the offset.
    return value.timeSpec() == Qt::UTC ? value : naive(value.date(), value.time());
}

QString dateTimeToStorage(const QDateTime& value)
{
    const QDate day = value.date();
    // Invalid values and years outside 1..9999 do not fit the four-digit pattern, so Qt's own
    // formatting handles them.
    if (!value.isValid() || day.year() < 1 || day.year() > 9999)
        return value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Written out directly: a format string is parsed again at every call, and every row saved
    // carries dates.
    const QTime time = value.time();
    // The 19 characters of the storage form and the terminator fit; snprintf returns the count
    // written, used as the text's length.
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", day.year(), day.month(),
                                     day.day(), time.hour(), time.minute(), time.second());
    return QString::fromLatin1(text, length);
}

QDateTime parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    // Tried in order, the first valid parse wins; single-letter parts such as M and H also accept
    // 2024-3-5 9:7:0.
    static const QStringList formats = {
        QStringLiteral("yyyy-MM-dd hh:mm:ss"), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"),
        QStringLiteral("yyyy-MM-ddThh:mm:ss"), QStringLiteral("yyyy-MM-dd hh:mm"),
        QStringLiteral("yyyy-M-d H:m:s"),      QStringLiteral("yyyy/M/d H:m:s"),
        QStringLiteral("yyyy/M/d H:m"),        QStringLiteral("yyyy-M-d H:m"),
    };
    for (const QString& format : formats) {
        const QDateTime value = QDateTime::fromString(t, format);
        if (value.isValid())
            return naive(value);
    }
    // Date-only formats come after the date-time ones, so a time is never dropped; 20240305
    // becomes midnight of 5 March 2024.
    static const QStringList dateFormats = {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-M-d"),
                                            QStringLiteral("yyyy/M/d"), QStringLiteral("yyyyMMdd"),
                                            QStringLiteral("yyyy.M.d")};
    for (const QString& format : dateFormats) {
        const QDate date = QDate::fromString(t, format);
        if (date.isValid())
            return naive(date);
    }
    return {};
}

QString numberText(double value)
{
    // Whole values below 1e15 go through qint64 so no exponent or fraction shows; others keep 15
    // significant digits, so 0.1 stays "0.1".
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

namespace {

[[noreturn]] void refuse(const QString& text, const QString& fieldName, const QString& kind)
{
    throw DatabaseError(QStringLiteral("“%1”不是有效的%2，字段 %3 不能接受。").arg(text, kind, fieldName));
}

double parseNumber(const QString& text, bool* ok)
{
    double value = text.toDouble(ok);
    if (!*ok) {
        // The locale's decimal sign is accepted; its thousands separator is not.
        QLocale locale = QLocale::system();
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        value = locale.toDouble(text, ok);
    }
    return value;
}

} // namespace

QVariant fromText(FieldType type, const QString& text, const QString& fieldName)
{
    const QString t = text.trimmed();
    switch (type) {
    case FieldType::Text:
    // Text kinds keep the untrimmed text, so spaces typed around a text are stored; every other
    // kind works on the trimmed one.
    case FieldType::Memo: return text;
    case FieldType::Integer: {
        if (t.isEmpty())
            return {};
        bool ok = false;
        const qlonglong value = t.toLongLong(&ok);
        if (ok)
            return value;
        // A text such as "3.0" or "1e3" is read as a number and kept only when whole and within
        // ±9e18, inside qint64's range; "3.5" is refused.
        const double number = parseNumber(t, &ok);
        if (ok && number == std::floor(number) && std::fabs(number) < 9e18)
            return static_cast<qlonglong>(number);
        // refuse never returns, so control never falls into the Float case.
        refuse(text, fieldName, QStringLiteral("整数"));
    }
    case FieldType::Float: {
        if (t.isEmpty())
            return {};
        bool ok = false;
        const double value = parseNumber(t, &ok);
        if (!ok || !std::isfinite(value))
            refuse(text, fieldName, QStringLiteral("数值"));
        return value;
    }
    case FieldType::Boolean: {
        if (t.isEmpty())
            return {};
        // Yes is judged by isStoredTrue, so "True", "1", "-1" and "是" give true; no is only
        // "false" in any case, "0" or "否", so "2" is refused.
        if (isStoredTrue(t))
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0") ||
            t == QStringLiteral("否"))
            return false;
        refuse(text, fieldName, QStringLiteral("是/否值"));
    }
    case FieldType::DateTime: {
        if (t.isEmpty())
            return {};
        const QDateTime value = parseDateTime(t);
        if (!value.isValid())
            refuse(text, fieldName, QStringLiteral("日期"));
        return value;
    }
    }
    return text;
}

QVariant toFieldType(FieldType type, const QVariant& value, const QString& fieldName)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo: return toText(value);
    case FieldType::Integer:
        // A double is rounded half away from zero: 2.5 becomes 3, -2.5 becomes -3.
        if (value.typeId() == QMetaType::Double)
            return static_cast<qlonglong>(std::llround(value.toDouble()));
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? 1LL : 0LL;
        if (value.typeId() == QMetaType::QString)
            return fromText(type, value.toString(), fieldName);
        return value.toLongLong();
    case FieldType::Float:
        if (value.typeId() == QMetaType::QString)
            return fromText(type, value.toString(), fieldName);
        return value.toDouble();
    case FieldType::Boolean:
        if (value.typeId() == QMetaType::QString)
            return fromText(type, value.toString(), fieldName);
        return isStoredTrue(value);
    case FieldType::DateTime:
        // Dates and date-times are only made naive; any other type is turned into text and parsed,
        // so an integer 20240305 becomes 5 March 2024.
        if (value.typeId() == QMetaType::QDateTime)
            return naive(value.toDateTime());
        if (value.typeId() == QMetaType::QDate)
            return naive(value.toDate());
        return fromText(type, value.toString(), fieldName);
    }
    return value;
}

QString toText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double: return numberText(value.toDouble());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at exactly midnight shows as the date alone, 2024-03-05; any other time uses
        // the storage form.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dateTimeToStorage(dt);
    }
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default: return value.toString();
    }
}

} // namespace ValueConversion
