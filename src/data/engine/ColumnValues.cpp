/*
 * Turns one column of a stepped statement into a QVariant for a field kind. readColumn chooses by
 * the stored value's kind together with the column's kind, taking the stored kind for undeclared
 * columns and text for values that fit neither. Date-times in the storage form skip the general
 * parser.
 */
#include "data/engine/ColumnValues.h"

#include "data/engine/ValueConversion.h"

namespace {

QDateTime parseStoredDateTime(const char* text, int size)
{
    // The storage form "yyyy-MM-dd hh:mm:ss" is read without the general parser.
    auto digits = [text](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // Only a 19-character text with '-' at positions 4 and 7 and a space at 10 is read here; a
    // date or time that comes out invalid goes on to the general parser.
    if (size == 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ') {
        const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
        const QTime time(digits(11, 2), digits(14, 2), digits(17, 2));
        if (date.isValid() && time.isValid())
            return ValueConversion::naive(date, time);
    }
    return ValueConversion::parseDateTime(QString::fromUtf8(text, size));
}

} // namespace

FieldType dynamicType(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Integer: return FieldType::Integer;
    case ValueKind::Real: return FieldType::Float;
    default: return FieldType::Text;
    }
}

QVariant readColumn(const EngineStatement& statement, int index, FieldType type, bool declared)
{
    const ValueKind stored = statement.kind(index);
    if (stored == ValueKind::Null)
        return {};
    // Without a declared type the stored kind chooses: integer stays integer, real becomes float,
    // anything else text.
    if (!declared)
        type = dynamicType(stored);
    const bool number = stored == ValueKind::Integer || stored == ValueKind::Real;
    switch (type) {
    case FieldType::Integer:
        if (stored == ValueKind::Integer)
            return static_cast<qlonglong>(statement.integer(index));
        if (stored == ValueKind::Real)
            return statement.real(index);
        break;
    case FieldType::Float:
        if (number)
            return statement.real(index);
        break;
    case FieldType::Boolean:
        // A stored number is yes when nonzero, read as a real so that 0 and 0.0 both give no.
        if (number)
            return statement.real(index) != 0;
        break;
    case FieldType::DateTime:
        if (stored == ValueKind::Text) {
            const QByteArrayView text = statement.text(index);
            const QDateTime value = parseStoredDateTime(text.data(), int(text.size()));
            if (value.isValid())
                return value;
        }
        break;
    case FieldType::Text:
    case FieldType::Memo: break;
    }
    if (stored == ValueKind::Integer && !declared)
        return static_cast<qlonglong>(statement.integer(index));
    if (stored == ValueKind::Real && !declared)
        return statement.real(index);
    // Text, or a stored value that does not fit its column's kind: shown as it is.
    const QByteArrayView text = statement.text(index);
    // Such a value is shown as stored; for example, the text "12a" in an integer column comes back
    // as that string.
    return QString::fromUtf8(text.data(), text.size());
}
