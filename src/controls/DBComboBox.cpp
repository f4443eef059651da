/*
 * Binds a combo box's edit text to a text field through m_link. A refresh sets the matching item
 * and the text from the field, and typed changes are noted on the link. flush writes currentText
 * through writePending. A picked item is marked pending and written at once. Typed text is written
 * when the box is left, and with duringPost true when the link asks for it. While the link is not
 * editable, the box stays read-only: the line edit is read-only, and the pop-up, the stepping keys
 * and the wheel are refused.
 */
#include "controls/DBComboBox.h"

#include "data/dataset/Dataset.h"
#include "data/dataset/Field.h"
#include "data/engine/ValueConversion.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), DataControl(this)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr); // a typed text stays as typed, never completed to an item
    // The box starts read-only; editableChanged opens the line edit once the link becomes
    // editable.
    lineEdit()->setReadOnly(true);
    connect(&m_link, &FieldLink::refreshNeeded, this, &DBComboBox::showValue);
    connect(&m_link, &FieldLink::editableChanged, this, [this](bool editable) {
        // After setListOnly the box is no longer editable and lineEdit() returns null, so the
        // pointer is checked.
        if (QLineEdit* edit = lineEdit())
            edit->setReadOnly(!editable);
    });
    connect(&m_link, &FieldLink::flushNeeded, this, [this] { flush(true); });
    connect(this, &QComboBox::editTextChanged, &m_link, &FieldLink::noteChange);
    connect(this, &QComboBox::activated, this, [this] {
        // A picked item can leave the text as it was, so no editTextChanged is sent. Marking the
        // link pending first lets flush write the pick now.
        m_link.setPending();
        flush(false);
    });
}

DBComboBox::DBComboBox(DataSource* source, const QString& fieldName, const QStringList& items, QWidget* parent)
    : DBComboBox(parent)
{
    addItems(items);
    bind(source, fieldName);
}

void DBComboBox::setListOnly(const QString& emptyShows)
{
    m_listOnly = true;
    m_emptyShows = emptyShows;
    setEditable(false);
    showValue();
}

void DBComboBox::showValue()
{
    QString value = ValueConversion::toText(m_link.value());
    if (m_listOnly) {
        const Dataset* rows = m_link.dataset();
        value = value.trimmed();
        // In a list-only box an empty value is shown as m_emptyShows, but only when the link has a
        // column and the dataset is on a record. For example, a stored "  " trims to empty and
        // shows that item, while the field itself stays empty.
        if (value.isEmpty() && m_link.column() >= 0 && rows->recNo() >= 0)
            value = m_emptyShows;
    }
    m_link.show([&] {
        // findText gives -1 for a value outside the items, which clears the selection. setEditText
        // then still shows the value.
        setCurrentIndex(findText(value));
        setEditText(value);
    });
}

bool DBComboBox::flush(bool duringPost)
{
    return m_link.writePending([this](Field& field) { field.setAsString(currentText()); }, duringPost);
}

void DBComboBox::showPopup()
{
    if (m_link.editable())
        QComboBox::showPopup();
}

void DBComboBox::keyPressEvent(QKeyEvent* event)
{
    if (!m_link.editable()) {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        // Keys that step through the items, or that open the list (F4), are swallowed while the
        // box is read-only. All other keys go on to QComboBox.
        case Qt::Key_F4: event->accept(); return;
        default: break;
        }
    }
    QComboBox::keyPressEvent(event);
}

void DBComboBox::wheelEvent(QWheelEvent* event)
{
    if (!m_link.editable()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void DBComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    flush(false);
    emit exited();
}
