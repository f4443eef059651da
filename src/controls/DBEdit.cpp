#include "controls/DBEdit.h"

#include "controls/MoneyText.h"

#include "data/dataset/Field.h"
#include "data/engine/ValueConversion.h"

#include <QFocusEvent>

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), DataControl(this)
{
    setReadOnly(true);
    connect(&m_link, &FieldLink::refreshNeeded, this, &DBEdit::showValue);
    connect(&m_link, &FieldLink::editableChanged, this, [this](bool editable) {
        setReadOnly(!editable);
        if (hasFocus())
            showAgainIfUntyped();
    });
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

void DBEdit::setMoney(bool money)
{
    m_money = money;
    if (money)
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!m_link.pending())
        showValue();
}

void DBEdit::showValue()
{
    m_link.show([this] {
        const QVariant value = m_link.value();
        const bool typing = hasFocus() && m_link.editable();
        setText(m_money && !typing ? moneyText(value) : ValueConversion::toText(value));
    });
}

void DBEdit::showAgainIfUntyped()
{
    if (m_money && !m_link.pending())
        showValue();
}

bool DBEdit::flush(bool duringPost)
{
    return m_link.writePending([this](Field& field) { field.setAsString(text()); }, duringPost);
}

void DBEdit::focusInEvent(QFocusEvent* event)
{
    showAgainIfUntyped(); // the plain number to type in
    QLineEdit::focusInEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // A value the field refuses stays typed and is reported when the record is posted; windows
    // that check a value on leaving (checkNumeric) warn themselves, so the user sees one message.
    flush(true);
    showAgainIfUntyped(); // as money again, unless a refused text stays typed
    emit exited();
}
