// The reference data editor for its two kinds, events and contacts, on the
// real window: the page shown, browse and edit layouts, required fields, the save rules, delete,
// export, and the function code given back when the window goes.

#include "app/FunctionDispatcher.h"
#include "app/WindowRegistry.h"
#include "common/ConnectedModule.h"
#include "common/ModalDriver.h"
#include "common/ScriptedOpener.h"
#include "common/UserInput.h"
#include "common/WindowSteps.h"
#include "common/XlsxReader.h"
#include "controls/BitButton.h"
#include "controls/DBCheckBox.h"
#include "controls/DBDateEdit.h"
#include "controls/DBEdit.h"
#include "controls/DBMemo.h"
#include "controls/DataGrid.h"
#include "controls/TaggedGroupBox.h"
#include "export/GridExport.h"
#include "premises/ReferenceDataWindow.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QAction>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QtTest>
#include <cmath>

namespace {

// The browse group of buttons; inLayout treats every name listed here as enabled in browse and
// disabled in edit.
const QStringList kBrowseButtons{"refreshButton", "exportButton", "addButton", "editButton", "deleteButton"};
// The edit group, which inLayout treats the opposite way.
const QStringList kEditButtons{"saveButton", "cancelButton"};

QString today()
{
    // This yyyy-MM-dd text is what the date edits show and what the stored expand9 must start
    // with.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// The contrast of two colours as the web's accessibility guidelines define it (1 to 21).
double contrast(const QColor& a, const QColor& b)
{
    // Each channel from 0 to 1 is made linear: values at or below 0.03928 are divided by 12.92,
    // and the rest go through the 2.4 power curve; the three results are then weighted into one
    // luminance.
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double one = luminance(a);
    const double other = luminance(b);
    // The lighter luminance plus 0.05 over the darker plus 0.05; black on white gives 1.05 / 0.05
    // = 21, and two equal colours give 1.
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

// The edits and memos of an entry box whose value does not read clearly: greyed (disabled) or
// drawn at less than 4.5:1 against their background.
QStringList unreadable(const QWidget* box)
{
    QStringList names;
    for (const QWidget* field : box->findChildren<QWidget*>()) {
        // Only line edits and memos are checked; check boxes and the other widgets are skipped.
        const bool text = qobject_cast<const QLineEdit*>(field) || qobject_cast<const DBMemo*>(field);
        if (!text)
            continue;
        // Colours are read from the group the widget is drawn with: Active when it is enabled,
        // Disabled when it is not.
        const QPalette::ColorGroup group = field->isEnabled() ? QPalette::Active : QPalette::Disabled;
        const QPalette& colours = field->palette();
        // A disabled field counts as unreadable whatever its colours.
        if (!field->isEnabled() ||
            contrast(colours.color(group, QPalette::Text), colours.color(group, QPalette::Base)) < 4.5)
            names << (field->objectName().isEmpty() ? field->parentWidget()->objectName() : field->objectName());
    }
    return names;
}

} // namespace

// Each test gets a fresh seeded module and opener from init, and cleanup removes the window, then
// the opener, then the module.
class ReferenceDataTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensOnlyThePageOfItsKind_data();
    void opensOnlyThePageOfItsKind();
    void eventIsAddedWithItsTitleRequired();
    void savedEventListIsReadAgain();
    void editOnAnEmptyListDoesNothing_data();
    void editOnAnEmptyListDoesNothing();
    void contactsFollowTheirDuplicateRule();
    void deleteAsksWithTheKindsLabel_data();
    void deleteAsksWithTheKindsLabel();
    void exportWritesTheCurrentList_data();
    void exportWritesTheCurrentList();
    void closingGivesTheFunctionCodeBack_data();
    void closingGivesTheFunctionCodeBack();

private:
    void open(FunctionCode code)
    {
        // The codes are set before the window is built; the code given here decides which page the
        // tests expect the window to show.
        Shared().previousFunctionCode = FunctionCode::HomePage;
        Shared().currentFunctionCode = code;
        m_window = std::make_unique<ReferenceDataWindow>();
        m_window->show();
        // The existing note explains the wait: focus checks only work on the active window.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get())); // focus checks need the active window
    }
    // T defaults to QWidget for checks that need only the base class.
    template <class T = QWidget> T* widget(const QString& name) const { return childOf<T>(m_window.get(), name); }
    void click(const QString& button) { QVERIFY(clickButton(m_window.get(), button)); }
    void type(const QString& edit, const QString& text)
    {
        QWidget* target = widget(edit);
        // Keys for a date edit have to go to its inner line edit.
        if (auto* date = qobject_cast<DBDateEdit*>(target))
            target = date->lineEdit();
        target->setFocus();
        typeText(target, text);
    }
    void clickRow(const QString& grid, int row)
    {
        QTableView* view = widget<DataGrid>(grid)->view();
        // Clicks the centre of the row's first cell, so the current row changes through the view
        // itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
    }
    // The browse layout: list, "新增" … "导出" and the menu enabled, entry box, "保存" and
    // "取消" disabled; the edit layout the other way round.
    bool inLayout(bool browse, const QString& grid, const QString& box) const
    {
        QStringList on = kBrowseButtons;
        on << grid;
        QStringList off = kEditButtons;
        // In edit mode the two groups trade places, so the browse buttons and the list must be
        // disabled and save and cancel enabled.
        if (!browse)
            std::swap(on, off);
        // In browse the entry box must not take input, and in edit it must.
        if (takesInput(box) == browse)
            return false;
        for (const QString& name : on)
            if (!widget(name)->isEnabled())
                return false;
        for (const QString& name : off)
            if (widget(name)->isEnabled())
                return false;
        // Every non-separator menu action must be enabled exactly when the window is browsing.
        for (QAction* action : widget<QMenu>("contextMenu")->actions())
            if (!action->isSeparator() && action->isEnabled() != browse)
                return false;
        return true;
    }
    // The entry box lets its values be changed: its first edit is not read-only.
    bool takesInput(const QString& box) const
    {
        const auto* first = widget(box)->findChild<DBEdit*>();
        // Only the first DBEdit in the box is checked, standing in for the whole box.
        return first->isEnabled() && !first->isReadOnly();
    }
    bool inBrowseLayout(const QString& grid, const QString& box) const { return inLayout(true, grid, box); }
    bool inEditLayout(const QString& grid, const QString& box) const { return inLayout(false, grid, box); }
    int lastIdentifier() const { return m_folder->scalar(QStringLiteral("select max(id) from maxvalue")).toInt(); }
    int count(int flag) const
    {
        // Flag 10 holds events and 33 holds contacts in the rows that init seeds.
        return m_folder->scalar(QStringLiteral("select count(*) from baseinfo where flag = %1").arg(flag)).toInt();
    }

    std::unique_ptr<ConnectedModule> m_module;
    TestFolder* m_folder = nullptr;
    ScriptedMessages* m_messages = nullptr;
    // The export tests read the paths it recorded through opened().
    std::unique_ptr<ScriptedOpener> m_opener;
    DataModule* m_dm = nullptr;
    std::unique_ptr<ReferenceDataWindow> m_window;
};

void ReferenceDataTest::init()
{
    m_module = std::make_unique<ConnectedModule>([](TestFolder& folder) {
        // Events, contacts (one carries a code, as if written by another program) and rows of
        // other kinds that neither list may show.
        folder.execSqlite("insert into baseinfo(id,flag,code,expand9,expand11,expand20,expand30) values"
                          "(20,10,'停水通知','2024-03-05 08:30:00',1,'周五停水一天','提前通知住户'),"
                          "(21,10,'电梯维修','2024-04-12 00:00:00',0,'二号楼电梯故障',null),"
                          "(22,10,'宿舍检查','2024-05-20 14:00:00',0,null,null)");
        // Two contacts with flag 33: 30 has no code, and 31 has a code equal to its name, which is
        // what the duplicate test matches against.
        folder.execSqlite(
            "insert into baseinfo(id,flag,code,name,expand2,expand3,expand4,expand9,expand20) values"
            "(30,33,null,'华安物业','李明','0512-6688123','园区东路8号','2024-02-01 00:00:00','物业维修'),"
            "(31,33,'水电公司','水电公司','王芳','96196','解放路1号','2024-02-03 00:00:00',null)");
        // A department row and a flag-4 row, which neither list may show.
        folder.execSqlite("insert into baseinfo(id,flag,code,name) values(40,3,'40','生产部'),(41,4,'A101',null)");
        // With the counter at 41, the next identifier handed out is 42.
        folder.execSqlite("insert into maxvalue(tablename,id) values('baseinfo',41)");
    });
    m_folder = &m_module->folder;
    m_messages = &m_module->messages;
    m_dm = m_module->dm.get();
    // Created after the module, and reset before it in cleanup.
    m_opener = std::make_unique<ScriptedOpener>();
}

void ReferenceDataTest::cleanup()
{
    m_window.reset();
    m_opener.reset();
    m_module.reset();
}

void ReferenceDataTest::opensOnlyThePageOfItsKind_data()
{
    QTest::addColumn<FunctionCode>("code");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("otherPage");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("firstRow");
    QTest::addColumn<QString>("screenshot");
    // Each row names the page, grid and entry box of one kind, plus the captions and first-row
    // values that kind's list should show.
    QTest::newRow("events") << FunctionCode::Events << "eventsPage"
                            << "contactsPage"
                            << "eventsGrid"
                            << "eventEntryBox" << QStringList{"事件标题", "发生日期", "已完成"}
                            << QStringList{"停水通知", "2024-03-05", "true"} << "events";
    QTest::newRow("contacts") << FunctionCode::Contacts << "contactsPage"
                              << "eventsPage"
                              << "contactsGrid"
                              << "contactEntryBox" << QStringList{"名称", "联系人", "联系电话", "联系地址", "登记时间"}
                              << QStringList{"华安物业", "李明", "0512-6688123", "园区东路8号", "2024-02-01"}
                              << "contacts";
}

void ReferenceDataTest::opensOnlyThePageOfItsKind()
{
    QFETCH(FunctionCode, code);
    QFETCH(QString, page);
    QFETCH(QString, otherPage);
    QFETCH(QString, grid);
    QFETCH(QString, box);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, firstRow);
    QFETCH(QString, screenshot);
    open(code);

    QVERIFY(widget(page)->isVisible());
    QVERIFY(!widget(otherPage)->isVisible());
    QVERIFY(inBrowseLayout(grid, box));
    // Every button, in browse or edit, carries the function code as its tag.
    for (const QString& button : kBrowseButtons + kEditButtons)
        QCOMPARE(widget<BitButton>(button)->tag(), toInt(code));
    QStringList menu;
    for (QAction* action : widget<QMenu>("contextMenu")->actions())
        menu << (action->isSeparator()
                     ? QStringLiteral("-")
                     : action->text() + ' ' + action->shortcut().toString() + (action->isVisible() ? "" : " hidden"));
    // The export action has no shortcut, so its entry ends with the trailing space.
    QCOMPARE(menu, (QStringList{"新增 Ctrl+A", "修改 Ctrl+E", "删除 Ctrl+D", "-", "用Excel导出数据 "}));

    auto* list = widget<DataGrid>(grid);
    QStringList shown;
    for (GridColumn* column : list->visibleColumns())
        shown << column->caption();
    QCOMPARE(shown, captions);
    QCOMPARE(list->model()->totalRows(), code == FunctionCode::Events ? 3 : 2); // only rows of its own flag
    QStringList cells;
    for (int column = 0; column < captions.size(); ++column)
        cells << list->model()->cellValue(0, column).toString();
    QCOMPARE(cells, firstRow);

    clickRow(grid, 1); // the entry box shows the record picked in the list
    auto* first = widget<DBEdit>(code == FunctionCode::Events ? "eventTitleEdit" : "contactNameEdit");
    // cellText is compared because the edit shows text, not the raw value.
    QCOMPARE(first->text(), list->model()->cellText(1, 0));
    QVERIFY(!saveScreenshot(m_window.get(), screenshot).isEmpty());

    // Browsing, the entry reads in normal text, and typing into it changes nothing.
    QCOMPARE(unreadable(widget(box)), QStringList());
    const QString before = first->text();
    first->setFocus();
    // Typing while browsing must leave the text and the dataset state unchanged.
    typeText(first, QStringLiteral("x"));
    QTest::keyClick(first, Qt::Key_Tab);
    QCOMPARE(first->text(), before);
    QCOMPARE(widget<DataGrid>(grid)->dataset()->state(), DatasetState::Browse);
    // 编辑 lets it be changed.
    click("editButton");
    // After 编辑 the box takes input, and the next line checks that it is still readable.
    QVERIFY(takesInput(box));
    QCOMPARE(unreadable(widget(box)), QStringList());
}

void ReferenceDataTest::eventIsAddedWithItsTitleRequired()
{
    open(FunctionCode::Events);
    Dataset& events = m_dm->events;
    click("addButton");
    // 新增 puts the dataset into insert at once and moves the focus to the title.
    QCOMPARE(events.state(), DatasetState::Insert);
    QVERIFY(inEditLayout("eventsGrid", "eventEntryBox"));
    QVERIFY(widget("eventTitleEdit")->hasFocus());
    const int id = lastIdentifier();
    // 42 is one more than the 41 that init put in the counter.
    QCOMPARE(id, 42);
    QCOMPARE(events.fieldByName("id").asInteger(), id);
    QCOMPARE(events.fieldByName("flag").asInteger(), 10);
    // A new event's date starts at today.
    QCOMPARE(widget<DBDateEdit>("eventDateEdit")->text(), today());

    // Without a title nothing is written and the window stays in edit mode.
    click("saveButton");
    QCOMPARE(m_messages->texts(), QStringList{"事件标题不能为空！"});
    QCOMPARE(m_messages->shown().first().title, QStringLiteral("提示信息"));
    QVERIFY(inEditLayout("eventsGrid", "eventEntryBox"));
    // Still the three seeded events: nothing was written.
    QCOMPARE(count(10), 3);

    // Enter moves on from an edit, but starts a new line in a memo.
    type("eventTitleEdit", QStringLiteral("热水器检修"));
    QTest::keyClick(widget("eventTitleEdit"), Qt::Key_Return);
    // Enter in the title moves the focus to the date's inner line edit.
    QCOMPARE(QApplication::focusWidget(), widget<DBDateEdit>("eventDateEdit")->lineEdit());
    type("eventContentMemo", QStringLiteral("三楼漏水"));
    QTest::keyClick(widget("eventContentMemo"), Qt::Key_Return);
    // The Return before this stays in the memo as a line break, which shows up in the stored
    // "三楼漏水\n已报修".
    typeText(widget("eventContentMemo"), QStringLiteral("已报修"));
    QVERIFY(widget("eventContentMemo")->hasFocus());
    type("eventHandlingMemo", QStringLiteral("更换阀门"));
    widget("eventDoneCheck")->setFocus();
    // Space ticks the check box, which is stored as True in expand11.
    QTest::keyClick(widget("eventDoneCheck"), Qt::Key_Space);
    click("saveButton");

    // Still only the empty-title notice, since the messages were not cleared; the save added none.
    QCOMPARE(m_messages->texts().size(), 1);
    QCOMPARE(m_folder->rows(
                 QStringLiteral("select flag, code, expand20, expand30, expand11 from baseinfo where id = %1").arg(id)),
             QStringList{QStringLiteral("10|热水器检修|三楼漏水\n已报修|更换阀门|True")});
    // Only the date part of expand9 is checked, not the time.
    QVERIFY(m_folder->scalar(QStringLiteral("select expand9 from baseinfo where id = %1").arg(id))
                .toString()
                .startsWith(today()));
    QCOMPARE(events.state(), DatasetState::Browse);
    QVERIFY(inBrowseLayout("eventsGrid", "eventEntryBox"));
    QCOMPARE(widget<DataGrid>("eventsGrid")->model()->totalRows(), 4);

    // Cancel drops a new record.
    click("addButton");
    type("eventTitleEdit", QStringLiteral("作废"));
    // Cancel leaves no row behind, in the table or in the list.
    click("cancelButton");
    QVERIFY(inBrowseLayout("eventsGrid", "eventEntryBox"));
    QCOMPARE(count(10), 4);
    QCOMPARE(widget<DataGrid>("eventsGrid")->model()->totalRows(), 4);
}

void ReferenceDataTest::savedEventListIsReadAgain()
{
    open(FunctionCode::Events);
    Dataset& events = m_dm->events;
    // In list order, row 2 is event 22.
    clickRow("eventsGrid", 2);
    QCOMPARE(events.fieldByName("code").asString(), QStringLiteral("宿舍检查"));
    click("editButton");
    QCOMPARE(events.state(), DatasetState::Edit);
    QVERIFY(inEditLayout("eventsGrid", "eventEntryBox"));
    QVERIFY(widget("eventTitleEdit")->hasFocus());

    // The title of another event is accepted: events have no duplicate test.
    auto* title = widget<DBEdit>("eventTitleEdit");
    // selectAll makes the typed text replace the old title.
    title->selectAll();
    typeText(title, QStringLiteral("电梯维修"));
    click("saveButton");
    QVERIFY(m_messages->shown().isEmpty());
    // Event 22 now has the same title as event 21.
    QCOMPARE(m_folder->scalar("select code from baseinfo where id = 22").toString(), QStringLiteral("电梯维修"));
    QCOMPARE(events.recNo(), 0); // read again: back at the first row
    QCOMPARE(events.fieldByName("code").asString(), QStringLiteral("停水通知"));
    QVERIFY(inBrowseLayout("eventsGrid", "eventEntryBox"));
}

void ReferenceDataTest::editOnAnEmptyListDoesNothing_data()
{
    QTest::addColumn<FunctionCode>("code");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("box");
    QTest::newRow("events") << FunctionCode::Events << "eventsGrid"
                            << "eventEntryBox";
    QTest::newRow("contacts") << FunctionCode::Contacts << "contactsGrid"
                              << "contactEntryBox";
}

void ReferenceDataTest::editOnAnEmptyListDoesNothing()
{
    QFETCH(FunctionCode, code);
    QFETCH(QString, grid);
    QFETCH(QString, box);
    // Every event and contact is removed before the window opens, so its list starts empty.
    m_folder->exec("delete from baseinfo where flag in (10, 33)");
    open(code);
    Dataset& rows = code == FunctionCode::Events ? m_dm->events : m_dm->contacts;
    click("editButton");
    // With no row to edit, 编辑 leaves the dataset browsing.
    QCOMPARE(rows.state(), DatasetState::Browse);
    QVERIFY(inBrowseLayout(grid, box));
    click("deleteButton"); // nothing to delete: no question
    QVERIFY(m_messages->shown().isEmpty());
    // Also counts rows with no flag, so a blank record written by the edit or delete attempt would
    // show up here.
    QCOMPARE(m_folder->scalar("select count(*) from baseinfo where flag in (10, 33) or flag is null").toInt(), 0);
}

void ReferenceDataTest::contactsFollowTheirDuplicateRule()
{
    open(FunctionCode::Contacts);
    Dataset& contacts = m_dm->contacts;

    click("addButton");
    QVERIFY(inEditLayout("contactsGrid", "contactEntryBox"));
    QVERIFY(widget("contactNameEdit")->hasFocus());
    // A new contact starts with flag 33 and today's date, and an empty name is refused like an
    // empty event title.
    QCOMPARE(contacts.fieldByName("flag").asInteger(), 33);
    QCOMPARE(widget<DBDateEdit>("contactDateEdit")->text(), today());
    click("saveButton");
    QCOMPARE(m_messages->texts(), QStringList{"名称不能为空！"});
    QVERIFY(inEditLayout("contactsGrid", "contactEntryBox"));

    // The same name as another contact is accepted: the test compares names with codes, and
    // contacts written here carry none.
    m_messages->clear();
    // The name matches contact 30, which has no code, so it is not treated as taken.
    type("contactNameEdit", QStringLiteral("华安物业"));
    type("contactPersonEdit", QStringLiteral("赵强"));
    type("contactPhoneEdit", QStringLiteral("13800001111"));
    type("contactAddressEdit", QStringLiteral("东环路2号"));
    type("contactDescriptionMemo", QStringLiteral("夜间值班"));
    click("saveButton");
    QVERIFY(m_messages->shown().isEmpty());
    QVERIFY(inBrowseLayout("contactsGrid", "contactEntryBox"));
    QCOMPARE(m_folder->rows("select flag, code, expand2, expand3, expand4, expand20 from baseinfo"
                            " where name = '华安物业' and id = 42"),
             QStringList{QStringLiteral("33||赵强|13800001111|东环路2号|夜间值班")});
    QVERIFY(m_folder->scalar("select expand9 from baseinfo where id = 42").toString().startsWith(today()));
    // The two seeded contacts plus this new one.
    QCOMPARE(count(33), 3);

    // A name that is the code of a contact is taken.
    click("addButton");
    // The blanks around the name do not stop it from matching contact 31's code.
    type("contactNameEdit", QStringLiteral("  水电公司 "));
    click("saveButton");
    QCOMPARE(m_messages->texts(), QStringList{"此联系表已经存在，请输入其他联系表！"});
    QVERIFY(inEditLayout("contactsGrid", "contactEntryBox"));
    // The refused save keeps the insert open, so cancel is still needed to drop it.
    QCOMPARE(contacts.state(), DatasetState::Insert);
    QCOMPARE(count(33), 3);
    click("cancelButton");
    QVERIFY(inBrowseLayout("contactsGrid", "contactEntryBox"));
    QCOMPARE(count(33), 3);

    // An edit under the row's own name and code is accepted and posted where it stands; this
    // one starts with the menu's shortcut in the list.
    m_messages->clear();
    // locate moves the dataset cursor to contact 31; its position is kept to compare after the
    // save.
    QVERIFY(contacts.locate("id", 31));
    const int row = contacts.recNo();
    QTableView* list = widget<DataGrid>("contactsGrid")->view();
    list->setFocus();
    // Ctrl+E on the list works through the menu's 修改 shortcut.
    QTest::keyClick(list, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(contacts.state(), DatasetState::Edit);
    // The row's code is remembered when the edit starts, which is why saving under its own code is
    // not refused.
    QCOMPARE(Shared().editOldCode, QStringLiteral("水电公司"));
    auto* phone = widget<DBEdit>("contactPhoneEdit");
    phone->selectAll();
    typeText(phone, QStringLiteral("96196-2"));
    click("saveButton");
    QVERIFY(m_messages->shown().isEmpty());
    // The cursor stays on the same row, unlike the events save, which reread the list.
    QCOMPARE(contacts.recNo(), row);
    QCOMPARE(m_folder->scalar("select expand3 from baseinfo where id = 31").toString(), QStringLiteral("96196-2"));

    // Renamed to another contact's code: refused; a name with a quote is stored as typed.
    QVERIFY(contacts.locate("id", 30));
    click("editButton");
    auto* name = widget<DBEdit>("contactNameEdit");
    name->selectAll();
    typeText(name, QStringLiteral("水电公司"));
    // Contact 30 takes contact 31's code as its name, so the save is refused and the edit stays
    // open.
    click("saveButton");
    QCOMPARE(m_messages->texts(), QStringList{"此联系表已经存在，请输入其他联系表！"});
    QCOMPARE(contacts.state(), DatasetState::Edit);
    name->selectAll();
    typeText(name, QStringLiteral("O'Brien 联络处"));
    click("saveButton");
    // Still only the refusal message, since the messages were not cleared; the save with the quote
    // added none.
    QCOMPARE(m_messages->texts().size(), 1);
    QCOMPARE(m_folder->scalar("select name from baseinfo where id = 30").toString(), QStringLiteral("O'Brien 联络处"));
    QVERIFY(inBrowseLayout("contactsGrid", "contactEntryBox"));
}

void ReferenceDataTest::deleteAsksWithTheKindsLabel_data()
{
    QTest::addColumn<FunctionCode>("code");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("question");
    QTest::newRow("events") << FunctionCode::Events << 10 << "eventsGrid"
                            << "是否要删除该事件信息";
    QTest::newRow("contacts") << FunctionCode::Contacts << 33 << "contactsGrid"
                              << "是否要删除该联系表";
}

void ReferenceDataTest::deleteAsksWithTheKindsLabel()
{
    QFETCH(FunctionCode, code);
    QFETCH(int, flag);
    QFETCH(QString, grid);
    QFETCH(QString, question);
    open(code);
    const int before = count(flag);
    clickRow(grid, 1);
    // The id of the row about to be deleted, kept so its absence can be checked later.
    const QString id = (code == FunctionCode::Events ? m_dm->events : m_dm->contacts).fieldByName("id").asString();

    m_messages->answerNext(MsgAnswer::No);
    click("deleteButton");
    QCOMPARE(m_messages->texts(), QStringList{question});
    QCOMPARE(m_messages->shown().first().buttons, MsgButtons::YesNo);
    // Answering No leaves the count unchanged.
    QCOMPARE(count(flag), before);

    // The menu item does the same; Yes deletes at once.
    m_messages->answerNext(MsgAnswer::Yes);
    // The context menu's delete action asks the same question; the scripted Yes answers it.
    QVERIFY(triggerAction(childOf<QAction>(widget<QMenu>("contextMenu"), "deleteAction")));
    QCOMPARE(count(flag), before - 1);
    // The id goes into the SQL text as the number read above.
    QVERIFY(m_folder->rows("select id from baseinfo where id = " + id).isEmpty());
    QCOMPARE(widget<DataGrid>(grid)->model()->totalRows(), before - 1);
}

void ReferenceDataTest::exportWritesTheCurrentList_data()
{
    QTest::addColumn<FunctionCode>("code");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QString>("firstCell");
    QTest::newRow("events") << FunctionCode::Events << QStringList{"事件标题", "发生日期", "已完成"} << "停水通知";
    QTest::newRow("contacts") << FunctionCode::Contacts
                              << QStringList{"名称", "联系人", "联系电话", "联系地址", "登记时间"} << "华安物业";
}

void ReferenceDataTest::exportWritesTheCurrentList()
{
    QFETCH(FunctionCode, code);
    QFETCH(QStringList, header);
    QFETCH(QString, firstCell);
    open(code);
    click("exportButton");
    // Exporting opens exactly the exported file, once.
    QCOMPARE(m_opener->opened(), QStringList{GridExport::exportPath()});
    // The file is written into the test folder.
    QCOMPARE(QFileInfo(GridExport::exportPath()).absolutePath() + '/', m_folder->path());
    XlsxReader book(GridExport::exportPath());
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    QCOMPARE(book.rowValues(0), header);
    // One row for each record of the kind, plus the header row.
    QCOMPARE(book.rowCount(), (code == FunctionCode::Events ? 3 : 2) + 1);
    QCOMPARE(book.cell(1, 0).value, firstCell);

    // The menu item exports the same list.
    QVERIFY(triggerAction(childOf<QAction>(widget<QMenu>("contextMenu"), "exportAction")));
    // The menu's export opens the file a second time, and still no message is shown.
    QCOMPARE(m_opener->opened().size(), 2);
    QVERIFY(m_messages->shown().isEmpty());
}

void ReferenceDataTest::closingGivesTheFunctionCodeBack_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<FunctionCode>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("page");
    QTest::newRow("events") << "eventsAction" << FunctionCode::Events << "事件记录"
                            << "eventsPage";
    QTest::newRow("contacts") << "contactsAction" << FunctionCode::Contacts << "联系表"
                              << "contactsPage";
}

void ReferenceDataTest::closingGivesTheFunctionCodeBack()
{
    QFETCH(QString, action);
    QFETCH(FunctionCode, code);
    QFETCH(QString, title);
    QFETCH(QString, page);
    // Current is set to the home page so the test can see the window switch the code and then give
    // it back.
    Shared().currentFunctionCode = FunctionCode::HomePage;
    // The row count of the kind before the window opens, for checking that the abandoned add kept
    // nothing.
    const int rows = count(code == FunctionCode::Events ? 10 : 33);

    FunctionCode codeWhileOpen = FunctionCode::None;
    QString titleWhileOpen;
    bool pageShown = false;
    bool modal = false;
    // The handler runs while the window is open as a modal window; it records what the window
    // shows, starts an add and closes the window mid-add.
    onModal<ReferenceDataWindow>([&](ReferenceDataWindow* window) {
        codeWhileOpen = Shared().currentFunctionCode;
        titleWhileOpen = window->windowTitle();
        pageShown = childOf<QWidget>(window, page)->isVisible();
        modal = window->isModal();
        // Closed in the middle of an add: the record is not kept.
        QVERIFY(clickButton(window, "addButton"));
        window->close();
    });
    FunctionDispatcher dispatcher;
    // The dispatcher knows the program's windows only after they are registered, and then runs
    // them by action name.
    registerProgramWindows(dispatcher);
    QVERIFY(dispatcher.canRun(action));
    dispatcher.dispatch(action);
    // While the window was open, the current code was that of its kind.
    QCOMPARE(codeWhileOpen, code);
    QCOMPARE(titleWhileOpen, title);
    QVERIFY(pageShown);
    QVERIFY(modal);
    // After the window closed, both codes are back to the home page.
    QCOMPARE(Shared().currentFunctionCode, FunctionCode::HomePage);
    QCOMPARE(Shared().previousFunctionCode, FunctionCode::HomePage);
    QVERIFY(!m_dm->events.isEditing() && !m_dm->contacts.isEditing());
    // Closing during the add left no dataset editing and no new row.
    QCOMPARE(count(code == FunctionCode::Events ? 10 : 33), rows);
    QVERIFY(m_messages->shown().isEmpty());
}

QTEST_MAIN(ReferenceDataTest)
#include "tst_referencedata.moc"
