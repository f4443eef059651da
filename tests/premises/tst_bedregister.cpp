// The bed register end to end on its real widgets: listing and searching, adding, editing,
// saving with its checks, cancelling, deleting, the colours of occupied beds, captions from
// fields.ini, the browse and edit layouts, the keys, and what reaches the database.

#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "common/ConnectedModule.h"
#include "common/ModalDriver.h"
#include "common/ScriptedOpener.h"
#include "common/TestEngines.h"
#include "common/WindowSteps.h"
#include "controls/DBEdit.h"
#include "controls/DBMemo.h"
#include "controls/DataGrid.h"
#include "controls/ReferenceRowEditor.h"
#include "data/engine/DatabaseError.h"
#include "export/GridExport.h"
#include "premises/BedRegisterWindow.h"
#include "support/SharedValues.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTableView>
#include <QThread>
#include <QtTest>
#include <memory>
#include <thread>

// Drives the bed register window through its real widgets and checks what it shows against the
// baseinfo rows it reads and writes. Every test row from TestEngines::addRows runs the whole case,
// and init gives each test a fresh ConnectedModule: a folder with a four-caption fields.ini, four
// beds seeded with flag 4 plus one row of flag 3, and a newly opened window. The listedNumbers and
// bedRows helpers let a test compare the screen with storage, and editing() treats an enabled save
// button as edit mode. ScriptedMessages records each message box and supplies queued answers.
// cleanup destroys the window before the module it depends on.
class BedRegisterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase() { initProgramResources(); }
    void init();
    void cleanup();

    void showsEveryBedWithCaptionsFooterAndBrowseLayout();
    void quickLocate_data();
    void quickLocate();
    void addStoresTheTrimmedNumberWithZeroCharges();
    void addedBedAppearsInTheReopenedVacantList();
    void saveRefused_data();
    void saveRefused();
    void twoClerksSavingOneNewNumberAtOnceKeepItOnce();
    void editSavedUnchangedOrRenumberedOntoAnotherBed();
    void cancelledAddLeavesNoBed();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void editWithEmptyListIsRefused();
    void occupiedBedsAreHighlightedInEveryColumn();
    void chargeThatIsNotANumberWarnsOnExitAndBlocksSave();
    void entryPanelIsReadOnlyWhileBrowsing();
    void enterMovesThroughTheEntryPanelButNotOutOfTheMemo();
    void menuShortcutsWorkOnlyWhileBrowsing();
    void closingWhileEditingDiscardsThePendingBed();
    void exportWritesTheBedList();
    void toolbarActionOpensTheRegister();

private:
    // Finds a named descendant of the current window, cast to T (QWidget by default).
    template <class T = QWidget> T* child(const QString& name) const { return childOf<T>(m_window.get(), name); }
    // A failed QVERIFY here returns from this helper only; the failure is recorded but the calling
    // test runs on.
    void click(const QString& button) const { QVERIFY(clickButton(m_window.get(), button)); }
    // The bed numbers the list shows, top to bottom.
    QStringList listedNumbers() const;
    // Each row comes back as one string with its columns joined by "|". Rows are ordered by id so
    // comparisons stay stable, and flag=4 keeps out the flag-3 row A103.
    QStringList bedRows(const QString& columns = QStringLiteral("code")) const
    {
        return m_folder->rows(QStringLiteral("select %1 from baseinfo where flag=4 order by id").arg(columns));
    }
    // Used both ways: true means the window is in add or edit mode, false means it is browsing.
    bool editing() const { return child("saveButton")->isEnabled(); }
    void openWindow();

    // Owns the folder, the message script and the data module. The three raw pointers below point
    // into it and are valid only between init and cleanup.
    std::unique_ptr<ConnectedModule> m_module;
    TestFolder* m_folder = nullptr;
    ScriptedMessages* m_messages = nullptr;
    DataModule* m_dm = nullptr;
    std::unique_ptr<BedRegisterWindow> m_window;
};

void BedRegisterTest::init()
{
    QITANG_ENGINE_OR_SKIP();
    // The callback writes fields.ini in GBK with CRLF line ends. charge3Label and the grid then
    // show the window's fallback caption for field3.
    m_module = std::make_unique<ConnectedModule>(
        [](TestFolder& folder) {
            // The third caption is left empty on purpose.
            folder.writeGbk("fields.ini",
                            QStringLiteral("[Ffield]\r\nfield1=水费\r\nfield2=电费\r\nfield3=\r\nfield4=卫生费\r\n"));
        },
        TestEngines::current());
    m_folder = &m_module->folder;
    m_messages = &m_module->messages;
    m_dm = m_module->dm.get();
    // expand12 is the deposit, expand13 the rent, field1 to field4 the charges, expand10 the
    // occupied mark and expand30 the description. A101 and B202 are occupied. The doubled quote
    // stores the code B'201, which the search and duplicate checks use.
    m_dm->connection.execute(QStringLiteral(
        "INSERT INTO baseinfo(id, flag, code, expand10, expand12, expand13, field1, field2, field3, field4, field5,"
        " expand30) VALUES"
        " (2, 4, 'A101', 1, 200, 350.5, 10, 20, 30, 40, 5, '朝南'),"
        " (3, 4, 'A102', 0, 150, 300, 0, 0, 0, 0, NULL, NULL),"
        " (4, 4, 'B''201', 0, 100, 280, 1, 2, 3, 4, NULL, '带引号的编号'),"
        " (5, 4, 'B202', 1, 100, 280, 0, 0, 0, 0, NULL, NULL),"
        " (6, 3, 'A103', 0, 0, 0, 0, 0, 0, 0, NULL, '部门，不是铺位')"));
    // The id counter for baseinfo starts at 6, so the first bed added gets id 7 and the counter
    // rises to 7.
    m_dm->connection.execute(QStringLiteral("INSERT INTO maxvalue(tablename, id) VALUES ('baseinfo', 6)"));
    // Set before the window opens; the toolbar test checks the value is still Beds afterwards.
    Shared().currentFunctionCode = FunctionCode::Beds;
    openWindow();
}

void BedRegisterTest::openWindow()
{
    m_window = std::make_unique<BedRegisterWindow>();
    m_window->show();
    m_window->activateWindow();
    // Key clicks and focus checks only reach an active window, so each test waits for activation
    // here.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void BedRegisterTest::cleanup()
{
    // The window goes first because it uses the module's data module.
    m_window.reset();
    m_module.reset();
}

QStringList BedRegisterTest::listedNumbers() const
{
    // Reads the model, not the view, so rows scrolled out of sight are counted too. Column 0 holds
    // the bed number.
    DatasetModel* model = child<DataGrid>("bedsGrid")->model();
    QStringList numbers;
    for (int row = 0; row < model->totalRows(); ++row)
        numbers << model->cellText(row, 0);
    return numbers;
}

void BedRegisterTest::showsEveryBedWithCaptionsFooterAndBrowseLayout()
{
    // A103 shares the prefix but has flag 3, so it is never listed.
    QCOMPARE(listedNumbers(), (QStringList{"A101", "A102", "B'201", "B202"}));
    auto* grid = child<DataGrid>("bedsGrid");
    QStringList visible;
    for (GridColumn* column : grid->visibleColumns())
        visible << column->caption();
    // Two share columns are hidden. charge3 shows its fallback caption because its fields.ini
    // entry is blank.
    QCOMPARE(visible, (QStringList{"铺位编号", "押金", "标准月租", "水费", "电费", "自定义费3", "卫生费", "详细说明",
                                   "已入住"}));
    QVERIFY(!grid->column("boilerPowerShareColumn")->isVisible());
    QVERIFY(!grid->column("coldWaterShareColumn")->isVisible());
    QCOMPARE(grid->column("rentColumn")->kind(), GridColumn::Kind::Currency);
    QCOMPARE(grid->column("occupiedColumn")->kind(), GridColumn::Kind::CheckBox);
    // The bed number column holds the label and the deposit column the row count. quickLocate and
    // deleteAsksFirst check that the count follows the list.
    QCOMPARE(grid->footerText("bedNumberColumn"), QStringLiteral("记录数："));
    QCOMPARE(grid->footerText("depositColumn"), QStringLiteral("4"));
    QCOMPARE(child<QLabel>("charge1Label")->text(), QStringLiteral("水费："));
    QCOMPARE(child<QLabel>("charge3Label")->text(), QStringLiteral("自定义费3：")); // blank in fields.ini
    QCOMPARE(child<QLabel>("charge4Label")->text(), QStringLiteral("卫生费："));

    // The entry panel shows the current bed.
    QCOMPARE(child<DBEdit>("bedNumberEdit")->text(), QStringLiteral("A101"));
    // Amounts show two decimals: 350.5 becomes "350.50" and 40 becomes "40.00".
    QCOMPARE(child<DBEdit>("rentEdit")->text(), QStringLiteral("350.50"));
    QCOMPARE(child<DBEdit>("charge4Edit")->text(), QStringLiteral("40.00"));
    QCOMPARE(child<DBMemo>("descriptionMemo")->text(), QStringLiteral("朝南"));

    // Browse layout: everything tagged 14 but "保存" and "取消" is enabled; the panel stays.
    for (const char* name :
         {"bedsGrid", "quickFindBox", "exportButton", "batchAddButton", "addButton", "editButton", "deleteButton"}) {
        QVERIFY2(child(name)->isEnabled(), name);
        // The same seven widgets must be disabled in add mode; see
        // addStoresTheTrimmedNumberWithZeroCharges.
        QCOMPARE(child(name)->property("tag").toInt(), 14);
    }
    QVERIFY(!child("saveButton")->isEnabled());
    QVERIFY(!child("cancelButton")->isEnabled());
    QVERIFY(child("entryBox")->isEnabled());
    QCOMPARE(m_window->size(), QSize(780, 525));

    QStringList menu;
    for (QAction* action : child<QMenu>("contextMenu")->actions())
        menu << (action->isSeparator() ? QStringLiteral("|") : action->text() + ' ' + action->shortcut().toString());
    QCOMPARE(menu, (QStringList{"新增 Ctrl+A", "修改 Ctrl+E", "删除 Ctrl+D", "|", "用Excel导出数据 "}));
}

void BedRegisterTest::quickLocate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("empty text lists every bed") << QString() << QStringList{"A101", "A102", "B'201", "B202"};
    // Blanks are trimmed and "10" matches A101 and A102 only: B'201 and B202 contain no "10".
    QTest::newRow("part of a number, blanks around") << QStringLiteral("  10 ") << QStringList{"A101", "A102"};
    QTest::newRow("letters in either case") << QStringLiteral("b") << QStringList{"B'201", "B202"};
    QTest::newRow("single quote") << QStringLiteral("B'") << QStringList{"B'201"};
    // This quote sequence would close the SQL literal early. It must match nothing and raise no
    // message (checked below).
    QTest::newRow("quote that would end the literal") << QStringLiteral("' or ''='") << QStringList{};
    // % works as a LIKE wildcard: A101 has two 1s, while B'201 has only one, so only A101 is
    // listed.
    QTest::newRow("typed % matches any run") << QStringLiteral("1%1") << QStringList{"A101"};
    QTest::newRow("typed % alone lists every bed")
        << QStringLiteral("%") << QStringList{"A101", "A102", "B'201", "B202"};
    QTest::newRow("typed _ matches one character") << QStringLiteral("A_0") << QStringList{"A101", "A102"};
    // "B'_0" matches B'20… but not B202, which has no quote.
    QTest::newRow("wildcard beside a quote") << QStringLiteral("B'_0") << QStringList{"B'201"};
    QTest::newRow("other kinds never listed") << QStringLiteral("A103") << QStringList{};
}

void BedRegisterTest::quickLocate()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    // Typing alone does not filter; the search runs on the button.
    QTest::keyClicks(child("quickFindBedEdit"), typed);
    click("searchButton");
    QCOMPARE(m_messages->texts(), QStringList());
    QCOMPARE(listedNumbers(), listed);
    // The footer count follows the filtered list, 0 when nothing matches.
    QCOMPARE(child<DataGrid>("bedsGrid")->footerText("depositColumn"), QString::number(listed.size()));
    // The filter is reset so each row ends with all four beds listed again.
    click("showAllButton");
    QCOMPARE(listedNumbers().size(), 4);
}

void BedRegisterTest::addStoresTheTrimmedNumberWithZeroCharges()
{
    click("addButton");
    QVERIFY(editing());
    for (const char* name :
         {"bedsGrid", "quickFindBox", "exportButton", "batchAddButton", "addButton", "editButton", "deleteButton"})
        QVERIFY2(!child(name)->isEnabled(), name);
    auto* code = child<DBEdit>("bedNumberEdit");
    // Add mode puts the focus on the number edit and makes it writable.
    QCOMPARE(QApplication::focusWidget(), code);
    QVERIFY(!code->isReadOnly());
    QCOMPARE(code->text(), QString());
    // Every amount starts at "0.00".
    for (const char* name : {"depositEdit", "rentEdit", "charge1Edit", "charge2Edit", "charge3Edit", "charge4Edit"})
        QCOMPARE(child<DBEdit>(name)->text(), QStringLiteral("0.00"));

    // The blanks around the number are trimmed when it is saved, so C301 is stored.
    QTest::keyClicks(code, "  C301  ");
    child("rentEdit")->setFocus();            // typed into, the amount is the plain "0"
    QTest::keyClicks(child("rentEdit"), "5"); // "0" becomes "05"
    click("saveButton");
    QCOMPARE(m_messages->texts(), QStringList());
    QVERIFY(!editing());
    QVERIFY(child("bedsGrid")->isEnabled());
    // Id 7 comes from the counter. The deposit is 0 and the rent 5 from "05". The charges are 0,
    // the occupied mark False, and field5 and the description are empty.
    QCOMPARE(bedRows("id, code, expand12, expand13, field1, field2, field3, field4, expand10, field5, expand30").last(),
             QStringLiteral("7|C301|0|5|0|0|0|0|False||"));
    QCOMPARE(m_folder->scalar("select max(id) from maxvalue where tablename='baseinfo'").toInt(), 7);
    // The list is read again after the save, so the new bed appears at the end.
    QCOMPARE(listedNumbers(), (QStringList{"A101", "A102", "B'201", "B202", "C301"}));
}

void BedRegisterTest::addedBedAppearsInTheReopenedVacantList()
{
    // The vacant filter keeps the unoccupied beds A102 and B'201.
    click("vacantBedsButton");
    QCOMPARE(listedNumbers(), (QStringList{"A102", "B'201"}));
    click("addButton");
    QTest::keyClicks(child("bedNumberEdit"), "C302");
    click("saveButton");
    // A new bed is stored unoccupied, so it passes the vacant filter when the list is reopened.
    QCOMPARE(listedNumbers(), (QStringList{"A102", "B'201", "C302"}));
    // The list is reopened: the first row is current again.
    QCOMPARE(child<DBEdit>("bedNumberEdit")->text(), QStringLiteral("A102"));
}

void BedRegisterTest::saveRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("kept");
    const QString taken = QStringLiteral("此铺位信息已经存在，请输入其他铺位信息！");
    // kept is what the number edit shows after the refusal. Blanks only stay as typed, while "
    // a101 " is shown trimmed.
    QTest::newRow("empty number") << QString() << QStringLiteral("铺位编号不能为空！") << QString();
    QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral("铺位编号不能为空！")
                                 << QStringLiteral("   ");
    QTest::newRow("number of another bed") << QStringLiteral("A101") << taken << QStringLiteral("A101");
    // The duplicate check ignores case and blanks, so " a101 " collides with A101.
    QTest::newRow("same number in other case with blanks")
        << QStringLiteral(" a101 ") << taken << QStringLiteral("a101");
    QTest::newRow("number with a quote") << QStringLiteral("B'201") << taken << QStringLiteral("B'201");
}

void BedRegisterTest::saveRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, kept);
    const QStringList before = bedRows();
    click("addButton");
    QTest::keyClicks(child("bedNumberEdit"), typed);
    click("saveButton");
    // Exactly one message box is expected, and it carries the prompt title.
    QCOMPARE(m_messages->texts(), QStringList{message});
    QCOMPARE(m_messages->shown().first().title, QStringLiteral("提示信息"));
    // Still in edit mode with the input kept; nothing written.
    QVERIFY(editing());
    QCOMPARE(child<DBEdit>("bedNumberEdit")->text(), kept);
    // The dataset stays in Insert, so the clerk can correct the number and save again.
    QCOMPARE(m_dm->beds.state(), DatasetState::Insert);
    QCOMPARE(bedRows(), before);
    click("cancelButton");
    QVERIFY(!editing());
}

// Two clerks save the same new number at the same moment, each through a connection of its own
// to the server: this window's save waits while the other clerk's has checked the number and
// not yet kept it, then finds it taken and says so, the number still typed in the window.
void BedRegisterTest::twoClerksSavingOneNewNumberAtOnceKeepItOnce()
{
    // The reason names a file database; two writers at once are only possible on a server.
    if (!TestEngines::onServer())
        QSKIP("a file is written by one connection at a time");
    click("addButton");
    QTest::keyClicks(child("bedNumberEdit"), "C401");

    // The other clerk's program: a data module of its own (the shared one while it exists) and
    // its save on a thread, held once the number is checked until this window's save waits.
    DataModule other(m_folder->path(), m_folder->path());
    // Restores sharedDataModule to this window's module on every way out of the test, including a
    // failed check.
    const auto backToThisClerk = qScopeGuard([this] { sharedDataModule = m_dm; });
    // The module read the folder's settings, which name no server.
    Shared().databaseUrl = m_folder->databaseSource();
    QVERIFY(other.connectDatabase(QString()));
    QVERIFY(other.connection.onServer());
    const ServerDatabase& server = *m_folder->server();
    // Counts advisory locks in this database that are waited for but not granted. The value is "1"
    // once this window's save is blocked on the lock the other clerk holds.
    const QString waiting =
        QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted AND database = "
                       "(SELECT oid FROM pg_database WHERE datname = current_database())");
    // Released in beforePost, and again after the thread ends. The second release wakes the main
    // thread early if the thread fails before beforePost, instead of letting it wait out ten
    // seconds.
    QSemaphore checked;
    bool otherSaved = false;
    QString otherFailure;
    // Captures locals by reference. No QVERIFY sits in the test body between here and join, so
    // join always runs before they go.
    std::thread otherClerk([&] {
        try {
            // A dataset of its own on the other connection, apart from m_dm->beds.
            Dataset beds(other.connection, QStringLiteral("otherBeds"));
            beds.setSql(QStringLiteral("select * from baseinfo where flag=4"));
            beds.open();
            ReferenceRowEditor editor;
            editor.beginAdd(beds, nullptr, FlagKind::Bed, nullptr, false);
            beds.fieldByName(QStringLiteral("code")).setAsString(QStringLiteral("C401"));
            // Between its check and its write: held until this window's save waits on the server
            // for the codes' lock. Without that lock the window never waits: after five seconds
            // both save.
            QObject::connect(&beds, &Dataset::beforePost, [&] {
                checked.release();
                // Polls every 20 ms for up to five seconds until the lock query returns the single
                // row "1".
                QDeadlineTimer patience(5000);
                while (!patience.hasExpired() && server.run(waiting).rows != QList<QStringList>{{QStringLiteral("1")}})
                    QThread::msleep(20);
            });
            // The result is read only after join, so no lock is needed around otherSaved.
            otherSaved = editor.saveRecord(FlagKind::Bed, beds, QStringLiteral("C401"), QString(),
                                           QStringLiteral("铺位信息"), nullptr, false);
        } catch (const DatabaseError& error) {
            // Carried to the QVERIFY2 message below if the other clerk's save throws.
            otherFailure = error.message();
        }
        checked.release();
    });
    // Waits up to ten seconds for the other clerk to reach its hold.
    const bool heldInItsSave = checked.tryAcquire(1, 10000);
    // The other module took the shared slot when it was created, so the slot is handed back before
    // this window saves.
    sharedDataModule = m_dm;
    // Clicks only if the other save is held; otherwise the test fails at the checks after join.
    if (heldInItsSave)
        click("saveButton");
    otherClerk.join();
    QVERIFY(heldInItsSave);
    QVERIFY2(otherSaved, qPrintable(otherFailure));
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("此铺位信息已经存在，请输入其他铺位信息！")});
    QVERIFY(editing());
    QCOMPARE(child<DBEdit>("bedNumberEdit")->text(), QStringLiteral("C401"));
    // Exactly one C401 row exists, written by the other clerk.
    QCOMPARE(m_folder->scalar("select count(*) from baseinfo where flag=4 and code='C401'").toInt(), 1);
}

void BedRegisterTest::editSavedUnchangedOrRenumberedOntoAnotherBed()
{
    auto* grid = child<DataGrid>("bedsGrid");
    // Selecting a row moves the current record, which the entry panel follows.
    grid->view()->selectRow(1); // A102
    QCOMPARE(child<DBEdit>("bedNumberEdit")->text(), QStringLiteral("A102"));

    click("editButton");
    QVERIFY(editing());
    // The number held at the start of the edit, so saving A102 unchanged does not collide with
    // itself.
    QCOMPARE(Shared().editOldCode, QStringLiteral("A102"));
    QCOMPARE(QApplication::focusWidget(), child("bedNumberEdit"));
    click("saveButton");
    QCOMPARE(m_messages->texts(), QStringList());
    QVERIFY(!editing());

    click("editButton");
    auto* code = child<DBEdit>("bedNumberEdit");
    code->selectAll();
    // Differs from B202 only in case and a trailing blank, so it is refused as taken.
    QTest::keyClicks(code, "b202 ");
    click("saveButton");
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("此铺位信息已经存在，请输入其他铺位信息！")});
    QVERIFY(editing());
    click("cancelButton");
    // Cancel restores the number of the edited record.
    QCOMPARE(code->text(), QStringLiteral("A102"));

    // A free number is taken, stored without the blanks.
    click("editButton");
    code->selectAll();
    // Stored as "A109". It takes A102's place because bedRows orders by id.
    QTest::keyClicks(code, " A109");
    click("saveButton");
    QVERIFY(!editing());
    QCOMPARE(bedRows(), (QStringList{"A101", "A109", "B'201", "B202"}));
}

void BedRegisterTest::cancelledAddLeavesNoBed()
{
    const QStringList before = bedRows();
    click("addButton");
    QTest::keyClicks(child("bedNumberEdit"), "C303");
    // During an add the pending row is counted in the list.
    QCOMPARE(listedNumbers().size(), 5);
    click("cancelButton");
    QVERIFY(!editing());
    QCOMPARE(m_dm->beds.state(), DatasetState::Browse);
    QCOMPARE(listedNumbers().size(), 4);
    QCOMPARE(bedRows(), before);
    // After the cancel the number edit is read-only again, as while browsing.
    QVERIFY(child<DBEdit>("bedNumberEdit")->isReadOnly());
}

void BedRegisterTest::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("answered No keeps the bed") << false;
    // Occupancy does not block deletion.
    QTest::newRow("answered Yes deletes the occupied bed") << true;
}

void BedRegisterTest::deleteAsksFirst()
{
    QFETCH(bool, yes);
    child<DataGrid>("bedsGrid")->view()->selectRow(3); // B202, occupied
    // The answer is queued before the click and used by the confirmation box.
    m_messages->answerNext(yes ? MsgAnswer::Yes : MsgAnswer::No);
    click("deleteButton");
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("是否要删除该铺位信息")});
    QCOMPARE(m_messages->shown().first().buttons, MsgButtons::YesNo);
    const QStringList expected =
        yes ? QStringList{"A101", "A102", "B'201"} : QStringList{"A101", "A102", "B'201", "B202"};
    QCOMPARE(bedRows(), expected);
    QCOMPARE(listedNumbers(), expected);
    // The footer count follows the deletion too.
    QCOMPARE(child<DataGrid>("bedsGrid")->footerText("depositColumn"), QString::number(expected.size()));
}

void BedRegisterTest::editWithEmptyListIsRefused()
{
    // No bed matches, which leaves an empty list.
    QTest::keyClicks(child("quickFindBedEdit"), "ZZZ");
    click("searchButton");
    QVERIFY(listedNumbers().isEmpty());
    click("editButton");
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("没有需要编辑的铺位信息！")});
    QVERIFY(!editing());
    m_messages->clear();
    click("deleteButton"); // nothing to delete: no question
    QCOMPARE(m_messages->texts(), QStringList());
}

void BedRegisterTest::occupiedBedsAreHighlightedInEveryColumn()
{
    DatasetModel* model = child<DataGrid>("bedsGrid")->model();
    // Matches the seeded marks: A101 and B202 are occupied.
    const QList<bool> occupied = {true, false, false, true};
    for (int row = 0; row < occupied.size(); ++row) {
        // Every model column must carry the colours, not only the occupied column.
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const QVariant background = model->data(index, Qt::BackgroundRole);
            const QVariant text = model->data(index, Qt::ForegroundRole);
            if (occupied[row]) {
                QCOMPARE(background.value<QBrush>().color(), QColor(192, 220, 192));
                QCOMPARE(text.value<QBrush>().color(), QColor(128, 0, 0));
            } else {
                // Unoccupied rows return no colour at all, so the view's defaults apply.
                QVERIFY(!background.isValid());
                QVERIFY(!text.isValid());
            }
        }
    }
    // The colour follows the occupied mark when the list is read again.
    m_dm->connection.execute(QStringLiteral("UPDATE baseinfo SET expand10 = 1 WHERE code = 'A102'"));
    click("showAllButton");
    // Row 1 is A102, now occupied.
    QVERIFY(model->data(model->index(1, 0), Qt::BackgroundRole).isValid());
}

void BedRegisterTest::chargeThatIsNotANumberWarnsOnExitAndBlocksSave()
{
    const QString warning = QStringLiteral("输入不正确，请输入数值型！");
    // Browsing: leaving a charge edit checks the number shown; no warning.
    child("depositEdit")->setFocus();
    // While browsing the edit holds the valid "200.00", so leaving it raises nothing.
    QTest::keyClick(child("depositEdit"), Qt::Key_Tab);
    QCOMPARE(m_messages->texts(), QStringList());

    click("editButton");
    auto* deposit = child<DBEdit>("depositEdit");
    deposit->setFocus();
    deposit->selectAll();
    QTest::keyClicks(deposit, "12a");
    QTest::keyClick(deposit, Qt::Key_Tab);
    // A warning only: the focus moves on and the text stays.
    QVERIFY(m_messages->texts().contains(warning));
    // The tab still moves the focus on, to rentEdit, the next field in order.
    QCOMPARE(QApplication::focusWidget(), child("rentEdit"));
    QCOMPARE(deposit->text(), QStringLiteral("12a"));

    m_messages->clear();
    click("saveButton");
    // Save checks the amounts again, returns the focus to the bad field, and writes nothing: the
    // deposit stays 200.
    QCOMPARE(m_messages->texts(), QStringList{warning});
    QCOMPARE(QApplication::focusWidget(), deposit);
    QVERIFY(editing());
    // The first row by id is A101, the record being edited.
    QCOMPARE(bedRows("expand12").first(), QStringLiteral("200"));

    deposit->selectAll();
    QTest::keyClicks(deposit, "210.5");
    m_messages->clear();
    click("saveButton");
    QCOMPARE(m_messages->texts(), QStringList());
    QCOMPARE(bedRows("expand12").first(), QStringLiteral("210.5"));
}

void BedRegisterTest::entryPanelIsReadOnlyWhileBrowsing()
{
    auto* code = child<DBEdit>("bedNumberEdit");
    code->setFocus();
    // Keys are dropped while browsing. Neither widget changes, the dataset stays in Browse and the
    // database is untouched.
    QTest::keyClicks(code, "X");
    QTest::keyClicks(child("descriptionMemo"), "X");
    QCOMPARE(code->text(), QStringLiteral("A101"));
    QCOMPARE(child<DBMemo>("descriptionMemo")->text(), QStringLiteral("朝南"));
    QCOMPARE(m_dm->beds.state(), DatasetState::Browse);
    QCOMPARE(bedRows().first(), QStringLiteral("A101"));
}

void BedRegisterTest::enterMovesThroughTheEntryPanelButNotOutOfTheMemo()
{
    click("editButton");
    QStringList visited;
    // Each Return moves the focus to the next field. After seven presses it lands in the memo.
    for (int i = 0; i < 7; ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(visited, (QStringList{"bedNumberEdit", "depositEdit", "rentEdit", "charge1Edit", "charge2Edit",
                                   "charge3Edit", "charge4Edit"}));
    auto* memo = child<DBMemo>("descriptionMemo");
    QCOMPARE(QApplication::focusWidget(), memo);
    // Moves to the end so the typed text follows the existing description.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "A");
    // In the memo, Return inserts a line break instead of moving on; the stored text shows it as
    // "\n".
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "B");
    QCOMPARE(QApplication::focusWidget(), memo);
    click("saveButton");
    QCOMPARE(bedRows("expand30").first(), QStringLiteral("朝南A\nB"));
}

void BedRegisterTest::menuShortcutsWorkOnlyWhileBrowsing()
{
    auto* grid = child<DataGrid>("bedsGrid");
    grid->setFocus();
    // The shortcut reaches the context menu's edit action through the grid view.
    QTest::keyClick(grid->view(), Qt::Key_E, Qt::ControlModifier);
    QVERIFY(editing());
    QCOMPARE(m_dm->beds.state(), DatasetState::Edit);
    // While editing the list and its menu are off: Ctrl+A adds nothing.
    QTest::keyClick(child("cancelButton"), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_dm->beds.state(), DatasetState::Edit);
    click("cancelButton");

    grid->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_dm->beds.state(), DatasetState::Insert);
    click("cancelButton");

    grid->setFocus();
    m_messages->answerNext(MsgAnswer::No);
    // The delete shortcut asks the same question as the button; the No answer keeps the bed.
    QTest::keyClick(grid->view(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("是否要删除该铺位信息")});
}

void BedRegisterTest::closingWhileEditingDiscardsThePendingBed()
{
    // Esc does not throw the entry away.
    click("addButton");
    QTest::keyClicks(child("bedNumberEdit"), "C304");
    QTest::keyClick(child("bedNumberEdit"), Qt::Key_Escape);
    QVERIFY(m_window->isVisible());
    QVERIFY(editing());

    // Destroying the window during an add drops the pending row: the dataset returns to Browse and
    // no fifth bed is stored.
    m_window.reset();
    QCOMPARE(m_dm->beds.state(), DatasetState::Browse);
    QCOMPARE(bedRows().size(), 4);
    // The next register starts browsing.
    openWindow();
    QVERIFY(!editing());
    QCOMPARE(listedNumbers().size(), 4);
}

void BedRegisterTest::exportWritesTheBedList()
{
    // Collects the paths the program asks to open; export must ask for exactly one, its export
    // path.
    ScriptedOpener opener;
    click("exportButton");
    QCOMPARE(opener.opened(), QStringList{GridExport::exportPath()});
    QVERIFY(QFileInfo(GridExport::exportPath()).size() > 0);
    // The export lands inside the test folder.
    QVERIFY(GridExport::exportPath().startsWith(m_folder->path()));
}

void BedRegisterTest::toolbarActionOpensTheRegister()
{
    // The test's own window goes first, so only the one the action opens exists.
    m_window.reset();
    ProgramShell shell;
    QAction* action = shell.mainWindow().action("bedsAction");
    QVERIFY(action->isEnabled());
    QString title;
    int rows = -1;
    // Set up before the action fires. The callback records the title and row count, then closes
    // the window so triggerAction can return.
    onModal<BedRegisterWindow>([&](BedRegisterWindow* window) {
        title = window->windowTitle();
        rows = childOf<DataGrid>(window, "bedsGrid")->model()->totalRows();
        window->close();
    });
    QVERIFY(triggerAction(action));
    QCOMPARE(title, QStringLiteral("铺位信息"));
    // The register the action opens lists the same four beds.
    QCOMPARE(rows, 4);
    QCOMPARE(Shared().currentFunctionCode, FunctionCode::Beds);
}

// The moc include below is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(BedRegisterTest)
#include "tst_bedregister.moc"
