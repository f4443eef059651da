/*
 * Fills a combo box with the rows of a second data source. Each item has that row's display column
 * as its text and its key column as its item data. The box shows the item whose key matches the
 * bound field. The list is rebuilt on each reset, dataset change, row change and row removal of
 * that source. A pick through activated writes the item's key into the field. While the link is
 * not editable, the pop-up, the wheel and every key except Tab and Backtab are refused.
 */
#include "controls/DBLookupCombo.h"

#include "data/dataset/DataSource.h"
#include "data/dataset/Field.h"
#include "data/engine/ValueConversion.h"

#include <QFocusEvent>
#include <QKeyEvent>

DBLookupCombo::DBLookupCombo(QWidget* parent) : QComboBox(parent), DataControl(this)
{
    setEditable(false);
    connect(&m_link, &FieldLink::refreshNeeded, this, &DBLookupCombo::showValue);
    connect(this, &QComboBox::activated, this, &DBLookupCombo::pickRow);
}

void DBLookupCombo::setListSource(DataSource* list, const QString& keyField, const QString& displayField)
{
    // The previous list source is disconnected so its changes no longer rebuild this list.
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_keyField = keyField;
    m_displayField = displayField;
    if (list) {
        connect(list, &DataSource::reset, this, &DBLookupCombo::reloadList);
        connect(list, &DataSource::datasetChanged, this, &DBLookupCombo::reloadList);
        connect(list, &DataSource::rowChanged, this, &DBLookupCombo::reloadList);
        connect(list, &DataSource::rowRemoved, this, &DBLookupCombo::reloadList);
    }
    reloadList();
}

DataSource* DBLookupCombo::listSource() const
{
    return m_list;
}

void DBLookupCombo::reloadList()
{
    m_link.show([this] {
        clear();
        Dataset* rows = m_list ? m_list->dataset() : nullptr;
        // A missing source, a closed dataset or an unknown key or display column leaves the list
        // empty.
        if (!rows || !rows->active())
            return;
        const int key = rows->fieldIndex(m_keyField);
        const int display = rows->fieldIndex(m_displayField);
        if (key < 0 || display < 0)
            return;
        // The pending record of an insert has no key yet and is not a choice.
        const int count = rows->state() == DatasetState::Insert ? rows->recordCount() - 1 : rows->recordCount();
        for (int row = 0; row < count; ++row) {
            const QVariant keyValue = rows->valueAt(row, key);
            // Rows with a null key are left out, because they could not be written as a choice.
            if (!keyValue.isNull())
                addItem(ValueConversion::toText(rows->valueAt(row, display)), keyValue);
        }
    });
    // After a rebuild the current record's item is looked up again, since its index may have
    // moved.
    showValue();
}

void DBLookupCombo::showValue()
{
    const QString key = ValueConversion::toText(m_link.value());
    int shown = -1;
    // Keys are compared as text, ignoring case, so a field holding 7 matches an item keyed "7". An
    // empty key, or one not in the list, leaves index -1 and the box blank.
    if (!key.isEmpty())
        for (int i = 0; i < count(); ++i)
            if (ValueConversion::toText(itemData(i)).compare(key, Qt::CaseInsensitive) == 0) {
                shown = i;
                break;
            }
    m_link.show([&] { setCurrentIndex(shown); });
}

void DBLookupCombo::pickRow(int index)
{
    // The pick is ignored while the link is showing a value, while it is not editable, or when
    // there is no item. If the field refuses the key, the box shows the field's value again.
    if (m_link.showing() || !m_link.editable() || index < 0)
        return;
    const QVariant key = itemData(index);
    if (!m_link.write([&key](Field& field) { field.setValue(key); }, false))
        showValue();
}

void DBLookupCombo::showPopup()
{
    if (m_link.editable())
        QComboBox::showPopup();
}

void DBLookupCombo::keyPressEvent(QKeyEvent* event)
{
    // Tab and Backtab still pass, so focus can move on past a read-only box.
    if (!m_link.editable() && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBLookupCombo::wheelEvent(QWheelEvent* event)
{
    if (!m_link.editable()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void DBLookupCombo::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        emit exited();
}
