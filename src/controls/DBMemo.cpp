/*
 * Binds a plain text edit to a field through m_link. A refresh replaces the text, and each text
 * change is noted on the link. flush writes the whole plain text through writePending. It is
 * called with duringPost false when the memo is left for another control, and with true when the
 * link asks before posting.
 */
#include "controls/DBMemo.h"

#include "data/dataset/Field.h"
#include "data/engine/ValueConversion.h"

#include <QFocusEvent>

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), DataControl(this)
{
    setReadOnly(true);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(&m_link, &FieldLink::refreshNeeded, this, &DBMemo::showValue);
    connect(&m_link, &FieldLink::editableChanged, this, [this](bool editable) { setReadOnly(!editable); });
    connect(&m_link, &FieldLink::flushNeeded, this, [this] { flush(true); });
    connect(this, &QPlainTextEdit::textChanged, &m_link, &FieldLink::noteChange);
}

DBMemo::DBMemo(DataSource* source, const QString& fieldName, QWidget* parent) : DBMemo(parent)
{
    bind(source, fieldName);
}

void DBMemo::showValue()
{
    const QString value = ValueConversion::toText(m_link.value());
    m_link.show([&] {
        // The text is replaced only when it differs, so a refresh with the same text keeps the
        // cursor and scroll position.
        if (value != toPlainText())
            setPlainText(value);
    });
}

bool DBMemo::flush(bool duringPost)
{
    return m_link.writePending([this](Field& field) { field.setAsString(toPlainText()); }, duringPost);
}

void DBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    flush(false);
    emit exited();
}
