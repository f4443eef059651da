/*
 * Gives typed access to one column of the dataset's current record by passing every read and write
 * through the Dataset's currentValue and setCurrentValue. Reads convert what is stored on the way
 * out. Writes first convert the value to the field's type, so setCurrentValue only ever receives a
 * value already in that type.
 */
#include "data/dataset/Field.h"

#include "data/dataset/Dataset.h"
#include "data/engine/StoredTruth.h"
#include "data/engine/ValueConversion.h"

QString Field::name() const
{
    return m_dataset->fieldName(m_index);
}

FieldType Field::type() const
{
    return m_dataset->fieldType(m_index);
}

QVariant Field::value() const
{
    return m_dataset->currentValue(m_index);
}

bool Field::isNull() const
{
    return value().isNull();
}

QString Field::asString() const
{
    return ValueConversion::toText(value());
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    // A stored double is rounded, not cut off: 2.6 gives 3.
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    // Text is parsed as an integer field's text would be, with this field's name passed along.
    if (v.typeId() == QMetaType::QString)
        return ValueConversion::fromText(FieldType::Integer, v.toString(), name()).toLongLong();
    return v.toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString)
        return ValueConversion::fromText(FieldType::Float, v.toString(), name()).toDouble();
    return v.toDouble();
}

// What is stored is read as it is; nonsense text is refused where it is typed (setValue).
bool Field::asBoolean() const
{
    return isStoredTrue(value());
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    // A stored date-time is returned as it is; any other value goes through its text to
    // parseDateTime.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return ValueConversion::parseDateTime(v.toString());
}

void Field::setValue(const QVariant& value)
{
    m_dataset->setCurrentValue(m_index, ValueConversion::toFieldType(type(), value, name()));
}

void Field::setAsString(const QString& text)
{
    m_dataset->setCurrentValue(m_index, ValueConversion::fromText(type(), text, name()));
}
