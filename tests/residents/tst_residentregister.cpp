// The resident register end to end on its real widgets: the list of current residents and its
// quick-find, a check-in from 入住 to 保存 with the values it carries over and the checks on
// leaving the bed and identity numbers, the payment method's drop-down, editing, cancelling,
// deleting, and the bed's occupied mark written together with the check-in or the deletion.

#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "common/ConnectedModule.h"
#include "common/ModalDriver.h"
#include "common/RefusedCommits.h"
#include "common/ScriptedOpener.h"
#include "common/ServerDatabase.h"
#include "common/TestEngines.h"
#include "common/UserInput.h"
#include "common/WindowSteps.h"
#include "common/XlsxReader.h"
#include "controls/DBComboBox.h"
#include "controls/DBDateEdit.h"
#include "controls/DBEdit.h"
#include "controls/DBLookupCombo.h"
#include "controls/DataGrid.h"
#include "data/dataset/OtherWritesWatch.h"
#include "data/postgres/PostgresEngine.h"
#include "data/postgres/PostgresReconnection.h"
#include "export/GridExport.h"
#include "importer/ListImport.h"
#include "residents/MoveDialog.h"
#include "residents/ResidentRegisterWindow.h"
#include "stays/ResidentStatements.h"
#include "support/IdentityNumbers.h"
#include "support/SharedValues.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>
#include <memory>

// Each slot runs once per engine row. init seeds a fresh database and opens a new register window,
// and cleanup destroys both, so no test sees another's writes.
class ResidentRegisterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase();
    void init();
    void cleanup();
    void moveTakesTheResidentToAnotherBed();

    void quickFindStatement_data();
    void quickFindStatement();

    void opensWithCurrentResidentsColumnsAndCaptions();
    void quickFind_data();
    void quickFind();
    void checkInCarriesValuesOver_data();
    void checkInCarriesValuesOver();
    void paymentMethodIsPickedFromItsTwoChoices();
    void leavingTheBedNumber_data();
    void leavingTheBedNumber();
    void leavingTheIdentityNumber_data();
    void leavingTheIdentityNumber();
    void saveNamesOnlyTheFirstMissingValue();
    void savedCheckInIsStoredTrimmedAndMarksItsBed();
    void editKeepsTheBedNumberAndMarksAgain();
    void cancelledCheckInLeavesItsIdentifierUsed();
    void deleteAsksAndFreesTheBedWhenNobodyElseHoldsIt_data();
    void deleteAsksAndFreesTheBedWhenNobodyElseHoldsIt();
    void editAndDeleteDoNothingOnAnEmptyList();
    void quickFindAndCheckOutAreOffWhileEditing();
    void refusedBedMarkLeavesNothingHalfWritten();
    void savingACheckInAsksTheServerThreeTimes();
    void refusedCommitKeepsTheEntryToSaveAgain_data();
    void refusedCommitKeepsTheEntryToSaveAgain();
    void refusedCommitOfADeletionListsTheSameRowsAgain();
    void aServerRestartKeepsTheEntryToSaveOnceItIsBack();
    void aListAskedForDuringAnOutageIsReadOnceTheServerIsBack();
    void amountThatIsNotANumberOnlyWarns();
    void enterMovesOnButNotOutOfTheMemo();
    void closingWhileCheckingInDiscardsTheEntry();
    void exportWritesTheResidentList();
    void exportedListImportsAgain();
    void toolbarActionOpensTheRegister();

private:
    // Looks up a named child of the open window, as a QWidget unless another type is given.
    template <class T = QWidget> T* child(const QString& name) const { return childOf<T>(m_window.get(), name); }
    // The test fails here when the named button cannot be found or clicked.
    void click(const QString& button) const { QVERIFY(clickButton(m_window.get(), button)); }
    QStringList listedNames() const;
    // Edit mode is read from the save button. opensWithCurrentResidentsColumnsAndCaptions shows it
    // is disabled while browsing, and the check-in and edit tests show it is enabled while an
    // entry is pending.
    bool editing() const { return child("saveButton")->isEnabled(); }
    // Reads the unsaved value in the residents dataset rather than the database, so it shows what
    // a check-in or edit holds before 保存.
    QString pending(const QString& field) const { return m_dm->residents.fieldByName(field).asString(); }
    // Types into the edit and leaves it with Tab, as a user does.
    void openWindow();

    std::unique_ptr<ConnectedModule> m_module;
    // These three point into m_module and are valid only until cleanup resets it.
    TestFolder* m_folder = nullptr;
    ScriptedMessages* m_messages = nullptr;
    DataModule* m_dm = nullptr;
    std::unique_ptr<ResidentRegisterWindow> m_window;
};

// The region codes are loaded once for all tests. leavingTheIdentityNumber relies on them to turn
// 110101 into 北京市东城区.
void ResidentRegisterTest::initTestCase()
{
    initProgramResources();
    QVERIFY(loadRegionCodes(QStringLiteral(QITANG_INSTALL_DIR "/regioncode.dat")));
}

void ResidentRegisterTest::init()
{
    QITANG_ENGINE_OR_SKIP();
    m_module = std::make_unique<ConnectedModule>(
        [](TestFolder& folder) {
            // field3 is left blank so that its caption and label fall back to 自定义费3, while field4
            // names 卫生费.
            folder.writeGbk("fields.ini",
                            QStringLiteral("[Ffield]\r\nfield1=水费\r\nfield2=电费\r\nfield3=\r\nfield4=卫生费\r\n"));
            // Beds have flag 4. A101 starts free; A102 and B201 start marked with expand10 true
            // because current residents hold them.
            folder.exec(QStringLiteral(
                "insert into baseinfo(id, flag, code, name, expand10) values (2, 4, 'A101', '', false)"));
            folder.exec(
                QStringLiteral("insert into baseinfo(id, flag, code, name, expand10) values (3, 4, 'A102', '', true)"));
            folder.exec(
                QStringLiteral("insert into baseinfo(id, flag, code, name, expand10) values (4, 4, 'B201', '', true)"));
            // Rows with flag 3 are departments. Id 10 is 张三's bm_id and shows as 行政部. The code D1
            // is used to show that a department's code is not accepted as a bed number.
            folder.exec(QStringLiteral("insert into baseinfo(id, flag, code, name) values (10, 3, 'D1', '行政部')"));
            folder.exec(QStringLiteral("insert into baseinfo(id, flag, code, name) values (11, 3, 'D2', '工程部')"));
            // The counter for client_into starts at 7, so the first check-in draws id 8 and the
            // next one after a cancel draws 9.
            folder.exec(QStringLiteral("insert into maxvalue(tablename, id) values ('client_into', 7)"));
            // Two current residents share B201; 王五 has left; 赵六 has no bed number, staff number
            // or unit at all. 张三 pays in cash; the others' payment method was never set.
            folder.exec(QStringLiteral(
                "insert into client_into(id, istrue, fwcode, xm, cph, dw, bm_id, xb, hj, xl, yj, zj, zdy1, flxz, gzxz, "
                "rzrq, fkfs) values (5, true, 'A102', '张三', 'G001', '一车间', 10, '男', '广东省', '大专', 300, 150, "
                "12.5, '公', '计件', #2026-03-01 08:30:00#, '现金')"));
            // The quote in 李四's unit exercises the quote doubling in quick-find and is carried
            // over into a check-in started from his row.
            folder.exec(QStringLiteral("insert into client_into(id, istrue, fwcode, xm, cph, dw, bm_id) values "
                                       "(6, true, 'B201', '李四', 'G002', 'O''Neil 公司', 11)"));
            // 王五 has istrue false, so he is left out of every list even though his unit matches
            // the 一车间 search.
            folder.exec(QStringLiteral("insert into client_into(id, istrue, fwcode, xm, cph, dw) values "
                                       "(3, false, 'A101', '王五', 'G003', '一车间')"));
            // 赵六's bed, staff number and unit are null. The all-empty search must still list him,
            // which is why the quick-find statement wraps each column in iif(isnull(...)).
            folder.exec(QStringLiteral("insert into client_into(id, istrue, xm) values (7, true, '赵六')"));
            // The underscore in the name and the percent in the staff number exercise quick-find's
            // wildcard handling.
            folder.exec(QStringLiteral("insert into client_into(id, istrue, fwcode, xm, cph, dw) values "
                                       "(4, true, 'B201', '钱七_1', 'G%4', '二车间')"));
        },
        TestEngines::current());
    m_folder = &m_module->folder;
    m_messages = &m_module->messages;
    m_dm = m_module->dm.get();
    // The current function code is set before the window opens. toolbarActionOpensTheRegister
    // checks that it is still Residents after the shell opens the register.
    Shared().currentFunctionCode = FunctionCode::Residents;
    openWindow();
}

// The test waits for the window to become active, because the focus checks compare against
// QApplication::focusWidget, which only follows an active window.
void ResidentRegisterTest::openWindow()
{
    m_window = std::make_unique<ResidentRegisterWindow>();
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void ResidentRegisterTest::moveTakesTheResidentToAnotherBed()
{
    // 张三 moves from A102 to the free A101 at a rent typed over the bed's; the list keeps him focused.
    QVERIFY(m_dm->residents.locate("xm", "张三"));
    QStringList offered;
    onModal<MoveDialog>([&](MoveDialog* dialog) {
        auto* beds = childOf<QComboBox>(dialog, "bedCombo");
        for (int i = 0; i < beds->count(); ++i)
            offered << beds->itemText(i);
        beds->setCurrentIndex(beds->findText(QStringLiteral("A101")));
        childOf<QLineEdit>(dialog, "rentEdit")->setText(QStringLiteral("180"));
        m_messages->answerNext(MsgAnswer::No); // no 调宿单
        childOf<QPushButton>(dialog, "confirmButton")->click();
    });
    QVERIFY(clickButton(m_window.get(), "moveButton"));
    // A102 is left out as 张三's own bed. A101 is free and comes first; B201 is held by others and
    // carries the mark.
    QCOMPARE(offered, (QStringList{"A101", "B201（已有人住）"}));
    // The typed 180 replaces zj, while yj 300 and istrue stay as they were.
    QCOMPARE(m_folder->rows("select fwcode, zj, yj, istrue from client_into where id = 5"),
             QStringList{"A101|180|300|True"});
    // Nobody else was on A102, so it is freed; A101 is now marked.
    QCOMPARE(
        m_folder->rows("select code, expand10 from baseinfo where flag = 4 and code in ('A101', 'A102') order by code"),
        (QStringList{"A101|True", "A102|False"}));
    QCOMPARE(m_dm->residents.fieldByName("xm").asString(), QStringLiteral("张三"));
    QCOMPARE(m_dm->residents.fieldByName("fwcode").asString(), QStringLiteral("A101"));
}

// The window is destroyed before the module, so the window goes away while the dataset and
// connection it uses still exist.
void ResidentRegisterTest::cleanup()
{
    m_window.reset();
    m_module.reset();
}

// Walks every row the grid holds up to totalRows, not only the visible ones, and reads the name
// column's cell text.
QStringList ResidentRegisterTest::listedNames() const
{
    auto* grid = child<DataGrid>("residentsGrid");
    const GridColumn* name = grid->column("nameColumn");
    QStringList names;
    for (int row = 0; row < grid->totalRows(); ++row)
        names << grid->cellText(row, name);
    return names;
}

// Checks the statement builder on its own, with no database. Quotes are doubled, while % and _ are
// left as typed so they act as LIKE wildcards. An empty text gives like '%%', which together with
// iif(isnull) matches null columns.
void ResidentRegisterTest::quickFindStatement_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("statement");
    const QString start = QStringLiteral("select * from client_into where istrue=true");
    QTest::newRow("all empty") << QStringList{"", "", "", ""}
                               << start + " and iif(isnull(fwcode),'',fwcode) like '%%' and iif(isnull(xm),'',xm) "
                                          "like '%%' and iif(isnull(cph),'',cph) like '%%' and iif(isnull(dw),'',dw) "
                                          "like '%%'";
    // For example, "G%" becomes like '%G%%' and "O'N" becomes like '%O''N%'.
    QTest::newRow("quote doubled, wildcards kept")
        << QStringList{"A1", "O'N", "G%", "_"}
        << start + " and iif(isnull(fwcode),'',fwcode) like '%A1%' and iif(isnull(xm),'',xm) like '%O''N%' and "
                   "iif(isnull(cph),'',cph) like '%G%%' and iif(isnull(dw),'',dw) like '%_%'";
}

void ResidentRegisterTest::quickFindStatement()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, statement);
    QCOMPARE(ResidentStatements::quickFind(texts[0], texts[1], texts[2], texts[3]), statement);
}

// 21 captions in all. The third charge shows 自定义费3 because fields.ini leaves field3 blank. The
// department is shown through bm_id 10 as 行政部, and the check-in date is shown without its 08:30
// time.
void ResidentRegisterTest::opensWithCurrentResidentsColumnsAndCaptions()
{
    QCOMPARE(listedNames(), (QStringList{"张三", "李四", "赵六", "钱七_1"}));
    auto* grid = child<DataGrid>("residentsGrid");
    QStringList captions;
    for (GridColumn* column : grid->visibleColumns())
        captions << column->caption();
    QCOMPARE(captions,
             (QStringList{"铺位编号", "单位",     "姓名",     "工号",     "部门",      "性别",     "户籍",
                          "学历",     "职务",     "身份证号", "联系电话", "账号",      "入住日期", "押金情况",
                          "押金",     "标准月租", "水费",     "电费",     "自定义费3", "卫生费",   "付款方式"}));
    QCOMPARE(grid->cellText(0, grid->column("departmentColumn")), QStringLiteral("行政部"));
    QCOMPARE(grid->cellText(0, grid->column("checkInDateColumn")), QStringLiteral("2026-03-01"));
    // The footer counts the listed rows: 4 current residents, with 王五 left out.
    QCOMPARE(grid->footerText("bedNumberColumn"), QStringLiteral("记录数："));
    QCOMPARE(grid->footerText("unitColumn"), QStringLiteral("4"));
    QCOMPARE(child<QLabel>("charge1Label")->text(), QStringLiteral("水费："));
    QCOMPARE(child<QLabel>("charge3Label")->text(), QStringLiteral("自定义费3：")); // blank in fields.ini
    QCOMPARE(child<QLabel>("charge4Label")->text(), QStringLiteral("卫生费："));
    QCOMPARE(child<QTabWidget>("entryTabs")->currentIndex(), 0);
    QCOMPARE(child<QTabWidget>("entryTabs")->tabText(1), QStringLiteral("住宿期间情况"));

    // The edits show the focused resident, read-only while browsing.
    QCOMPARE(child<DBEdit>("nameEdit")->text(), QStringLiteral("张三"));
    QVERIFY(child<DBEdit>("nameEdit")->isReadOnly());
    QCOMPARE(child<DBLookupCombo>("departmentCombo")->text(), QStringLiteral("行政部"));
    // While browsing, every action button is enabled and only save and cancel are disabled.
    for (const char* on : {"exportButton", "checkOutButton", "checkInButton", "editButton", "deleteButton",
                           "residentsGrid", "searchButton", "showAllButton", "moveButton"})
        QVERIFY2(child(on)->isEnabled(), on);
    for (const char* off : {"saveButton", "cancelButton"})
        QVERIFY2(!child(off)->isEnabled(), off);
    QCOMPARE(child<QMenu>("contextMenu")->actions().size(), 9);
}

// The rows are matched against the seeded residents. " B2 " is trimmed and finds both B201
// residents. "g00" matches G001 and G002 regardless of case, while G003 belongs to the departed
// 王五. "G%2" matches G002 because % stands for "00".
void ResidentRegisterTest::quickFind_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("all empty lists null columns too")
        << QStringList{"", "", "", ""} << QStringList{"张三", "李四", "赵六", "钱七_1"};
    QTest::newRow("bed number, trimmed") << QStringList{" B2 ", "", "", ""} << QStringList{"李四", "钱七_1"};
    QTest::newRow("name") << QStringList{"", "张", "", ""} << QStringList{"张三"};
    QTest::newRow("staff number") << QStringList{"", "", "g00", ""} << QStringList{"张三", "李四"};
    QTest::newRow("unit, past residents left out") << QStringList{"", "", "", "一车间"} << QStringList{"张三"};
    QTest::newRow("all four") << QStringList{"A", "三", "1", "车间"} << QStringList{"张三"};
    QTest::newRow("a quote is found, not an error") << QStringList{"", "", "", "O'N"} << QStringList{"李四"};
    QTest::newRow("underscore is a wildcard") << QStringList{"", "七_", "", ""} << QStringList{"钱七_1"};
    QTest::newRow("percent is a wildcard") << QStringList{"", "", "G%2", ""} << QStringList{"李四"};
    QTest::newRow("nothing") << QStringList{"Z", "", "", ""} << QStringList{};
}

// A search shows no message, even for the quote row, and 全部数据 brings back all four current
// residents.
void ResidentRegisterTest::quickFind()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, names);
    const char* boxes[] = {"quickFindBedEdit", "quickFindNameEdit", "quickFindStaffNumberEdit", "quickFindUnitEdit"};
    for (int i = 0; i < 4; ++i)
        child<QLineEdit>(boxes[i])->setText(texts[i]);
    click("searchButton");
    QCOMPARE(listedNames(), names);
    QVERIFY(m_messages->shown().isEmpty());
    click("showAllButton");
    QCOMPARE(listedNames().size(), 4);
}

// The carried list follows the order of the fields array in checkInCarriesValuesOver. An empty
// list carries nothing but the default payment method 工资代扣, and 李四's unset fkfs also falls back to
// it.
void ResidentRegisterTest::checkInCarriesValuesOver_data()
{
    QTest::addColumn<QString>("focused");     // the name of the focused resident; empty: the list is empty
    QTest::addColumn<QStringList>("carried"); // fwcode gzxz dw hj xl yj xb bm_id flxz fkfs
    QTest::newRow("empty list") << "" << QStringList{"", "", "", "", "", "", "", "", "", "工资代扣"};
    QTest::newRow("focused row") << "张三" << QStringList{"A102", "计件", "一车间", "广东省", "大专",
                                                          "300",  "男",   "10",     "公",     "现金"};
    QTest::newRow("focused row without a payment method")
        << "李四" << QStringList{"B201", "", "O'Neil 公司", "", "", "", "", "11", "", "工资代扣"};
}

// The test starts on tab 2 to show that 入住 switches back to the first tab and puts focus in the
// bed number.
void ResidentRegisterTest::checkInCarriesValuesOver()
{
    QFETCH(QString, focused);
    QFETCH(QStringList, carried);
    // An empty list is made with a search that matches nobody, so the check-in has no focused row
    // to copy from.
    if (focused.isEmpty()) {
        child<QLineEdit>("quickFindNameEdit")->setText("没有这个人");
        click("searchButton");
        QCOMPARE(listedNames(), QStringList{});
    } else {
        QVERIFY(m_dm->residents.locate("xm", focused));
    }
    child<QTabWidget>("entryTabs")->setCurrentIndex(2);
    click("checkInButton");
    QVERIFY(editing());
    QCOMPARE(child<QTabWidget>("entryTabs")->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), child("bedNumberEdit"));
    QCOMPARE(m_dm->residents.state(), DatasetState::Insert);
    // The id comes from the counter seeded at 7.
    QCOMPARE(pending("id"), QStringLiteral("8"));
    const QStringList fields{"fwcode", "gzxz", "dw", "hj", "xl", "yj", "xb", "bm_id", "flxz", "fkfs"};
    for (int i = 0; i < fields.size(); ++i)
        QCOMPARE(pending(fields[i]), carried[i]);
    // Personal values are not carried over from the focused row.
    for (const char* empty : {"xm", "cph", "sfzh", "zj", "zdy1", "csrq", "memo1"})
        QVERIFY2(pending(empty).isEmpty(), empty);
    // A new entry starts with the defaults 应交, 交 and 0, and with today's date for rzrq and mzrq.
    QCOMPARE(pending("fyqk"), QStringLiteral("应交"));
    QCOMPARE(pending("yjqk"), QStringLiteral("交"));
    QCOMPARE(pending("wx"), QStringLiteral("0"));
    QCOMPARE(m_dm->residents.fieldByName("rzrq").asDateTime().date(), QDate::currentDate());
    QCOMPARE(m_dm->residents.fieldByName("mzrq").asDateTime().date(), QDate::currentDate());
    QCOMPARE(child<DBEdit>("bedNumberEdit")->text(), carried[0]);
    QCOMPARE(child<DBComboBox>("paymentMethodCombo")->text(), carried[9]);
}

// The combo offers exactly two fixed choices and cannot be typed into. A null fkfs is shown as
// 工资代扣 in both the combo and the grid, while the field itself stays null until an edit saves a
// choice.
void ResidentRegisterTest::paymentMethodIsPickedFromItsTwoChoices()
{
    auto* combo = child<DBComboBox>("paymentMethodCombo");
    auto* grid = child<DataGrid>("residentsGrid");
    const GridColumn* column = grid->column("paymentMethodColumn");
    QCOMPARE(combo->count(), 2);
    QCOMPARE((QStringList{combo->itemText(0), combo->itemText(1)}), (QStringList{"工资代扣", "现金"}));
    QVERIFY2(!combo->lineEdit(), "nothing can be typed into it");
    // A method never set is shown as what it means, in the drop-down and in the list.
    QCOMPARE(combo->text(), QStringLiteral("现金"));
    QCOMPARE(grid->cellText(0, column), QStringLiteral("现金"));
    QCOMPARE(grid->cellText(1, column), QStringLiteral("工资代扣"));
    QVERIFY(m_dm->residents.locate("xm", "李四"));
    QCOMPARE(combo->text(), QStringLiteral("工资代扣"));

    // While browsing, keys step through nothing.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->text(), QStringLiteral("工资代扣"));
    QVERIFY(m_dm->residents.fieldByName("fkfs").isNull());

    // Edited to cash and back: each pick is what is stored.
    const auto pickAndSave = [&](Qt::Key key, const QString& method) {
        click("editButton");
        QVERIFY(editing());
        combo->setFocus();
        QTest::keyClick(combo, key);
        QCOMPARE(combo->text(), method);
        click("saveButton");
        QVERIFY2(m_messages->shown().isEmpty(), qPrintable(m_messages->lastText()));
        QVERIFY(!editing());
        QCOMPARE(m_folder->scalar("select fkfs from client_into where id=6").toString(), method);
    };
    pickAndSave(Qt::Key_Down, QStringLiteral("现金"));
    QCOMPARE(grid->cellText(m_dm->residents.recNo(), column), QStringLiteral("现金"));
    pickAndSave(Qt::Key_Up, QStringLiteral("工资代扣"));

    // A check-in on an empty list is deducted from wages unless another choice is picked; the
    // drop-down follows the free date in the tab order.
    child<QLineEdit>("quickFindNameEdit")->setText("没有这个人");
    click("searchButton");
    click("checkInButton");
    typeAndLeave(m_window.get(), "bedNumberEdit", "A101");
    typeAndLeave(m_window.get(), "nameEdit", "孙八");
    // Tab from the free-date edit lands on the payment combo, which still shows the default, and
    // 保存 stores that default as text rather than null.
    child<DBDateEdit>("rentFreeUntilDateEdit")->lineEdit()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), combo);
    QCOMPARE(combo->text(), QStringLiteral("工资代扣"));
    click("saveButton");
    QVERIFY2(m_messages->shown().isEmpty(), qPrintable(m_messages->lastText()));
    QCOMPARE(m_folder->scalar("select fkfs from client_into where xm='孙八'").toString(), QStringLiteral("工资代扣"));
}

// Blank input is refused as missing. Unknown codes, including the flag-3 department code D1, are
// refused as no such bed. A padded known code is accepted, and an occupied bed passes this check
// without a message.
void ResidentRegisterTest::leavingTheBedNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << "请输入铺位编号！";
    QTest::newRow("blanks only") << "  "
                                 << "请输入铺位编号！";
    QTest::newRow("unknown") << "Z999"
                             << "没有该铺位编号！";
    QTest::newRow("a department's code is no bed") << "D1"
                                                   << "没有该铺位编号！";
    QTest::newRow("known, with blanks") << " A101 "
                                        << "";
    QTest::newRow("occupied is not looked at") << "A102"
                                               << "";
}

// On acceptance, focus moves on to the unit edit; on refusal, focus stays in the bed number and
// one message titled 提示信息 is shown.
void ResidentRegisterTest::leavingTheBedNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    click("checkInButton");
    typeAndLeave(m_window.get(), "bedNumberEdit", typed);
    if (message.isEmpty()) {
        QVERIFY(m_messages->shown().isEmpty());
        QCOMPARE(QApplication::focusWidget(), child("unitEdit"));
    } else {
        QCOMPARE(m_messages->texts(), QStringList{message});
        QCOMPARE(m_messages->shown().first().title, QStringLiteral("提示信息"));
        QCOMPARE(QApplication::focusWidget(), child("bedNumberEdit"));
    }
}

// Per the national identity number layout, the first six digits give the region, digits 7 to 14
// the birth date, and an odd or even 17th digit male or female. In 110101199003071233 the 17th
// digit is 3, so 男; in 990101198506120024 it is 2, so 女. The unknown region 990101 leaves the
// carried 广东省.
void ResidentRegisterTest::leavingTheIdentityNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("number"); // what the edit holds afterwards
    QTest::addColumn<QString>("hj");
    QTest::addColumn<QString>("csrq");
    QTest::addColumn<QString>("xb");
    // The check-in starts from 张三's row: hj 广东省, xb 男.
    QTest::newRow("14 characters") << "11010119900307"
                                   << "请输入有效的身份证号码！"
                                   << ""
                                   << "广东省"
                                   << ""
                                   << "男";
    QTest::newRow("valid, region known") << "110101199003071233"
                                         << ""
                                         << "110101199003071233"
                                         << "北京市东城区"
                                         << "1990-03-07"
                                         << "男";
    QTest::newRow("valid, region unknown, female") << "990101198506120024"
                                                   << ""
                                                   << "990101198506120024"
                                                   << "广东省"
                                                   << "1985-06-12"
                                                   << "女";
    // A wrong check character and a 17-character number are kept without a message, but nothing is
    // derived from them.
    QTest::newRow("wrong check character") << "110101199003071234"
                                           << ""
                                           << "110101199003071234"
                                           << "广东省"
                                           << ""
                                           << "男";
    // Only the 14-character number is refused and cleared.
    QTest::newRow("17 characters") << "11010119900307123"
                                   << ""
                                   << "11010119900307123"
                                   << "广东省"
                                   << ""
                                   << "男";
}

// The household place is checked both in the pending record and in its edit, because the derived
// value must reach the widget as well.
void ResidentRegisterTest::leavingTheIdentityNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, number);
    QFETCH(QString, hj);
    QFETCH(QString, csrq);
    QFETCH(QString, xb);
    click("checkInButton");
    typeAndLeave(m_window.get(), "identityNumberEdit", typed);
    QCOMPARE(m_messages->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(child<DBEdit>("identityNumberEdit")->text(), number);
    QCOMPARE(pending("hj"), hj);
    QCOMPARE(child<DBEdit>("householdPlaceEdit")->text(), hj);
    QCOMPARE(child<DBDateEdit>("birthDateEdit")->text(), csrq);
    QCOMPARE(child<DBComboBox>("sexCombo")->text(), xb);
}

// Each 保存 names only the first missing value, bed number before name.
void ResidentRegisterTest::saveNamesOnlyTheFirstMissingValue()
{
    child<QLineEdit>("quickFindNameEdit")->setText("没有这个人");
    click("searchButton");
    click("checkInButton");
    click("saveButton");
    QCOMPARE(m_messages->texts(), QStringList{"铺位编号不能为空！"});
    QVERIFY(editing());
    m_messages->clear();
    child<DBEdit>("bedNumberEdit")->setText("A101");
    click("saveButton");
    QCOMPARE(m_messages->texts(), QStringList{"姓名不能为空！"});
    QVERIFY(editing());
    // 保存 pressed straight from an unknown bed number: one message, nothing saved.
    m_messages->clear();
    child<DBEdit>("nameEdit")->setText("孙八");
    child("bedNumberEdit")->setFocus();
    child<DBEdit>("bedNumberEdit")->setText("Z999");
    click("saveButton");
    QCOMPARE(m_messages->texts(), QStringList{"没有该铺位编号！"});
    QVERIFY(editing());
    QCOMPARE(m_folder->scalar("select count(*) from client_into").toInt(), 5);
}

// The identity number is typed after the staff number because the tab order goes from the staff
// number to the identity number and then to the household place.
void ResidentRegisterTest::savedCheckInIsStoredTrimmedAndMarksItsBed()
{
    QVERIFY(!saveScreenshot(m_window.get(), QStringLiteral("resident-register")).isEmpty());
    click("checkInButton");
    typeAndLeave(m_window.get(), "bedNumberEdit", " A101 ");
    typeAndLeave(m_window.get(), "unitEdit", "三车间");
    typeAndLeave(m_window.get(), "nameEdit", "孙八");
    typeAndLeave(m_window.get(), "staffNumberEdit", "G008");
    QCOMPARE(QApplication::focusWidget(), child("identityNumberEdit")); // the next row of the tab order
    typeAndLeave(m_window.get(), "identityNumberEdit", "110101199003071233");
    QCOMPARE(QApplication::focusWidget(), child("householdPlaceEdit"));
    QVERIFY(!saveScreenshot(m_window.get(), QStringLiteral("resident-checkin")).isEmpty());
    click("saveButton");
    QVERIFY(m_messages->shown().isEmpty());
    QVERIFY(!editing());
    // The padded bed is stored trimmed and hj is derived from the identity number. bm_id 10 and
    // fkfs 现金 are carried over from 张三's focused row, and the counter moves to 8.
    QCOMPARE(m_folder->rows("select id, istrue, fwcode, xm, dw, hj, xb, fyqk, yjqk, wyls_gtf, wx, fk, bm_id, fkfs "
                            "from client_into where xm='孙八'"),
             QStringList{"8|True|A101|孙八|三车间|北京市东城区|男|应交|交|0|0|0|10|现金"});
    QCOMPARE(m_folder->scalar("select csrq from client_into where id=8").toDate(), QDate(1990, 3, 7));
    QCOMPARE(m_folder->scalar("select max(id) from maxvalue where tablename='client_into'").toInt(), 8);
    // A101 becomes marked together with the check-in.
    QCOMPARE(m_folder->rows("select code, expand10 from baseinfo where flag=4 order by id"),
             (QStringList{"A101|True", "A102|True", "B201|True"}));
    QVERIFY(listedNames().contains("孙八"));
}

void ResidentRegisterTest::editKeepsTheBedNumberAndMarksAgain()
{
    // A102's mark is cleared by hand first, so the saved edit is seen to mark the bed again.
    m_folder->exec("update baseinfo set expand10=false where code='A102'");
    click("editButton");
    QVERIFY(editing());
    // The bed number cannot be changed while editing an existing resident.
    QVERIFY(!child("bedNumberEdit")->isEnabled());
    QCOMPARE(m_dm->residents.state(), DatasetState::Edit);
    typeAndLeave(m_window.get(), "positionEdit", "组长");
    click("saveButton");
    QVERIFY(!editing());
    QCOMPARE(m_folder->rows("select fwcode, zw from client_into where id=5"), QStringList{"A102|组长"});
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='A102'").toInt(), 1);
    // A new check-in switches the bed number on again.
    click("checkInButton");
    QVERIFY(child("bedNumberEdit")->isEnabled());
}

// Cancelling does not give back the drawn id: the next check-in gets 9, not 8.
void ResidentRegisterTest::cancelledCheckInLeavesItsIdentifierUsed()
{
    click("checkInButton");
    QCOMPARE(pending("id"), QStringLiteral("8"));
    click("cancelButton");
    QVERIFY(!editing());
    QCOMPARE(listedNames().size(), 4);
    click("checkInButton");
    QCOMPARE(pending("id"), QStringLiteral("9"));
}

// No keeps everything. Deleting 张三 frees A102 because nobody else is current on it. Deleting 李四
// leaves B201 marked because 钱七_1 still holds it.
void ResidentRegisterTest::deleteAsksAndFreesTheBedWhenNobodyElseHoldsIt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("beds");
    QTest::newRow("no") << "张三" << false << QStringList{"张三", "李四", "赵六", "钱七_1"}
                        << QStringList{"A101|False", "A102|True", "B201|True"};
    QTest::newRow("sole resident frees the bed") << "张三" << true << QStringList{"李四", "赵六", "钱七_1"}
                                                 << QStringList{"A101|False", "A102|False", "B201|True"};
    QTest::newRow("bed shared with another current resident stays occupied")
        << "李四" << true << QStringList{"张三", "赵六", "钱七_1"}
        << QStringList{"A101|False", "A102|True", "B201|True"};
}

void ResidentRegisterTest::deleteAsksAndFreesTheBedWhenNobodyElseHoldsIt()
{
    QFETCH(QString, name);
    QFETCH(bool, yes);
    QFETCH(QStringList, names);
    QFETCH(QStringList, beds);
    QVERIFY(m_dm->residents.locate("xm", name));
    m_messages->answerNext(yes ? MsgAnswer::Yes : MsgAnswer::No);
    click("deleteButton");
    // One Yes/No question is asked before anything is deleted.
    QCOMPARE(m_messages->texts(), QStringList{"确定是否要删除该入住信息吗"});
    QCOMPARE(m_messages->shown().first().buttons, MsgButtons::YesNo);
    QCOMPARE(listedNames(), names);
    QCOMPARE(m_folder->scalar("select count(*) from client_into").toInt(), yes ? 4 : 5);
    QCOMPARE(m_folder->rows("select code, expand10 from baseinfo where flag=4 order by id"), beds);
    QVERIFY(!editing());

    if (name == "李四") {
        // The last one on B201 goes: now the bed is free.
        QVERIFY(m_dm->residents.locate("xm", "钱七_1"));
        click("deleteButton");
        QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='B201'").toInt(), 0);
    }
}

// With nothing focused, 修改 does not enter edit mode and 删除 asks nothing and deletes nothing.
void ResidentRegisterTest::editAndDeleteDoNothingOnAnEmptyList()
{
    child<QLineEdit>("quickFindNameEdit")->setText("没有这个人");
    click("searchButton");
    click("editButton");
    QVERIFY(!editing());
    QCOMPARE(m_dm->residents.state(), DatasetState::Browse);
    click("deleteButton");
    QVERIFY(m_messages->shown().isEmpty());
    QCOMPARE(m_folder->scalar("select count(*) from client_into").toInt(), 5);
}

// While a check-in is pending, the search, navigation and export controls are all disabled.
void ResidentRegisterTest::quickFindAndCheckOutAreOffWhileEditing()
{
    click("checkInButton");
    for (const char* off : {"quickFindBox", "exportButton", "checkInButton", "editButton", "deleteButton",
                            "checkOutButton", "residentsGrid"})
        QVERIFY2(!child(off)->isEnabled(), off);
    QVERIFY(!child("searchButton")->isEnabled());
    QVERIFY(!child("showAllButton")->isEnabled());
    QVERIFY(!child<QMenu>("contextMenu")->actions().isEmpty());
    // The menu item of a switched-off button does nothing.
    child<QMenu>("contextMenu")->actions().constFirst()->trigger();
    QCOMPARE(pending("id"), QStringLiteral("8"));
    click("cancelButton");
    for (const char* on : {"quickFindBox", "exportButton", "checkOutButton", "checkInButton", "editButton",
                           "deleteButton", "residentsGrid"})
        QVERIFY2(child(on)->isEnabled(), on);
}

void ResidentRegisterTest::refusedBedMarkLeavesNothingHalfWritten()
{
    // Updates of expand10 on baseinfo are refused with the given text for as long as refused is
    // alive or until drop.
    RefusedWrites refused(m_dm->connection, "baseinfo", "UPDATE OF expand10", QStringLiteral("铺位被锁定"));
    click("checkInButton");
    child<DBEdit>("bedNumberEdit")->setText("A101");
    child<DBEdit>("nameEdit")->setText("孙八");
    click("saveButton");
    // The refused mark takes the check-in with it: one message, the entry still pending in Insert,
    // and no 孙八 row written.
    QCOMPARE(m_messages->shown().size(), 1);
    QVERIFY(m_messages->lastText().contains("铺位被锁定"));
    QVERIFY(editing());
    QCOMPARE(m_dm->residents.state(), DatasetState::Insert);
    QCOMPARE(m_folder->scalar("select count(*) from client_into where xm='孙八'").toInt(), 0);

    // The deletion of a sole resident stands or falls with the freeing of the bed.
    click("cancelButton");
    m_messages->clear();
    QVERIFY(m_dm->residents.locate("xm", "张三"));
    click("deleteButton");
    QVERIFY(m_messages->lastText().contains("铺位被锁定"));
    QCOMPARE(m_folder->scalar("select count(*) from client_into where id=5").toInt(), 1);
    QVERIFY(listedNames().contains("张三"));

    // Without the refusal the same check-in goes through with its mark.
    refused.drop();
    m_messages->clear();
    click("checkInButton");
    child<DBEdit>("bedNumberEdit")->setText("A101");
    child<DBEdit>("nameEdit")->setText("孙八");
    click("saveButton");
    QVERIFY(m_messages->shown().isEmpty());
    QCOMPARE(m_folder->scalar("select count(*) from client_into where xm='孙八'").toInt(), 1);
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='A101'").toInt(), 1);
}

// On a server 保存 of a check-in asks it three times: whether the bed exists, then the bed's
// mark with the check-in, then the commit.
void ResidentRegisterTest::savingACheckInAsksTheServerThreeTimes()
{
    // This test only runs on the Postgres engine, because it counts round trips to the server.
    auto* server = dynamic_cast<PostgresEngine*>(&m_dm->connection.engine());
    if (!server)
        QSKIP("counts the exchanges with a server");
    // Returns how many round trips the save alone took, measured from just before 保存.
    const auto checkIn = [&](const QString& bed, const QString& name) {
        click("checkInButton");
        child<DBEdit>("bedNumberEdit")->setText(bed);
        child<DBEdit>("nameEdit")->setText(name);
        const qint64 before = server->roundTrips();
        click("saveButton");
        return server->roundTrips() - before;
    };
    checkIn("A101", QStringLiteral("孙八")); // prepares the statements it keeps
    // The check-in takes three exchanges: the bed lookup, the bed mark together with the check-in,
    // and the commit.
    QCOMPARE(checkIn("A102", QStringLiteral("周九")), 3);
    QVERIFY(m_messages->shown().isEmpty());
    QVERIFY(!editing());
    QCOMPARE(m_folder->rows("select fwcode, xm from client_into where id > 7 order by id"),
             (QStringList{"A101|孙八", "A102|周九"}));
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='A101'").toInt(), 1);
    QVERIFY(listedNames().contains("周九"));
}

void ResidentRegisterTest::refusedCommitKeepsTheEntryToSaveAgain_data()
{
    QTest::addColumn<bool>("newCheckIn"); // else an edit of 李四
    QTest::addColumn<bool>("byConstraint");
    // Refused by the database (SQLite has rolled back), or by a deferred constraint that fails
    // only at the commit (the transaction is still open and is rolled back by the window).
    QTest::newRow("new check-in, commit refused") << true << false;
    QTest::newRow("edit, commit refused") << false << false;
    QTest::newRow("new check-in, constraint fails at the commit") << true << true;
    QTest::newRow("edit, constraint fails at the commit") << false << true;
}

// Nothing typed is lost when the commit fails: the window stays in edit mode with the entry
// pending, the list keeps its rows and position, and 保存 pressed again saves it whole.
void ResidentRegisterTest::refusedCommitKeepsTheEntryToSaveAgain()
{
    QFETCH(bool, newCheckIn);
    QFETCH(bool, byConstraint);
    if (byConstraint && TestEngines::onServer())
        QSKIP("a server ends the transaction on every refused commit, as the rows refused above");
    const auto refuseTheCommit = [&] {
        if (!byConstraint)
            return std::make_unique<RefusedCommits>(m_dm->connection);
        // With foreign keys on, each insert or update of client_into adds a child row pointing at
        // parent 9, which does not exist. Because the reference is deferred, the statement
        // succeeds and only the commit fails. The returned pointer is null on this branch.
        m_dm->connection.execute("PRAGMA foreign_keys=ON");
        m_dm->connection.execute("CREATE TABLE parent(id INTEGER PRIMARY KEY)");
        m_dm->connection.execute("CREATE TABLE child(pid INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
        m_dm->connection.execute(
            "CREATE TRIGGER dangling_in AFTER INSERT ON client_into BEGIN INSERT INTO child VALUES (9); "
            "END");
        m_dm->connection.execute(
            "CREATE TRIGGER dangling_up AFTER UPDATE ON client_into BEGIN INSERT INTO child VALUES (9); "
            "END");
        return std::unique_ptr<RefusedCommits>();
    };
    const QString name = newCheckIn ? QStringLiteral("孙八") : QStringLiteral("李四四");
    if (newCheckIn) {
        click("checkInButton");
        typeAndLeave(m_window.get(), "bedNumberEdit", "A101");
    } else {
        QVERIFY(m_dm->residents.locate("xm", "李四"));
        click("editButton");
    }
    typeAndLeave(m_window.get(), "positionEdit", "组长");
    typeAndLeave(m_window.get(), "nameEdit", name);
    // Position and list are captured before the failing save so they can be compared after it.
    const int row = m_dm->residents.recNo();
    const QStringList listed = listedNames();
    const std::unique_ptr<RefusedCommits> refused = refuseTheCommit();
    click("saveButton");

    QCOMPARE(m_messages->shown().size(), 1);
    QVERIFY(editing());
    QCOMPARE(m_dm->residents.state(), newCheckIn ? DatasetState::Insert : DatasetState::Edit);
    QCOMPARE(m_dm->residents.recNo(), row);
    QCOMPARE(listedNames(), listed);
    QCOMPARE(child<DBEdit>("nameEdit")->text(), name);
    QCOMPARE(pending("xm"), name);
    QCOMPARE(pending("zw"), QStringLiteral("组长"));
    // The bed edit is enabled only when the failed entry is a new check-in.
    QCOMPARE(child("bedNumberEdit")->isEnabled(), newCheckIn);
    // Nothing of the failed save remains: no 组长 row, 李四 unchanged, and A101 unmarked.
    QCOMPARE(m_folder->scalar("select count(*) from client_into where zw='组长'").toInt(), 0);
    QCOMPARE(m_folder->scalar("select xm from client_into where id=6").toString(), QStringLiteral("李四"));
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='A101'").toInt(), 0);

    // The triggers are dropped so that the second 保存 can commit.
    if (byConstraint) {
        m_dm->connection.execute("DROP TRIGGER dangling_in");
        m_dm->connection.execute("DROP TRIGGER dangling_up");
    }
    m_messages->clear();
    click("saveButton");
    QVERIFY(m_messages->shown().isEmpty());
    QVERIFY(!editing());
    // The retry writes the entry whole under the id drawn before the failure, 8 for the new
    // check-in, while the edit keeps id 6 and bed B201.
    QCOMPARE(m_folder->rows("select id, fwcode, xm from client_into where zw='组长'"),
             QStringList{newCheckIn ? "8|A101|孙八" : "6|B201|李四四"});
    QCOMPARE(m_folder->scalar("select count(*) from client_into").toInt(), newCheckIn ? 6 : 5);
    if (newCheckIn)
        QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='A101'").toInt(), 1);
    QCOMPARE(listedNames().size(), newCheckIn ? 5 : 4);
    QVERIFY(listedNames().contains(name));
}

// The server ends the program's session while a check-in is typed (a restart): the save is
// told, nothing of it is written, the entry stays, and once the connection is back by itself
// the same entry is saved once.
void ResidentRegisterTest::aServerRestartKeepsTheEntryToSaveOnceItIsBack()
{
    // This test only runs on a server engine. pg_terminate_backend ends the session whose id the
    // engine reports, and the 't' row confirms that it did.
    if (!TestEngines::onServer())
        QSKIP("a database file has no connection to lose");
    click("checkInButton");
    typeAndLeave(m_window.get(), "bedNumberEdit", "A101");
    typeAndLeave(m_window.get(), "nameEdit", "孙八");
    const ServerDatabase::Rows ended =
        m_folder->server()->run(QStringLiteral("SELECT pg_terminate_backend($1::integer)"),
                                {QString::number(m_dm->connection.engine().sessionId())});
    QCOMPARE(ended.rows, (QList<QStringList>{{QStringLiteral("t")}}));
    click("saveButton");

    // The save shows one message that both says the connection is lost and says the typed entry is
    // still there.
    QCOMPARE(m_messages->shown().size(), 1);
    QVERIFY2(m_messages->lastText().contains(QStringLiteral("与数据库服务器的连接断开了")) &&
                 m_messages->lastText().contains(QStringLiteral("窗口中输入的内容仍在")),
             qPrintable(m_messages->lastText()));
    QVERIFY(editing());
    QCOMPARE(pending("xm"), QStringLiteral("孙八"));
    QCOMPARE(m_folder->scalar("select count(*) from client_into where xm='孙八'").toInt(), 0);

    // check starts the reconnection, and the test waits up to ten seconds for connectionRestored
    // before saving again.
    PostgresReconnection reconnection(m_dm->connection);
    QSignalSpy restored(&reconnection, &PostgresReconnection::connectionRestored);
    reconnection.check();
    QVERIFY(restored.wait(10000));
    m_messages->clear();
    click("saveButton");
    QVERIFY2(m_messages->shown().isEmpty(), qPrintable(m_messages->lastText()));
    QVERIFY(!editing());
    // Exactly one 孙八 row shows that the entry was written once, with its bed mark.
    QCOMPARE(m_folder->rows("select fwcode, xm from client_into where xm='孙八'"), QStringList{"A101|孙八"});
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='A101'").toInt(), 1);
    QVERIFY(listedNames().contains(QStringLiteral("孙八")));
}

// 全部数据 pressed while the server is out of reach tells the clerk so in Chinese (not the
// statement), and the list asked for is read once the connection is back.
void ResidentRegisterTest::aListAskedForDuringAnOutageIsReadOnceTheServerIsBack()
{
    // This test only runs on a server engine. After the session is ended, 全部数据 shows one message
    // starting with the Chinese disconnection text and leaves the dataset inactive.
    if (!TestEngines::onServer())
        QSKIP("a database file has no connection to lose");
    m_folder->server()->run(QStringLiteral("SELECT pg_terminate_backend($1::integer)"),
                            {QString::number(m_dm->connection.engine().sessionId())});
    click("showAllButton");
    QCOMPARE(m_messages->shown().size(), 1);
    QVERIFY2(m_messages->lastText().startsWith(QStringLiteral("与数据库服务器的连接断开了")),
             qPrintable(m_messages->lastText()));
    QVERIFY(!m_dm->residents.active());

    PostgresReconnection reconnection(m_dm->connection);
    QSignalSpy restored(&reconnection, &PostgresReconnection::connectionRestored);
    reconnection.check();
    QVERIFY(restored.wait(10000));
    // The list is expected back with all four names once the reconnection is restored and the
    // watch has run its check.
    OtherWritesWatch watch(m_dm->connection);
    watch.check();
    QCOMPARE(listedNames(), (QStringList{"张三", "李四", "赵六", "钱七_1"}));
}

// A deletion whose commit fails loses nothing typed: the list is read again as it was asked for
// (not by quick-find texts typed since), on the same resident.
void ResidentRegisterTest::refusedCommitOfADeletionListsTheSameRowsAgain()
{
    // 张 is typed into quick-find but never searched, so the list read again after the failure must
    // still be all four, with 李四 focused.
    child<QLineEdit>("quickFindNameEdit")->setText("张");
    QVERIFY(m_dm->residents.locate("xm", "李四"));
    RefusedCommits refused(m_dm->connection);
    m_messages->answerNext(MsgAnswer::Yes);
    click("deleteButton");
    // Two messages are expected, the delete question and the commit failure, and 李四's row is still
    // in the database.
    QCOMPARE(m_messages->shown().size(), 2);
    QCOMPARE(listedNames(), (QStringList{"张三", "李四", "赵六", "钱七_1"}));
    QCOMPARE(m_dm->residents.fieldByName("xm").asString(), QStringLiteral("李四"));
    QCOMPARE(m_folder->scalar("select count(*) from client_into where id=6").toInt(), 1);
    QVERIFY(!editing());
}

// A deposit that is not a number is warned about, but the text is kept and focus moves on to
// depositStatusCombo.
void ResidentRegisterTest::amountThatIsNotANumberOnlyWarns()
{
    click("checkInButton");
    typeAndLeave(m_window.get(), "depositEdit", "三百");
    QCOMPARE(m_messages->texts(), QStringList{"输入不正确，请输入数值型！"});
    QCOMPARE(QApplication::focusWidget(), child("depositStatusCombo"));
    QCOMPARE(child<DBEdit>("depositEdit")->text(), QStringLiteral("三百"));
    m_messages->clear();
    // An empty rent is not warned about, and the fourth charge is not checked at all.
    typeAndLeave(m_window.get(), "rentEdit", "");
    typeAndLeave(m_window.get(), "charge4Edit", "x"); // the fourth charge is not checked
    QVERIFY(m_messages->shown().isEmpty());
}

void ResidentRegisterTest::enterMovesOnButNotOutOfTheMemo()
{
    click("checkInButton");
    child("nameEdit")->setFocus();
    // Return in a one-line edit moves on to the next field, as Tab does.
    QTest::keyClick(child("nameEdit"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child("staffNumberEdit"));
    auto* tabs = child<QTabWidget>("entryTabs");
    tabs->setCurrentIndex(1);
    auto* memo = child<QPlainTextEdit>("stayNotesMemo");
    memo->setFocus();
    typeText(memo, "ab");
    // In the memo, Return starts a new line and focus stays in the memo.
    QTest::keyClick(memo, Qt::Key_Return);
    typeText(memo, "cd");
    QCOMPARE(QApplication::focusWidget(), memo);
    QCOMPARE(memo->toPlainText(), QStringLiteral("ab\ncd"));
}

void ResidentRegisterTest::closingWhileCheckingInDiscardsTheEntry()
{
    // Esc does not throw the entry away; closing the window does, without touching the bed.
    click("checkInButton");
    typeText(child("bedNumberEdit"), "A101");
    QTest::keyClick(child("bedNumberEdit"), Qt::Key_Escape);
    QVERIFY(m_window->isVisible());
    QVERIFY(editing());

    // Destroying the window with a check-in pending returns the dataset to Browse without writing
    // a row or marking A101.
    m_window.reset();
    QCOMPARE(m_dm->residents.state(), DatasetState::Browse);
    QCOMPARE(m_folder->scalar("select count(*) from client_into").toInt(), 5);
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='A101'").toInt(), 0);
    // A reopened window starts browsing the same four residents.
    openWindow();
    QVERIFY(!editing());
    QCOMPARE(listedNames().size(), 4);
}

void ResidentRegisterTest::exportWritesTheResidentList()
{
    ScriptedOpener opener;
    // The last context-menu action exports the list. ScriptedOpener records the file handed to the
    // opener instead of opening it.
    QVERIFY(triggerAction(child<QMenu>("contextMenu")->actions().constLast()));
    QCOMPARE(opener.opened(), QStringList{GridExport::exportPath()});
    const XlsxReader book(GridExport::exportPath());
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    // The sheet has one header row and the four listed residents.
    QCOMPARE(book.rowCount(), 5);
    QCOMPARE(book.rowValues(0).mid(0, 5), (QStringList{"铺位编号", "单位", "姓名", "工号", "部门"}));
    QCOMPARE(book.rowValues(1).mid(0, 5), (QStringList{"A102", "一车间", "张三", "G001", "行政部"}));
    // The payment method as the list shows it: one never set is written as what it means.
    QCOMPARE(book.rowValues(0).constLast(), QStringLiteral("付款方式"));
    QCOMPARE(book.rowValues(1).constLast(), QStringLiteral("现金"));
    QCOMPARE(book.rowValues(2).constLast(), QStringLiteral("工资代扣"));
}

void ResidentRegisterTest::exportedListImportsAgain()
{
    ScriptedOpener opener;
    QVERIFY(triggerAction(child<QMenu>("contextMenu")->actions().constLast()));
    // Another office with the same beds, departments and charges, and nobody living there yet.
    TestFolder office;
    office.writeBytes("fields.ini", m_folder->readBytes("fields.ini"));
    for (const char* bed : {"A101", "A102", "B201"})
        office.exec(QStringLiteral("insert into baseinfo(flag, code) values (4, '%1')").arg(QLatin1String(bed)));
    office.exec(QStringLiteral("insert into baseinfo(id, flag, name) values (10, 3, '行政部')"));
    office.exec(QStringLiteral("insert into baseinfo(id, flag, name) values (11, 3, '工程部')"));
    ListImport::Options options;
    // allowRefused lets rows that fail a check be reported and skipped while the rest are written.
    options.allowRefused = true;
    const ListImport::Outcome outcome = ListImport::intoFolder(GridExport::exportPath(), office.path(), options);
    QVERIFY(outcome.written);
    // Those the register lists without a bed or a check-in date are named; the others come in
    // with every value the list shows.
    QStringList reasons;
    for (const ImportReport::Refused& refused : outcome.report.refused)
        reasons << refused.reason;
    reasons.sort();
    // Three rows are refused with one reason each. 赵六 has no bed and is named for it; the two
    // others lack a check-in date. Only 张三 comes in, and his columns match the source row.
    QCOMPARE(reasons, (QStringList{"入住日期不能为空！", "入住日期不能为空！", "铺位编号不能为空！"}));
    const QString shown = QStringLiteral("select fwcode, xm, cph, dw, bm_id, xb, hj, xl, yj, zj, zdy1, zdy2, zdy4, "
                                         "fkfs from client_into where istrue=true and xm='张三'");
    QCOMPARE(office.rows(shown), m_folder->rows(shown));
    QCOMPARE(office.rows(QStringLiteral("select rzrq from client_into")), QStringList{"2026-03-01"});
}

void ResidentRegisterTest::toolbarActionOpensTheRegister()
{
    // The test's own window is destroyed first, so the window the shell opens is the only
    // register.
    m_window.reset();
    ProgramShell shell;
    QAction* action = shell.mainWindow().action("residentsAction");
    QVERIFY(action->isEnabled());
    QCOMPARE(action->shortcut(), QKeySequence("Ctrl+R"));
    QString title;
    int rows = -1;
    // The handler reads the title and row count and then closes the modal register so that
    // triggerAction returns.
    onModal<ResidentRegisterWindow>([&](ResidentRegisterWindow* window) {
        title = window->windowTitle();
        rows = childOf<DataGrid>(window, "residentsGrid")->totalRows();
        window->close();
    });
    QVERIFY(triggerAction(action));
    QCOMPARE(title, QStringLiteral("人员管理"));
    QCOMPARE(rows, 4);
    QCOMPARE(Shared().currentFunctionCode, FunctionCode::Residents);
}

QTEST_MAIN(ResidentRegisterTest)
#include "tst_residentregister.moc"
