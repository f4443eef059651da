#include "controls/DBEdit.h"

#include "data/Field.h"
#include "data/ValueConversion.h"

#include <QFocusEvent>

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), DataControl(this)
{
    setReadOnly(true);
    connect(&m_link, &FieldLink::refreshNeeded, this, &DBEdit::showValue);
    connect(&m_link, &FieldLink::editableChanged, this, [this](bool editable) { setReadOnly(!editable); });
    connect(&m_link, &FieldLink::flushNeeded, this, [this] { flush(true); });
    connect(this, &QLineEdit::textChanged, &m_link, &FieldLink::noteChange);
    connect(this, &QLineEdit::returnPressed, this, [this] { flush(false); });
}

DBEdit::DBEdit(DataSource* source, const QString& fieldName, QWidget* parent) : DBEdit(parent)
{
    bind(source, fieldName);
}

void DBEdit::setTextColor(const QColor& color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Text, color);
    setPalette(colors);
}

void DBEdit::showValue()
{
    m_link.show([this] {
        const QVariant value = m_link.value();
        const bool number = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong ||
                            value.typeId() == QMetaType::Int;
        setText(m_decimals >= 0 && number ? QString::number(value.toDouble(), 'f', m_decimals)
                                          : ValueConversion::toText(value));
    });
}

bool DBEdit::flush(bool duringPost)
{
    return m_link.writePending([this](Field& field) { field.setAsString(text()); }, duringPost);
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // A value the field refuses stays typed and is reported when the record is posted; windows
    // that check a value on leaving (CheckNumeric) warn themselves, so the user sees one message.
    flush(true);
    emit exited();
}
