/*
 * Connects a check box to its bound field. A refresh from the link shows whether the stored value
 * counts as true. A user toggle goes through nextCheckState, which writes the field first and
 * flips the box only if that write succeeds.
 */
#include "controls/DBCheckBox.h"

#include "data/dataset/Field.h"
#include "data/engine/StoredTruth.h"

#include <QFocusEvent>

DBCheckBox::DBCheckBox(QWidget* parent) : QCheckBox(parent), DataControl(this)
{
    connect(&m_link, &FieldLink::refreshNeeded, this, &DBCheckBox::showValue);
}

DBCheckBox::DBCheckBox(const QString& caption, DataSource* source, const QString& fieldName, QWidget* parent)
    : DBCheckBox(parent)
{
    setText(caption);
    bind(source, fieldName);
}

void DBCheckBox::showValue()
{
    setChecked(isStoredTrue(m_link.value()));
}

// This replaces the toggle from a click or Space. While the link is not editable the box keeps its
// state. When a write returns false, the box keeps showing the field's value.
void DBCheckBox::nextCheckState()
{
    if (!m_link.editable())
        return;
    const bool wanted = !isChecked();
    if (m_link.write([wanted](Field& field) { field.setAsBoolean(wanted); }, false))
        setChecked(wanted);
}

void DBCheckBox::focusOutEvent(QFocusEvent* event)
{
    QCheckBox::focusOutEvent(event);
    // Focus that moves to a pop-up or to another window does not count as leaving the control, so
    // exited is not emitted in those cases.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        emit exited();
}
