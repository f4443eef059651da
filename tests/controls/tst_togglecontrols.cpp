// The control routines (toggleControls, setPopupMenuEnabled, confirmDelete), the reference-row
// controller on a real window, and the form opener.

#include "ControlsWindow.h"
#include "controls/ControlRoutines.h"
#include "controls/GuardedApplication.h"
#include "controls/ReferenceRowEditor.h"
#include "controls/Tagged.h"
#include "controls/WindowOpener.h"
#include "data/engine/DatabaseError.h"
#include "support/SharedHelpers.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// A window of a function for the opener: counts the live instances; can fail while showing.
class FunctionWindow : public QDialog {
public:
    // The count goes up in the constructor and down in the destructor. Its return to 0 shows that
    // each window the opener made was freed.
    static inline int alive = 0;
    // This is static, so it is set only around one call and reset straight after; otherwise it
    // would make later shows fail too.
    static inline bool failOnShow = false;
    FunctionWindow()
    {
        ++alive;
        setWindowTitle(QStringLiteral("设计标题"));
        resize(300, 200);
    }
    ~FunctionWindow() override { --alive; }

protected:
    // The base handler runs first, so the window is already on screen when the error is thrown,
    // and the opener must still let it close and free it.
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        if (failOnShow)
            throw DatabaseError(QStringLiteral("窗口打开失败"));
    }
};

// When this constructor throws, the language destroys the FunctionWindow base that was already
// built, which lowers alive again, and the exception passes to whoever called new.
class FailingWindow : public FunctionWindow {
public:
    FailingWindow() { throw DatabaseError(QStringLiteral("创建失败")); }
};

} // namespace

class TestToggleControls : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void togglesOnlyTheTaggedKinds();
    void popupMenuItemsAllFollow();
    void confirmDelete_data();
    void confirmDelete();
    void controllerAddsAndSaves();
    void controllerEditsAndRefusesATakenCode();
    void controllerCancelsAndDeletes();
    void openerShowsCentredModalAndFrees();
    void openerFreesWhenShowingFails();

private:
    ReferenceRowEditor& controller() { return SharedHelpers::get<ReferenceRowEditor>(); }
    // In the empty-query row of confirmDelete this still lists all four codes. So it does not
    // follow the beds dataset's current SQL.
    QStringList codes() const { return m_fixture->column(QStringLiteral("code")); }
    // Enabled flags of the window's own buttons and grid, in a fixed order.
    QString layoutState() const
    {
        // An uppercase letter means enabled, in the order grid, add, save, cancel. "GDsc" is the
        // browsing layout and "gdSC" the editing one.
        return QStringLiteral("%1%2%3%4")
            .arg(m_window->grid->isEnabled() ? 'G' : 'g')
            .arg(m_window->addButton->isEnabled() ? 'D' : 'd')
            .arg(m_window->saveButton->isEnabled() ? 'S' : 's')
            .arg(m_window->cancelButton->isEnabled() ? 'C' : 'c');
    }

    std::unique_ptr<ControlsFixture> m_fixture;
    std::unique_ptr<ControlsWindow> m_window;
};

// The test waits for the window to be active, not just exposed, because later checks expect the
// code box to take keyboard focus.
void TestToggleControls::init()
{
    m_fixture = std::make_unique<ControlsFixture>();
    Shared().currentFunctionCode = FunctionCode::Beds;
    m_window = std::make_unique<ControlsWindow>(*m_fixture->dm);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// The window is freed first because it was built over the fixture's data module.
void TestToggleControls::cleanup()
{
    m_window.reset();
    m_fixture.reset();
}

// The flag string follows the order of all. With true, only widgets tagged 14 flip, while 18 stays
// as it is. With false, every BitButton, DataGrid and TaggedGroupBox flips. QPushButton, QLineEdit
// and buttons inside the owned QDialog are never touched.
void TestToggleControls::togglesOnlyTheTaggedKinds()
{
    QWidget window;
    auto* tagged = new BitButton(QStringLiteral("新增"), &window);
    tagged->setTag(14);
    auto* startsDisabled = new BitButton(QStringLiteral("保存"), &window);
    startsDisabled->setTag(14);
    startsDisabled->setEnabled(false);
    auto* otherCode = new BitButton(QStringLiteral("刷新"), &window);
    otherCode->setTag(18);
    auto* grid = new DataGrid(&window);
    grid->setTag(14);
    auto* box = new TaggedGroupBox(QStringLiteral("输入框"), &window);
    box->setTag(14);
    auto* inBox = new BitButton(QStringLiteral("框内"), box);
    inBox->setTag(14);
    // A box of another code, disabled: its button is switched by its own flag all the same.
    auto* closedBox = new TaggedGroupBox(QStringLiteral("别的"), &window);
    closedBox->setTag(18);
    closedBox->setEnabled(false);
    auto* inClosedBox = new BitButton(QStringLiteral("里面"), closedBox);
    inClosedBox->setTag(14);
    // Kinds that are never switched, tag or not.
    auto* plain = new QPushButton(QStringLiteral("普通"), &window);
    setTag(plain, 14);
    auto* edit = new QLineEdit(&window);
    setTag(edit, 14);
    // A dialog the window owns keeps its own buttons as they are.
    auto* dialog = new QDialog(&window);
    auto* inDialog = new BitButton(QStringLiteral("确认"), dialog);
    inDialog->setTag(14);
    QCOMPARE(tagOf(plain), 14);
    QCOMPARE(tagOf(tagged), 14);
    setTag(tagged, 14); // through the helper, the declared property is the one set
    QCOMPARE(tagged->tag(), 14);

    const QList<QWidget*> all = {tagged,    startsDisabled, otherCode, grid, box,     inBox,
                                 closedBox, inClosedBox,    plain,     edit, inDialog};
    // This reads WA_ForceDisabled, the widget's own flag, rather than isEnabled. isEnabled would
    // also be false under a disabled parent, so it would hide inClosedBox's own state.
    auto own = [&all] {
        QString flags;
        for (QWidget* widget : all)
            flags += widget->testAttribute(Qt::WA_ForceDisabled) ? '0' : '1';
        return flags;
    };
    // At the start only startsDisabled and closedBox have their own flag set.
    QCOMPARE(own(), QStringLiteral("10111101111"));
    toggleControls(&window, true);
    // The widgets tagged 14 flipped: tagged, grid, box, inBox and inClosedBox went off, and
    // startsDisabled came on. otherCode and closedBox, both tagged 18, kept their flags.
    QCOMPARE(own(), QStringLiteral("01100000111"));
    // Enabling the box proves the child's own flag was set, not just inherited.
    closedBox->setEnabled(true);
    QVERIFY(!inClosedBox->isEnabled()); // it was switched off although its box was off
    // The box is disabled again, so the next flip is compared against the starting string.
    closedBox->setEnabled(false);
    toggleControls(&window, true);
    QCOMPARE(own(), QStringLiteral("10111101111"));

    // Without the function code every switched kind flips, whatever its tag.
    toggleControls(&window, false);
    // All eleven are compared. The eight of the switched kinds flip whatever their tag, so
    // otherCode goes off and closedBox comes on. plain, edit and inDialog keep their flags.
    QCOMPARE(own(), QStringLiteral("01000010111"));
    toggleControls(&window, false);
    // A second flip restores the start, so each call inverts rather than sets.
    QCOMPARE(own(), QStringLiteral("10111101111"));
}

// Item 1 is disabled beforehand, yet enabling the menu turns on every action, that one and the
// separator included. The call sets every item rather than restoring earlier states.
void TestToggleControls::popupMenuItemsAllFollow()
{
    QMenu menu;
    QList<QAction*> items = {menu.addAction(QStringLiteral("新增")), menu.addAction(QStringLiteral("修改"))};
    items << menu.addSeparator() << menu.addAction(QStringLiteral("用Excel导出数据"));
    items[1]->setEnabled(false);
    setPopupMenuEnabled(&menu, false);
    for (QAction* item : items)
        QVERIFY(!item->isEnabled());
    setPopupMenuEnabled(&menu, true);
    for (QAction* item : items)
        QVERIFY(item->isEnabled());
}

// The answer travels as an int and is cast back to MsgAnswer in the test.
void TestToggleControls::confirmDelete_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("yes deletes the current bed")
        << "select * from baseinfo where flag=4" << int(MsgAnswer::Yes) << QStringList({"A102", "B201", "B202"});
    QTest::newRow("no keeps it") << "select * from baseinfo where flag=4" << int(MsgAnswer::No)
                                 << QStringList({"A101", "A102", "B201", "B202"});
    QTest::newRow("yes on an empty query deletes nothing")
        << "select * from baseinfo where flag=99" << int(MsgAnswer::Yes)
        << QStringList({"A101", "A102", "B201", "B202"});
}

void TestToggleControls::confirmDelete()
{
    QFETCH(QString, sql);
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    Dataset& beds = m_fixture->dm->beds;
    beds.setSql(sql);
    beds.open();
    // The answer is queued before the call so the scripted question can take it.
    m_fixture->messages.answerNext(MsgAnswer(answer));
    ::confirmDelete(beds, QStringLiteral("铺位信息"));
    // The same question comes in every row, the empty-query row included. Only the answer and the
    // rows decide what is deleted.
    QCOMPARE(m_fixture->messages.texts(), QStringList({"是否要删除该铺位信息"}));
    QCOMPARE(m_fixture->messages.shown().first().title, QStringLiteral("提示信息"));
    QCOMPARE(m_fixture->messages.shown().first().buttons, MsgButtons::YesNo);
    // After open the current record is the first one, so Yes removes A101.
    QCOMPARE(codes(), left);
}

void TestToggleControls::controllerAddsAndSaves()
{
    Dataset& beds = m_fixture->dm->beds;
    QCOMPARE(layoutState(), QStringLiteral("GDsc"));
    const QString id = controller().beginAdd(beds, m_window->code, FlagKind::Bed, m_window.get(), true);
    QCOMPARE(id, QStringLiteral("2")); // the new database handed out 1 already
    QCOMPARE(beds.state(), DatasetState::Insert);
    QCOMPARE(beds.fieldByName(QStringLiteral("id")).asInteger(), 2);
    QCOMPARE(beds.fieldByName(QStringLiteral("flag")).asInteger(), 4);
    // While a record is pending, the grid and add button are off and save and cancel are on.
    QCOMPARE(layoutState(), QStringLiteral("gdSC"));
    // The check retries because focus arrives through event processing.
    QTRY_VERIFY(m_window->code->hasFocus());
    // The counter keeps one row per id handed out for baseinfo: 1 from before, and 2 from this
    // add.
    QCOMPARE(m_fixture->folder.rows(QStringLiteral("select id from maxvalue where tablename='baseinfo' order by id")),
             QStringList({"1", "2"}));

    // A code another bed has is refused, the record still pending.
    typeText(m_window->code, QStringLiteral("A101"));
    // The old code is empty for an insert. A refusal returns false and leaves the layout and the
    // stored rows as they were.
    QVERIFY(!controller().saveRecord(FlagKind::Bed, beds, QStringLiteral("A101"), QString(), QStringLiteral("铺位信息"),
                                     m_window.get(), true));
    QCOMPARE(m_fixture->messages.texts(), QStringList({"此铺位信息已经存在，请输入其他铺位信息！"}));
    QCOMPARE(beds.state(), DatasetState::Insert);
    QCOMPARE(layoutState(), QStringLiteral("gdSC"));
    QCOMPARE(codes().size(), 4);

    // A free code is posted and the beds reopened at the first row.
    m_window->code->clear();
    typeText(m_window->code, QStringLiteral("C9"));
    QVERIFY(controller().saveRecord(FlagKind::Bed, beds, QStringLiteral("C9"), QString(), QStringLiteral("铺位信息"),
                                    m_window.get(), true));
    QCOMPARE(beds.state(), DatasetState::Browse);
    QCOMPARE(beds.recNo(), 0);
    QCOMPARE(layoutState(), QStringLiteral("GDsc"));
    QCOMPARE(m_fixture->folder.rows(QStringLiteral("select id, code from baseinfo where flag=4 and code='C9'")),
             QStringList({"2|C9"}));
    QCOMPARE(m_window->grid->footerText("depositColumn"), QStringLiteral("5"));

    // A code of another flag kind does not count.
    QVERIFY(controller().checkCode(FlagKind::Event, QStringLiteral("A101"), true));
    QVERIFY(!controller().checkCode(FlagKind::Bed, QStringLiteral("a101"), true)); // codes compare without case
}

void TestToggleControls::controllerEditsAndRefusesATakenCode()
{
    Dataset& beds = m_fixture->dm->beds;
    beds.moveTo(0);
    // The record's current code is kept in the shared values. Passing it back as the old code lets
    // the record keep its own code.
    controller().beginEdit(beds, m_window->code, m_window.get(), true);
    QCOMPARE(Shared().editOldCode, QStringLiteral("A101"));
    QCOMPARE(beds.state(), DatasetState::Edit);
    QCOMPARE(layoutState(), QStringLiteral("gdSC"));
    QTRY_VERIFY(m_window->code->hasFocus());

    // A102 belongs to another bed, so it is refused with the same message, and the edit stays
    // open.
    QVERIFY(!controller().saveRecord(FlagKind::Bed, beds, QStringLiteral("A102"), Shared().editOldCode,
                                     QStringLiteral("铺位信息"), m_window.get(), true));
    QCOMPARE(m_fixture->messages.lastText(), QStringLiteral("此铺位信息已经存在，请输入其他铺位信息！"));
    QCOMPARE(beds.state(), DatasetState::Edit);

    // Its own unchanged code is free; an edit posts without reopening.
    m_window->deposit->setText(QStringLiteral("260"));
    beds.moveTo(2); // ignored while editing
    QVERIFY(controller().saveRecord(FlagKind::Bed, beds, QStringLiteral("A101"), Shared().editOldCode,
                                    QStringLiteral("铺位信息"), m_window.get(), true));
    QCOMPARE(beds.state(), DatasetState::Browse);
    QCOMPARE(layoutState(), QStringLiteral("GDsc"));
    // The edited row, id 20, stores the deposit box's 260 in expand12.
    QCOMPARE(m_fixture->folder.scalar(QStringLiteral("select expand12 from baseinfo where id=20")).toInt(), 260);
}

void TestToggleControls::controllerCancelsAndDeletes()
{
    Dataset& beds = m_fixture->dm->beds;
    controller().beginAdd(beds, m_window->code, FlagKind::Bed, m_window.get(), true);
    // Cancelling the insert leaves no new row, so the four codes remain.
    controller().cancelRecord(beds, m_window.get(), true);
    QCOMPARE(beds.state(), DatasetState::Browse);
    QCOMPARE(layoutState(), QStringLiteral("GDsc"));
    QCOMPARE(codes().size(), 4);

    // Row 1 is A102, the record that Yes removes.
    beds.moveTo(1);
    m_fixture->messages.answerNext(MsgAnswer::Yes);
    controller().deleteRecord(beds, QStringLiteral("铺位信息"));
    QCOMPARE(codes(), QStringList({"A101", "B201", "B202"}));

    // Nothing is asked on an empty query.
    m_fixture->messages.clear();
    beds.setSql(QStringLiteral("select * from baseinfo where flag=4 and code='none'"));
    beds.open();
    // Unlike confirmDelete, the controller asks nothing when there is no record.
    controller().deleteRecord(beds, QStringLiteral("铺位信息"));
    QVERIFY(m_fixture->messages.shown().isEmpty());
}

void TestToggleControls::openerShowsCentredModalAndFrees()
{
    WindowOpener& opener = SharedHelpers::get<WindowOpener>();
    opener.setMainWindow(m_window.get());
    // The main window is moved so that centring on its frame can be told apart from a default
    // position.
    m_window->move(60, 40);

    // The empty caption checks that the window keeps its own title.
    for (const QString& caption : {QStringLiteral("铺位信息"), QString()}) {
        QPointer<QWidget> shown;
        QString title;
        bool modal = false;
        QWidget* owner = nullptr;
        QPoint centre;
        // A zero-delay shot first runs inside the modal loop that showWindow enters. If no modal
        // widget is found, the values stay unset and the checks below fail.
        QTimer::singleShot(0, this, [&] {
            shown = QApplication::activeModalWidget();
            if (!shown)
                return;
            title = shown->windowTitle();
            modal = shown->isModal() && shown->isVisible();
            owner = shown->parentWidget();
            centre = shown->geometry().center();
            static_cast<QDialog*>(shown.data())->reject();
        });
        QCOMPARE(opener.showWindow<FunctionWindow>(caption), int(QDialog::Rejected));
        QCOMPARE(title, caption.isEmpty() ? QStringLiteral("设计标题") : caption);
        QVERIFY(modal);
        // The window gets no parent, yet it is centred on the main window's frame within 4 pixels.
        QCOMPARE(owner, nullptr);
        QVERIFY2((centre - m_window->frameGeometry().center()).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
        // The guarded pointer being null and alive at 0 show that the window was deleted after it
        // closed.
        QVERIFY(shown.isNull());
        QCOMPARE(FunctionWindow::alive, 0);
    }
}

void TestToggleControls::openerFreesWhenShowingFails()
{
    WindowOpener& opener = SharedHelpers::get<WindowOpener>();
    opener.setMainWindow(m_window.get());

    // The window's show handler fails: the error is shown, the window can still be closed,
    // and it is freed.
    FunctionWindow::failOnShow = true;
    // This rejects the window once the error has been shown, proving it can still close.
    QTimer::singleShot(0, this, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    opener.showWindow<FunctionWindow>(QStringLiteral("铺位信息"));
    // The flag is reset at once so the next part and later tests create windows that show
    // normally.
    FunctionWindow::failOnShow = false;
    QCOMPARE(m_fixture->messages.texts(), QStringList({"窗口打开失败"}));
    QCOMPARE(FunctionWindow::alive, 0);

    // A window that fails while being created is not left behind either.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, opener.showWindow<FailingWindow>(QString()));
    QCOMPARE(FunctionWindow::alive, 0);
}

// QTEST_MAIN is not used here because the program's own application class is needed, and qExec
// then runs each slot between init and cleanup.
int main(int argc, char* argv[])
{
    // The program's own application object, whose general handler shows escaped errors.
    GuardedApplication app(argc, argv);
    TestToggleControls test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_togglecontrols.moc"
