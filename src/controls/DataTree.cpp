/*
 * Builds a read-only tree from the rows of a data source and keeps it in step with the dataset's
 * current record. Each rebuild reads every row once, maps key text to item and to row number,
 * sorts nodes by label and hangs each one under its parent. Selection runs both ways: a click or
 * key moves the record through nodeSelected, and a move of the record selects the node through
 * followDataset. The m_building flag stops the tree from reacting to its own changes while it
 * rebuilds or selects a node from the dataset.
 */
#include "controls/DataTree.h"

#include "controls/Guarded.h"
#include "data/dataset/DataSource.h"
#include "data/dataset/Dataset.h"
#include "data/engine/ValueConversion.h"

#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

namespace {

// Each item keeps its row's key text here, so a node can be traced back to its record.
constexpr int kIdRole = Qt::UserRole;

QString idOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kIdRole).toString() : QString();
}

} // namespace

DataTree::DataTree(QWidget* parent) : QTreeWidget(parent), Tagged(this)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    header()->setStretchLastSection(true);
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { nodeSelected(); });
    // Expansion is tracked by key while a user opens or closes nodes, so a rebuild can reopen the
    // same nodes; changes the rebuild makes itself are ignored.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!m_building)
            m_expanded.insert(idOf(item));
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (!m_building)
            m_expanded.remove(idOf(item));
    });
}

void DataTree::setDataSource(DataSource* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        // Only a reopen keeps the selected node. Every other change rebuilds, then selects the
        // node of the current record.
        connect(source, &DataSource::reset, this, [this] { rebuildKeeping(true); });
        connect(source, &DataSource::datasetChanged, this, &DataTree::rebuild);
        connect(source, &DataSource::rowChanged, this, &DataTree::rebuild);
        connect(source, &DataSource::rowRemoved, this, &DataTree::rebuild);
        connect(source, &DataSource::rowInserted, this, &DataTree::rebuild);
        connect(source, &DataSource::currentChanged, this, &DataTree::followDataset);
    }
    // The tree is rebuilt at once, so it is empty when there is no source or the dataset is
    // inactive.
    rebuild();
}

DataSource* DataTree::dataSource() const
{
    return m_source;
}

Dataset* DataTree::dataset() const
{
    return m_source ? m_source->dataset() : nullptr;
}

void DataTree::setFields(const QString& keyField, const QString& parentField, const QString& textField)
{
    m_keyField = keyField;
    m_parentField = parentField;
    m_textField = textField;
    rebuild();
}

void DataTree::rebuild()
{
    rebuildKeeping(false);
}

void DataTree::rebuildKeeping(bool keepSelection)
{
    m_building = true;
    clear();
    m_items.clear();
    m_rows.clear();

    Dataset* rows = dataset();
    // Each field index is -1 when the dataset is missing or inactive; without a key or text field
    // the tree stays empty.
    const int key = rows && rows->active() ? rows->fieldIndex(m_keyField) : -1;
    const int parentKey = rows && rows->active() ? rows->fieldIndex(m_parentField) : -1;
    const int text = rows && rows->active() ? rows->fieldIndex(m_textField) : -1;
    if (key >= 0 && text >= 0) {
        struct Node {
            QString id;
            QString parent;
            QString text;
        };
        QList<Node> nodes;
        for (int row = 0; row < rows->recordCount(); ++row) {
            const QVariant id = rows->valueAt(row, key);
            if (id.isNull())
                continue; // a record being inserted has no key yet
            Node node{ValueConversion::toText(id),
                      parentKey >= 0 ? ValueConversion::toText(rows->valueAt(row, parentKey)) : QString(),
                      ValueConversion::toText(rows->valueAt(row, text))};
            // When two rows share a key, only the first one becomes a node and is tied to a row.
            if (m_rows.contains(node.id))
                continue;
            m_rows.insert(node.id, row);
            nodes << node;
        }
        // Siblings in the order of their labels, as the system's collation orders Chinese.
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        std::stable_sort(nodes.begin(), nodes.end(), [&collator](const Node& a, const Node& b) {
            const int order = collator.compare(a.text, b.text);
            // When the collator finds two labels equal, a plain string comparison decides, so the
            // order does not depend on the locale's ties.
            return order != 0 ? order < 0 : a.text < b.text;
        });
        for (const Node& node : nodes) {
            auto* item = new QTreeWidgetItem(QStringList(node.text));
            item->setData(0, kIdRole, node.id);
            item->setToolTip(0, node.text);
            m_items.insert(node.id, item);
        }
        // A node whose parent is missing, or whose parent chain comes back to itself, is shown
        // at the top.
        QHash<QString, QString> parentOf;
        for (const Node& node : nodes)
            parentOf.insert(node.id, node.parent);
        auto cyclic = [&parentOf](const QString& id) {
            QString step = parentOf.value(id);
            // Walks up the parent chain for at most one hop more than the number of nodes, and
            // stops at a parent with no node. Example: A under B and B under A gives A, then B,
            // then A, so A is cyclic and both nodes go to the top.
            for (int hops = 0; hops <= parentOf.size() && parentOf.contains(step); ++hops) {
                if (step == id)
                    return true;
                step = parentOf.value(step);
            }
            return false;
        };
        for (const Node& node : nodes) {
            QTreeWidgetItem* item = m_items.value(node.id);
            // A node that names itself as parent goes to the top.
            QTreeWidgetItem* parent = node.parent != node.id ? m_items.value(node.parent) : nullptr;
            if (parent && !cyclic(node.id))
                parent->addChild(item);
            else
                addTopLevelItem(item);
        }
        for (const QString& id : std::as_const(m_expanded))
            if (QTreeWidgetItem* item = m_items.value(id))
                item->setExpanded(true);
    }
    m_building = false;

    // Reopened rows start at the first record: the node that was selected stays selected and
    // its row current. Any other change follows the dataset's current record.
    if (keepSelection && m_items.contains(m_selectedId) && !rows->isEditing()) {
        selectById(m_selectedId);
    } else {
        followDataset(rows && rows->active() ? rows->recNo() : -1);
    }
}

void DataTree::followDataset(int row)
{
    if (m_building)
        return;
    Dataset* rows = dataset();
    QTreeWidgetItem* item = nullptr;
    if (rows && rows->active() && row >= 0) {
        const int key = rows->fieldIndex(m_keyField);
        if (key >= 0)
            item = m_items.value(ValueConversion::toText(rows->valueAt(row, key)));
    }
    // Nothing is done, and no signal is sent, when the node already shown is the right one.
    if (item == currentItem())
        return;
    // The flag keeps setCurrentItem from reaching nodeSelected and moving the dataset again.
    m_building = true;
    setCurrentItem(item);
    if (item)
        scrollToItem(item);
    m_building = false;
    if (item) {
        m_selectedId = idOf(item);
        emit selectedIdChanged(m_selectedId);
    } else if (rows && rows->active() && !rows->isEditing()) {
        m_selectedId.clear();
    }
}

void DataTree::nodeSelected()
{
    if (m_building)
        return;
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    m_selectedId = idOf(item);
    Dataset* rows = dataset();
    const int row = m_rows.value(m_selectedId, -1);
    if (rows && rows->active() && row >= 0) {
        // The dataset may refuse the move; runGuarded handles the failure, and the check below
        // notices that the record did not change.
        runGuarded([&] { rows->moveTo(row); });
        if (rows->recNo() != row) {
            // The tree goes back to the record that stayed current, and no selection signal is
            // sent.
            followDataset(rows->recNo()); // the record being edited stays current
            return;
        }
    }
    emit selectedIdChanged(m_selectedId);
}

QString DataTree::selectedId() const
{
    return currentItem() ? idOf(currentItem()) : QString();
}

bool DataTree::selectById(const QString& id)
{
    QTreeWidgetItem* item = m_items.value(id);
    if (!item)
        return false;
    if (item == currentItem()) {
        // Already selected: still make sure the dataset stands on it.
        nodeSelected();
        return true;
    }
    // Selecting the node runs nodeSelected through currentItemChanged. If the dataset refuses the
    // move, the tree goes back to its node, so the result is false.
    setCurrentItem(item);
    scrollToItem(item);
    return currentItem() == item;
}

QString DataTree::selectedParentText() const
{
    const QTreeWidgetItem* item = currentItem();
    return item && item->parent() ? item->parent()->text(0) : QString();
}

void DataTree::expandAll()
{
    QTreeWidget::expandAll();
    // Every node with children is marked as expanded, so a later rebuild opens them again.
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        if (it.value()->childCount() > 0)
            m_expanded.insert(it.key());
}

void DataTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_F2) {
        // An ignored event goes on to the parent widget.
        event->ignore(); // read-only: no deleting or renaming in the tree
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
