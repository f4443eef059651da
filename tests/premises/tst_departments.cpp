// The department tree window and its edit dialog, end to end on the real widgets: adding at the
// same level and below, renaming, deleting leaves, refreshing, and what reaches the database.

#include "common/ConnectedModule.h"
#include "common/ModalDriver.h"
#include "common/UserInput.h"
#include "common/WindowSteps.h"
#include "controls/BitButton.h"
#include "controls/DataTree.h"
#include "data/DataChecks.h"
#include "premises/DepartmentNameDialog.h"
#include "premises/DepartmentTreeWindow.h"
#include "support/SharedValues.h"

#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// What the dialog showed when it opened.
struct Seen {
    // The dialog object that opened; threeLevelsBuiltWithBothAddButtons compares it across adds to
    // show that one dialog instance serves every open.
    DepartmentNameDialog* dialog = nullptr;
    QString name;
    QString parentName;
    // Starts true so that a dialog that never opened cannot pass a check that the parent field was
    // disabled.
    bool parentEditable = true;
};

} // namespace

// Each test slot gets a fresh connected module from init, and cleanup drops the window before the
// module, so no state carries from one test to the next.
class DepartmentsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void threeLevelsBuiltWithBothAddButtons();
    void editRewritesTheCodeAndKeepsParentLevelAndSelection();
    void onlyLeavesCanBeDeleted();
    void abandonedAddLeavesItsIdentifierUsed();
    void failedSaveIsReportedAndKeepsTheDialogOpen();
    void actionsOnANodeNeedASelection();
    void refreshKeepsTheSelectedDepartment();

private:
    // Writes a department straight to the database with flag 3 and code "D" plus the id (id 6 gets
    // D6), so departments() can tell a code the window rewrote to the bare id from one it never
    // touched. The name goes into the SQL text as is, so it must not contain a single quote.
    void addDepartment(int id, const QString& name, int parent, int level)
    {
        m_folder->exec(QStringLiteral("insert into baseinfo(id,code,name,expand1,flag,main_tree,bm_id)"
                                      " values(%1,'D%1','%2','%3',3,%4,0)")
                           .arg(id)
                           .arg(name)
                           .arg(level)
                           .arg(parent));
    }
    // Opens the window over the departments in the database.
    void openWindow()
    {
        // Reopened before the window is built so the dataset includes rows that addDepartment
        // wrote after the module was created.
        reopenQuery(m_dm->departments);
        m_window = std::make_unique<DepartmentTreeWindow>();
        m_window->show();
        // Clicks and focus checks in the tests need the window to be the active one.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_tree = childOf<DataTree>(m_window.get(), QStringLiteral("departmentsTree"));
    }
    // QVERIFY inside a helper returns only from the helper, so a failed click is recorded but the
    // calling test goes on.
    void click(const char* button) { QVERIFY(clickButton(m_window.get(), QString::fromLatin1(button))); }
    void select(const QString& name)
    {
        // MatchRecursive also finds nested departments; exactly one match is required, so
        // department names must be unique across the whole tree.
        const QList<QTreeWidgetItem*> found = m_tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY2(found.size() == 1, qPrintable(name));
        m_tree->scrollToItem(found.first());
        // A real mouse click on the item's rectangle, so the selection goes through the tree's own
        // handlers rather than being set directly.
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, m_tree->visualItemRect(found.first()).center());
        QCOMPARE(m_tree->currentItem(), found.first());
    }
    // Clicks the button; the dialog that opens gets the name typed and "确定" (or "退出").
    Seen addOrEdit(const char* button, const QString& name, const char* finish = "saveButton")
    {
        Seen seen;
        // The handler is set up before click(button) because the modal dialog keeps the click from
        // returning until it closes.
        onModal<DepartmentNameDialog>([&seen, name, finish](DepartmentNameDialog* dialog) {
            auto* edit = childOf<QLineEdit>(dialog, QStringLiteral("nameEdit"));
            auto* parent = childOf<QLineEdit>(dialog, QStringLiteral("parentNameEdit"));
            // Captured before anything is typed, so the returned Seen describes the dialog as it
            // opened.
            seen = Seen{dialog, edit->text(), parent->text(), parent->isEnabled()};
            // Clearing first matters for edits, whose name field starts with the current name.
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            typeText(edit, name);
            // finish is "saveButton" by default; passing "closeButton" leaves the dialog without
            // saving.
            QVERIFY(clickButton(dialog, QString::fromLatin1(finish)));
        });
        click(button);
        return seen;
    }
    // Every department as "name|level|parent name|code", ordered by id; "-" for no parent, "=id"
    // for a code that is the identifier.
    QStringList departments() const
    {
        // The id-to-name map is filled from every row first, so a parent's name can be found no
        // matter where it falls in id order.
        QHash<QString, QString> names;
        const QStringList rows = m_folder->rows(
            QStringLiteral("select id, code, name, expand1, main_tree from baseinfo where flag = 3 order by id"));
        for (const QString& row : rows)
            names.insert(row.section('|', 0, 0), row.section('|', 2, 2));
        QStringList shown;
        for (const QString& row : rows) {
            const QStringList v = row.split('|');
            // For the row "4|4|乙班|3|3", where id 3 is 一车间, this builds "乙班|3|一车间|=id". A parent of
            // 0 is not in the map and gives "-", and a code of D6 is kept as "D6".
            shown << QStringList{v[2], v[3], names.value(v[4], QStringLiteral("-")),
                                 v[1] == v[0] ? QStringLiteral("=id") : v[1]}
                         .join('|');
        }
        return shown;
    }
    // Tests read the id counter before and after an action to see whether the action used up an
    // identifier.
    int lastIdentifier() const { return m_folder->scalar(QStringLiteral("select max(id) from maxvalue")).toInt(); }
    // The tree as text: "name(child,child)" per top node, in display order.
    static QString shape(const QTreeWidgetItem* item)
    {
        QString text = item->text(0);
        QStringList children;
        for (int i = 0; i < item->childCount(); ++i)
            children << shape(item->child(i));
        // A leaf is its bare name; 生产部 holding 一车间, which holds 甲班 and 乙班, gives
        // "生产部(一车间(甲班,乙班))".
        return children.isEmpty() ? text : text + '(' + children.join(',') + ')';
    }
    QString shape() const
    {
        QStringList tops;
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            tops << shape(m_tree->topLevelItem(i));
        // Top-level departments are separated by a single space.
        return tops.join(' ');
    }
    // Reads the window's dataset rather than the tree, so it shows which record the data cursor is
    // on.
    QString currentName() const { return m_dm->departments.fieldByName(QStringLiteral("name")).asString(); }

    std::unique_ptr<ConnectedModule> m_module;
    // These three point into m_module and are valid only until cleanup resets it.
    TestFolder* m_folder = nullptr;
    ScriptedMessages* m_messages = nullptr;
    DataModule* m_dm = nullptr;
    std::unique_ptr<DepartmentTreeWindow> m_window;
    // Owned by m_window; looked up again by every openWindow.
    DataTree* m_tree = nullptr;
};

void DepartmentsTest::init()
{
    m_module = std::make_unique<ConnectedModule>();
    m_folder = &m_module->folder;
    m_messages = &m_module->messages;
    m_dm = m_module->dm.get();
    // Each test starts with the home page as the previous function and departments as the current
    // one.
    Shared().previousFunctionCode = FunctionCode::HomePage;
    Shared().currentFunctionCode = FunctionCode::Departments;
}

void DepartmentsTest::cleanup()
{
    // The window goes first, while the data module it was built on still exists.
    m_window.reset();
    m_module.reset();
}

void DepartmentsTest::threeLevelsBuiltWithBothAddButtons()
{
    openWindow();
    // init adds no departments, so the tree starts empty.
    QCOMPARE(m_tree->topLevelItemCount(), 0);

    // On the empty tree "增加同级" makes a top-level department.
    Seen seen = addOrEdit("addSiblingButton", QStringLiteral("生产部"));
    QCOMPARE(seen.parentName, QString());
    // With nothing above a top-level department, the parent field is shown empty and disabled.
    QVERIFY(!seen.parentEditable);
    // Kept so the later sibling add can check that it got the same dialog object.
    DepartmentNameDialog* const dialog = seen.dialog;
    // "=id" shows that the window stored the new identifier as the code.
    QCOMPARE(departments(), QStringList{QStringLiteral("生产部|1|-|=id")});
    QCOMPARE(m_folder->scalar("select main_tree from baseinfo where flag = 3").toInt(), 0);
    QCOMPARE(m_folder->scalar("select bm_id from baseinfo where flag = 3").toInt(), 0);

    select(QStringLiteral("生产部"));
    // The surrounding blanks show up nowhere in the expected rows, which is how the trimming is
    // checked.
    addOrEdit("addSiblingButton", QStringLiteral("  后勤部 ")); // stored trimmed
    select(QStringLiteral("生产部"));
    // An add below 生产部 shows 生产部 as the parent.
    seen = addOrEdit("addChildButton", QStringLiteral("一车间"));
    QCOMPARE(seen.parentName, QStringLiteral("生产部"));
    QCOMPARE(seen.name, QString()); // an add starts empty

    // Enter moves from the name to "确定", and Enter there saves.
    select(QStringLiteral("一车间"));
    // These are filled inside the handler and checked once the click returns.
    bool nameFocused = false;
    QWidget* afterEnter = nullptr;
    QPushButton* save = nullptr;
    onModal<DepartmentNameDialog>([&](DepartmentNameDialog* dialog) {
        seen.parentName = childOf<QLineEdit>(dialog, QStringLiteral("parentNameEdit"))->text();
        auto* name = childOf<QLineEdit>(dialog, QStringLiteral("nameEdit"));
        save = childOf<QPushButton>(dialog, QStringLiteral("saveButton"));
        // The focus is the active window's: wait until the dialog is that window.
        if (QTest::qWaitForWindowActive(dialog)) {
            nameFocused = name->hasFocus();
            typeText(name, QStringLiteral("乙班"));
            QTest::keyClick(name, Qt::Key_Return);
            // After Enter on the name field, the focus should be on the save button.
            afterEnter = QApplication::focusWidget();
            if (afterEnter)
                QTest::keyClick(afterEnter, Qt::Key_Return);
        }
        if (dialog->isVisible())
            dialog->reject(); // the keys did not save: let the test go on and fail below
    });
    click("addChildButton");
    QVERIFY(nameFocused);
    QCOMPARE(afterEnter, save);
    QCOMPARE(seen.parentName, QStringLiteral("一车间"));

    // Beside a third-level department: same parent, same level, the parent's name shown.
    select(QStringLiteral("乙班"));
    seen = addOrEdit("addSiblingButton", QStringLiteral("甲班"));
    QCOMPARE(seen.parentName, QStringLiteral("一车间"));
    // Only valid because `dialog` was taken from the first add, before any later add replaced
    // `seen`.
    QCOMPARE(seen.dialog, dialog); // one dialog for the whole run

    QCOMPARE(departments(), (QStringList{QStringLiteral("生产部|1|-|=id"), QStringLiteral("后勤部|1|-|=id"),
                                         QStringLiteral("一车间|2|生产部|=id"), QStringLiteral("乙班|3|一车间|=id"),
                                         QStringLiteral("甲班|3|一车间|=id")}));
    // Siblings in the order of their names (后 before 生, 甲 before 乙), whatever the order of adding.
    QCOMPARE(shape(), QStringLiteral("后勤部 生产部(一车间(甲班,乙班))"));
    // The refresh after the add kept the department the add started from.
    QCOMPARE(m_tree->currentItem()->text(0), QStringLiteral("乙班"));

    // A fixed size and a chosen selection make the saved screenshot repeatable.
    m_window->resize(420, 300);
    select(QStringLiteral("甲班"));
    m_tree->setFocus();
    // saveScreenshot must return a non-empty result.
    QVERIFY(!saveScreenshot(m_window.get(), QStringLiteral("departments")).isEmpty());
}

void DepartmentsTest::editRewritesTheCodeAndKeepsParentLevelAndSelection()
{
    // Three rows with codes D5, D6 and D7, so any rewritten code stands out.
    addDepartment(5, QStringLiteral("生产部"), 0, 1);
    addDepartment(6, QStringLiteral("一车间"), 5, 2);
    addDepartment(7, QStringLiteral("二车间"), 5, 2);
    openWindow();
    m_tree->expandAll();
    // Baseline for checking that an edit takes no identifier.
    const int identifiers = lastIdentifier();

    select(QStringLiteral("二车间"));
    // The new name has blanks on both sides and a single quote inside.
    const Seen seen = addOrEdit("editButton", QStringLiteral("  安装'车间 "));
    QCOMPARE(seen.name, QStringLiteral("二车间"));
    QCOMPARE(seen.parentName, QStringLiteral("生产部"));

    // The quote is stored as typed, the blanks around the name are not; code becomes the id.
    QCOMPARE(m_folder->rows("select id, code, name, expand1, main_tree from baseinfo where id = 7"),
             QStringList{QStringLiteral("7|7|安装'车间|2|5")});
    // The sibling keeps D6: only the edited row is rewritten.
    QCOMPARE(m_folder->rows("select code, name from baseinfo where id = 6"), QStringList{QStringLiteral("D6|一车间")});
    QCOMPARE(lastIdentifier(), identifiers); // an edit allocates nothing
    QCOMPARE(m_tree->currentItem()->text(0), QStringLiteral("安装'车间"));
    QCOMPARE(m_tree->selectedId(), QStringLiteral("7"));
    QCOMPARE(currentName(), QStringLiteral("安装'车间"));
    // The renamed department now sorts ahead of 一车间.
    QCOMPARE(shape(), QStringLiteral("生产部(安装'车间,一车间)"));

    // "退出" changes nothing.
    addOrEdit("editButton", QStringLiteral("不要"), "closeButton");
    QCOMPARE(m_folder->scalar("select name from baseinfo where id = 7").toString(), QStringLiteral("安装'车间"));
    // Closing without saving shows no message at all.
    QVERIFY(m_messages->shown().isEmpty());
}

void DepartmentsTest::onlyLeavesCanBeDeleted()
{
    // 生产部 has one child, and 后勤部 is a leaf.
    addDepartment(5, QStringLiteral("生产部"), 0, 1);
    addDepartment(6, QStringLiteral("一车间"), 5, 2);
    addDepartment(8, QStringLiteral("后勤部"), 0, 1);
    openWindow();
    m_tree->expandAll();

    select(QStringLiteral("生产部"));
    // Refused straight away with a notice, and no yes/no question is asked.
    click("deleteButton");
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("此节点有下级节点，请先删除下级节点信息！")});
    QCOMPARE(m_messages->shown().first().title, QStringLiteral("提示信息"));
    // All three rows are still there.
    QCOMPARE(m_folder->scalar("select count(*) from baseinfo where flag = 3").toInt(), 3);

    // Cleared so the next texts() check sees only the next message.
    m_messages->clear();
    select(QStringLiteral("一车间"));
    // The scripted reply is given to the next question that is shown.
    m_messages->answerNext(MsgAnswer::No);
    click("deleteButton");
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("是否要删除该一车间")});
    QCOMPARE(m_messages->shown().first().buttons, MsgButtons::YesNo);
    // Answering No leaves all three rows.
    QCOMPARE(m_folder->scalar("select count(*) from baseinfo where flag = 3").toInt(), 3);

    m_messages->answerNext(MsgAnswer::Yes);
    click("deleteButton");
    QCOMPARE(m_folder->rows("select name from baseinfo where flag = 3 order by id"),
             (QStringList{QStringLiteral("生产部"), QStringLiteral("后勤部")}));
    // 一车间 is gone from the tree as well as from the table.
    QCOMPARE(shape(), QStringLiteral("后勤部 生产部"));

    // Without its sub-department the parent goes too.
    m_messages->clear();
    select(QStringLiteral("生产部"));
    click("deleteButton");
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("是否要删除该生产部")});
    QCOMPARE(m_folder->rows("select name from baseinfo where flag = 3"), QStringList{QStringLiteral("后勤部")});
    // Deleting the last child made 生产部 a leaf, so the same button now deletes it.
    QCOMPARE(shape(), QStringLiteral("后勤部"));
}

void DepartmentsTest::abandonedAddLeavesItsIdentifierUsed()
{
    addDepartment(5, QStringLiteral("生产部"), 0, 1);
    openWindow();
    // The counter is read after the window opens, so only the add below is counted.
    const int before = lastIdentifier();

    select(QStringLiteral("生产部"));
    addOrEdit("addChildButton", QStringLiteral("一车间"), "closeButton");
    QCOMPARE(m_folder->scalar("select count(*) from baseinfo where flag = 3").toInt(), 1);
    // Nothing was saved, yet the counter moved by one: the identifier is taken when the add
    // starts, not when it is saved.
    QCOMPARE(lastIdentifier(), before + 1);

    // Esc closes the dialog unsaved as well.
    onModal<DepartmentNameDialog>([](DepartmentNameDialog* dialog) {
        typeText(childOf<QLineEdit>(dialog, QStringLiteral("nameEdit")), QStringLiteral("二车间"));
        // Esc goes to the dialog itself, not to the name field.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    click("addSiblingButton");
    QCOMPARE(m_folder->scalar("select count(*) from baseinfo where flag = 3").toInt(), 1);

    addOrEdit("addSiblingButton", QStringLiteral("后勤部"));
    // Two abandoned adds used before+1 and before+2, so this saved add gets before+3.
    QCOMPARE(m_folder->scalar("select id from baseinfo where name = '后勤部'").toInt(), before + 3);
    // The code is the same number as the id, written as text.
    QCOMPARE(m_folder->scalar("select code from baseinfo where name = '后勤部'").toString(),
             QString::number(before + 3));
}

void DepartmentsTest::failedSaveIsReportedAndKeepsTheDialogOpen()
{
    addDepartment(5, QStringLiteral("生产部"), 0, 1);
    openWindow();
    // The database refuses every new department.
    m_folder->execSqlite("CREATE TRIGGER no_new_departments BEFORE INSERT ON baseinfo WHEN NEW.flag = 3"
                         " BEGIN SELECT RAISE(ABORT, 'refused'); END");

    bool stillOpen = false;
    QString kept;
    onModal<DepartmentNameDialog>([&](DepartmentNameDialog* dialog) {
        auto* name = childOf<QLineEdit>(dialog, QStringLiteral("nameEdit"));
        typeText(name, QStringLiteral("后勤部"));
        QVERIFY(clickButton(dialog, QStringLiteral("saveButton")));
        // Read straight after the save click, while the dialog is still open.
        stillOpen = dialog->isVisible();
        kept = name->text();
        // Closing ends the modal loop so that click("addSiblingButton") can return.
        QVERIFY(clickButton(dialog, QStringLiteral("closeButton")));
    });
    click("addSiblingButton");
    QVERIFY(stillOpen);
    QCOMPARE(kept, QStringLiteral("后勤部"));
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("部门信息保存失败！")});
    // Only the seeded department is in the table.
    QCOMPARE(m_folder->rows("select name from baseinfo where flag = 3"), QStringList{QStringLiteral("生产部")});
}

void DepartmentsTest::actionsOnANodeNeedASelection()
{
    openWindow(); // an empty tree: nothing is selected
    const int before = lastIdentifier();
    bool opened = false;
    // The handler only records that a dialog opened and rejects it, so a dialog that appeared by
    // mistake could not block the test.
    onModal<DepartmentNameDialog>(
        [&opened](DepartmentNameDialog* dialog) {
            opened = true;
            dialog->reject();
        },
        300);
    // Each action that needs a selected node is tried in turn with nothing selected.
    click("addChildButton");
    click("editButton");
    click("deleteButton");
    click("refreshButton");
    QVERIFY(!opened);
    QVERIFY(m_messages->shown().isEmpty());
    // No add started, since the counter did not move.
    QCOMPARE(lastIdentifier(), before);
    QCOMPARE(m_folder->scalar("select count(*) from baseinfo where flag = 3").toInt(), 0);
}

void DepartmentsTest::refreshKeepsTheSelectedDepartment()
{
    addDepartment(5, QStringLiteral("生产部"), 0, 1);
    addDepartment(6, QStringLiteral("一车间"), 5, 2);
    addDepartment(8, QStringLiteral("后勤部"), 0, 1);
    openWindow();
    m_tree->expandAll();
    // 一车间 is the department that should stay selected through the refresh.
    select(QStringLiteral("一车间"));

    // Departments written elsewhere appear; the selection stays where it was.
    addDepartment(9, QStringLiteral("安保部"), 0, 1);
    // Renamed behind the window's back, so only a real reread can show the new name.
    m_folder->exec("update baseinfo set name = '后勤服务部' where id = 8");
    click("refreshButton");
    // The new 安保部 and the renamed 后勤服务部 take their sorted places among the top-level departments.
    QCOMPARE(shape(), QStringLiteral("安保部 后勤服务部 生产部(一车间)"));
    // The selection is followed by id, 6, not by position in the tree.
    QCOMPARE(m_tree->selectedId(), QStringLiteral("6"));
    QCOMPARE(currentName(), QStringLiteral("一车间"));
}

QTEST_MAIN(DepartmentsTest)
#include "tst_departments.moc"
