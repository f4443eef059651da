/*
 * Shows the departments table as a tree and drives adding, renaming, deleting and rereading
 * departments. Each button runs its handler through guarded. The handlers read the department
 * under the cursor of the shared departments dataset and pass its values to the shared
 * DepartmentNameDialog. When the dialog succeeds they reread the query with refresh, which puts
 * the cursor back on the department it was on. A delegate swaps each node's picture between an
 * open and a closed folder by selection state. The tree is bound to the data module's department
 * source only when that module exists.
 */
#include "premises/DepartmentTreeWindow.h"

#include "controls/AppFont.h"
#include "controls/BitButton.h"
#include "controls/ControlRoutines.h"
#include "controls/DataTree.h"
#include "controls/Guarded.h"
#include "data/DataChecks.h"
#include "data/DataModule.h"
#include "premises/DepartmentNameDialog.h"
#include "support/MessageService.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Key passed to allocateId, so new departments take their ids from the allocation kept under this
// name.
const QString kBaseinfo = QStringLiteral("baseinfo");

// The department pictures: a closed folder for every node, an open one for the selected node.
class DepartmentImages : public QStyledItemDelegate {
public:
    explicit DepartmentImages(QObject* parent) : QStyledItemDelegate(parent)
    {
        const QStyle* style = QApplication::style();
        m_closed = style->standardIcon(QStyle::SP_DirClosedIcon);
        m_open = style->standardIcon(QStyle::SP_DirOpenIcon);
    }

protected:
    // Runs each time an item is drawn, so the picture follows the selection without the tree
    // storing any icons. The base options are filled first. The decoration flag is then forced on,
    // and the icon is chosen from the selection state those options produced.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = option->state & QStyle::State_Selected ? m_open : m_closed;
    }

private:
    QIcon m_closed;
    QIcon m_open;
};

} // namespace

DepartmentTreeWindow::DepartmentTreeWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DepartmentTreeWindow"));
    setWindowTitle(QStringLiteral("部门设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    setFont(programFont());
    resize(548, 429);

    departmentsTree = new DataTree(this);
    departmentsTree->setObjectName(QStringLiteral("departmentsTree"));
    // The delegate is parented to the tree, so it is deleted together with the tree.
    departmentsTree->setItemDelegate(new DepartmentImages(departmentsTree));
    departmentsTree->setIconSize(QSize(16, 16));

    addSiblingButton = new BitButton(QStringLiteral("增加同级"), this);
    addSiblingButton->setObjectName(QStringLiteral("addSiblingButton"));
    addChildButton = new BitButton(QStringLiteral("增加下级"), this);
    addChildButton->setObjectName(QStringLiteral("addChildButton"));
    refreshButton = new BitButton(QStringLiteral("刷新"), this);
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    editButton = new BitButton(QStringLiteral("修改节点"), this);
    editButton->setObjectName(QStringLiteral("editButton"));
    deleteButton = new BitButton(QStringLiteral("删除节点"), this);
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    // In a QDialog an auto-default button can catch Enter; turning it off keeps Enter from firing
    // any of these five buttons.
    for (BitButton* button : {addSiblingButton, addChildButton, refreshButton, editButton, deleteButton})
        button->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addSiblingButton);
    buttons->addWidget(addChildButton);
    buttons->addStretch();
    buttons->addWidget(refreshButton);
    buttons->addWidget(editButton);
    buttons->addWidget(deleteButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(departmentsTree, 1);
    layout->addLayout(buttons);

    connect(addSiblingButton, &QPushButton::clicked, this, guarded([this] { addSibling(); }));
    connect(addChildButton, &QPushButton::clicked, this, guarded([this] { addChild(); }));
    connect(refreshButton, &QPushButton::clicked, this, guarded([this] { refresh(); }));
    connect(editButton, &QPushButton::clicked, this, guarded([this] { edit(); }));
    connect(deleteButton, &QPushButton::clicked, this, guarded([this] { deleteDepartment(); }));

    // Without a data module the tree gets no source and stays empty. expandAll then opens every
    // node that was loaded.
    if (sharedDataModule)
        departmentsTree->setDataSource(&sharedDataModule->departmentsSource);
    departmentsTree->expandAll();
}

// Selection is judged by the tree's selected id, so an empty tree or a tree with no selected node
// counts as no selection.
bool DepartmentTreeWindow::hasSelection() const
{
    return !departmentsTree->selectedId().isEmpty();
}

// Reads a field of the current record of the shared departments dataset and narrows it to int. The
// handlers call this right after checking the tree's selection.
int DepartmentTreeWindow::currentInteger(const char* field) const
{
    return static_cast<int>(dataModule().departments.fieldByName(QString::fromLatin1(field)).asInteger());
}

// Common path for both kinds of add. The new id is allocated before the dialog opens. When run
// returns false, nothing is refreshed or expanded.
void DepartmentTreeWindow::openDialog(int parentId, const QString& parentName, int level)
{
    DepartmentNameDialog::Values values;
    values.id = dataModule().allocateId(kBaseinfo);
    values.parentId = parentId;
    values.parentName = parentName;
    values.level = level;
    values.mode = DepartmentNameDialog::Mode::Add;
    if (!DepartmentNameDialog::instance().run(values))
        return;
    // Refresh comes first, so the new node already exists in the tree when its parent is looked up
    // by id.
    refresh();
    // The new department shows under its parent, even when the parent was a leaf until now.
    if (QTreeWidgetItem* parent = departmentsTree->itemForId(QString::number(parentId)))
        parent->setExpanded(true);
}

// Uses main_tree as the parent id and expand1 as the depth. Example: a selected node with
// main_tree 5 and expand1 2 gives a sibling under parent 5 at depth 2. With nothing selected, the
// new department goes to the top, with parent 0 and depth 1.
void DepartmentTreeWindow::addSibling()
{
    if (hasSelection())
        openDialog(currentInteger("main_tree"), departmentsTree->selectedParentText(), currentInteger("expand1"));
    else
        openDialog(0, QString(), 1);
}

void DepartmentTreeWindow::addChild()
{
    if (!hasSelection())
        return;
    // The child hangs under the selected department itself. Its id becomes the parent id, its
    // shown text becomes the parent name, and the depth is one more, so depth 2 gives 3.
    openDialog(currentInteger("id"), departmentsTree->currentItem()->text(0), currentInteger("expand1") + 1);
}

void DepartmentTreeWindow::edit()
{
    if (!hasSelection())
        return;
    Dataset& departments = dataModule().departments;
    DepartmentNameDialog::Values values;
    // Only id, code, name and parent name are filled in edit mode; parentId and level keep their
    // Values defaults.
    values.id = currentInteger("id");
    values.code = departments.fieldByName(QStringLiteral("code")).asString();
    values.name = departments.fieldByName(QStringLiteral("name")).asString();
    values.parentName = departmentsTree->selectedParentText();
    values.mode = DepartmentNameDialog::Mode::Edit;
    if (DepartmentNameDialog::instance().run(values))
        refresh();
}

void DepartmentTreeWindow::deleteDepartment()
{
    if (!hasSelection())
        return;
    Dataset& departments = dataModule().departments;
    const QString id = departments.fieldByName(QStringLiteral("id")).asString();
    const QString name = departments.fieldByName(QStringLiteral("name")).asString();
    // Only leaves may be deleted. hasNoChildNodes is asked with the department's id as text, and
    // any child stops the delete with a message before confirmDelete is reached.
    if (!dataModule().hasNoChildNodes(id, FlagKind::Department)) {
        showInfo(QStringLiteral("此节点有下级节点，请先删除下级节点信息！"));
        return;
    }
    confirmDelete(departments, name);
}

void DepartmentTreeWindow::refresh()
{
    Dataset& departments = dataModule().departments;
    // The id is taken only when the dataset is open, has rows and sits on a record. Refreshing a
    // closed or empty table therefore reopens it without trying to locate anything.
    const QString id = departments.active() && !departments.isEmpty() && departments.recNo() >= 0
                           ? departments.fieldByName(QStringLiteral("id")).asString()
                           : QString();
    // Reopening loses the cursor position; locating by the saved id moves the cursor back to that
    // department.
    reopenQuery(departments);
    if (!id.isEmpty())
        departments.locate(QStringLiteral("id"), id);
}
