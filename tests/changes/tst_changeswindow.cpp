// 操作记录 on real widgets, on both engines: writes made through the register, the check-out and
// the settings' event show with their operator, kind and changed columns in the windows' words;
// each filter narrows the list (by the indexes of the record); a row opens in full with its old
// and new values; the export writes the rows; a clerk finds the function and the history
// buttons switched off; the register's and the check-out browse's 修改记录 list that row alone.

#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "changes/ChangeDetailDialog.h"
#include "changes/ChangeStatements.h"
#include "changes/ChangesWindow.h"
#include "common/ConnectedModule.h"
#include "common/ModalDriver.h"
#include "common/ScriptedOpener.h"
#include "common/TestEngines.h"
#include "common/UserInput.h"
#include "common/WindowSteps.h"
#include "common/XlsxReader.h"
#include "controls/DataGrid.h"
#include "data/ChangeEvents.h"
#include "data/connection/StatementRows.h"
#include "data/engine/WorkingOperator.h"
#include "data/sql/JetSql.h"
#include "export/GridExport.h"
#include "queries/CheckOutBrowseWindow.h"
#include "residents/ResidentRegisterWindow.h"
#include "stays/StayWrites.h"
#include "support/SharedValues.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <memory>

namespace {

QString daysAgo(int days)
{
    // Gives the date that many days before today at 10:00:00; with 0 it is today.
    return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
}

// The office as the fixture's operator left it (each write recorded now), and earlier records
// of other operators: a settings event 3 days ago, an import 5 days ago, a bed's deposit 10
// days ago, 张三's check-in 40 days ago and a check-out 400 days ago.
void prepareOffice(TestFolder& folder)
{
    folder.writeGbk("fields.ini", QStringLiteral("[Ffield]\r\nfield1=水费\r\nfield2=电费\r\n"));
    folder.exec("insert into baseinfo(id, flag, code, name) values (10, 3, '10', '行政部')");
    folder.exec("insert into baseinfo(id, flag, code, name) values (11, 3, '11', '后勤部')");
    folder.exec("insert into baseinfo(id, flag, code, expand10, expand12) values (50, 4, 'A101', true, 300)");
    folder.exec("insert into client_into(id, istrue, fwcode, xm, bm_id, yj, rzrq) values (7, true, 'A101', '张三', "
                "10, 300, #2026-12-01 09:30:00#)");
    folder.exec("insert into baseinfo(id, flag, code, name, expand1, expand2) values (60, 9, 'li', '李四', "
                "'pbkdf2-sha256$1$a$b', '操作员')");
    // Inserts one change record of an earlier day on computer PC-9; the row text fills table,
    // flag, record id, row key and kind in that order, and the date is written as a #…# literal.
    const auto earlier = [&folder](int days, const char* who, const char* row, const char* detail) {
        folder.exec(
            QStringLiteral("insert into changes(changed, operatorcode, computer, tablename, flag, recordid, "
                           "rowkey, kind, detail) values (#%1#, '%2', 'PC-9', %3, '%4')")
                .arg(daysAgo(days), QString::fromLatin1(who), QString::fromUtf8(row), QString::fromUtf8(detail)));
    };
    // The settings and import records have no table and no ids; the 10-day record updates bed 50's
    // deposit from 280 to 300; the 400-day record has only row key 999, which the row-key history
    // statement is checked against.
    earlier(3, "li", "'', null, null, null, 'SETTINGS'", "结算日：25 → 20");
    earlier(5, "wang", "'', null, null, null, 'IMPORT'", "从名单导入 12 个住户");
    earlier(10, "li", "'baseinfo', 4, 50, 3, 'UPDATE'", R"({"expand12":[280,300]})");
    earlier(40, "wang", "'client_into', null, 7, 1, 'INSERT'", R"({"xm":[null,"张三"]})");
    earlier(400, "wang", "'tf1', null, null, 999, 'INSERT'", R"({"xm":[null,"王五"],"fwcode":[null,"B2"]})");
}

// The fixture's rows by 类别|操作|记录, newest first.
const QStringList kNow = {"操作员|新增|li", "人员/入住|新增|张三", "铺位|新增|A101", "部门|新增|后勤部",
                          "部门|新增|行政部"};
// Events have no record, so their third part is empty.
const QString kSettings = "系统设置|设置|";
const QString kImport = "导入|导入|";
const QString kDeposit = "铺位|修改|A101";
const QString kCheckIn = "人员/入住|新增|张三";
const QString kCheckOut = "退房|新增|王五";

} // namespace

// init() sets the operator code to fixture before the module is built, so prepareOffice's writes
// are recorded as fixture, and then to wang for the writes each test makes. On the server the
// operator shown is the session user, read from the connection.
class ChangesWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Every test runs once for each engine row.
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase() { initProgramResources(); }
    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        WorkingOperator::setCode(QStringLiteral("fixture"));
        m_module = std::make_unique<ConnectedModule>(prepareOffice, TestEngines::current());
        WorkingOperator::setCode(QStringLiteral("wang"));
        // On the server the listed operator is the database session user, not the code just set.
        m_operator = TestEngines::onServer() ? m_module->dm->connection.firstValue("SELECT session_user").toString()
                                             : QStringLiteral("wang");
        // Tests run as an administrator unless they switch it off.
        Shared().operatorIsAdministrator = true;
    }
    void cleanup()
    {
        m_module.reset();
        // The code is cleared so a later test does not start as wang.
        WorkingOperator::setCode({});
    }

    void writesThroughTheProgramAreListed();
    void filtersNarrowTheList_data();
    void filtersNarrowTheList();
    void startAfterEndIsRefusedAndTheListKept();
    void theStatementsUseTheRecordsIndexes_data();
    void theStatementsUseTheRecordsIndexes();
    void aRowOpensInFull_data();
    void aRowOpensInFull();
    void exportWritesTheRows();
    void aClerkFindsTheRecordSwitchedOff();
    void theRegistersHistoryListsTheResident();
    void theCheckOutBrowsesHistoryListsTheCheckOut();

private:
    std::unique_ptr<ChangesWindow> openWindow();
    // Every row of the list: 类别|操作|记录, or with the operator and 内容 as well.
    static QStringList listed(const ChangesWindow* window, bool full = false);
    // Lists with 查询 after the range of days and the filters are set as a user sets them.
    static void query(ChangesWindow* window, int firstDaysAgo, const QString& operatorCode = {},
                      const QString& category = {}, const QString& text = {});

    std::unique_ptr<ConnectedModule> m_module;
    QString m_operator;
};

std::unique_ptr<ChangesWindow> ChangesWindowTest::openWindow()
{
    // Shows the window and waits for it; a failure only warns, so the comparisons that follow
    // report it.
    auto window = std::make_unique<ChangesWindow>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("操作记录 was not shown");
    return window;
}

QStringList ChangesWindowTest::listed(const ChangesWindow* window, bool full)
{
    const auto* grid = childOf<DataGrid>(window, "changesGrid");
    QStringList names{"categoryColumn", "actionColumn", "recordColumn"};
    // The full form puts the operator first and the summary last, joined with | like the short
    // form.
    if (full)
        names = QStringList{"operatorColumn"} + names + QStringList{"summaryColumn"};
    QStringList rows;
    for (int row = 0; row < grid->totalRows(); ++row) {
        QStringList cells;
        for (const QString& name : names)
            cells << grid->cellText(row, grid->column(name));
        rows << cells.join('|');
    }
    return rows;
}

void ChangesWindowTest::query(ChangesWindow* window, int firstDaysAgo, const QString& operatorCode,
                              const QString& category, const QString& text)
{
    childOf<QDateEdit>(window, "startDateEdit")->setDate(QDate::currentDate().addDays(-firstDaysAgo));
    childOf<QDateEdit>(window, "endDateEdit")->setDate(QDate::currentDate());
    auto* operators = childOf<QComboBox>(window, "operatorCombo");
    // Index 0 is the 全部 entry; a code that is not offered gives -1 and leaves the combo empty.
    operators->setCurrentIndex(operatorCode.isEmpty() ? 0 : operators->findText(operatorCode));
    auto* categories = childOf<QComboBox>(window, "categoryCombo");
    categories->setCurrentIndex(category.isEmpty() ? 0 : categories->findText(category));
    auto* record = childOf<QLineEdit>(window, "recordEdit");
    // The edit is cleared first so text from an earlier query does not remain, then typed into as
    // a user types.
    record->clear();
    if (!text.isEmpty())
        typeText(record, text);
    // Only a warning: the comparison of the rows reports the failure.
    if (!clickButton(window, "searchButton"))
        qWarning("查询 could not be pressed");
}

void ChangesWindowTest::writesThroughTheProgramAreListed()
{
    // Three writes are made as wang: the deposit through the register, a check-out through
    // StayWrites and a settings event, and all of them must then be listed.
    DataModule& dm = *m_module->dm;
    // 张三's deposit through the register, as a clerk changes it.
    {
        Shared().currentFunctionCode = FunctionCode::Residents;
        ResidentRegisterWindow reg;
        reg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reg));
        QVERIFY(dm.residents.locate("id", 7));
        QVERIFY(clickButton(&reg, "editButton"));
        // The deposit goes from 300 to 350, which appears as the newest row after the check-out's.
        typeAndLeave(&reg, "depositEdit", "350");
        QVERIFY(clickButton(&reg, "saveButton"));
        QCOMPARE(m_module->folder.scalar("select yj from client_into where id=7").toDouble(), 350.0);
    }
    // Then checked out as the check-out window records it, and the settings' event.
    Dataset checkOut(dm.connection, QStringLiteral("checkOut"));
    // The condition 1=0 opens the dataset empty, so insert() gives a fresh row with tf1's columns.
    checkOut.setSql(QStringLiteral("select * from tf1 where 1=0"));
    checkOut.open();
    checkOut.insert();
    checkOut.fieldByName("xm").setAsString("张三");
    checkOut.fieldByName("fwcode").setAsString("A101");
    checkOut.fieldByName("tfrq").setAsDateTime(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    // Recording the check-out also changes the resident and the bed, giving three change rows.
    QVERIFY(StayWrites::recordCheckOut(dm.connection, checkOut, 7, QStringLiteral("A101")));
    ChangeEvents::record(dm.connection.engine(), ChangeEvents::Kind::Settings,
                         "单位名称：（空） → 宿舍办\n结算日：25 → 26");

    auto window = openWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("操作记录"));
    // The default range starts 29 days back, so it covers 30 days with today.
    QCOMPARE(childOf<QDateEdit>(window.get(), "startDateEdit")->date(), QDate::currentDate().addDays(-29));
    QCOMPARE(childOf<QDateEdit>(window.get(), "endDateEdit")->date(), QDate::currentDate());
    auto* grid = childOf<DataGrid>(window.get(), "changesGrid");
    QStringList captions;
    for (const GridColumn* column : grid->visibleColumns())
        captions << column->caption();
    QCOMPARE(captions.join(' '), QStringLiteral("时间 操作员 电脑 类别 操作 记录 内容"));
    // The operators who appear, 全部 first.
    auto* operators = childOf<QComboBox>(window.get(), "operatorCombo");
    QStringList offered;
    for (int i = 0; i < operators->count(); ++i)
        offered << operators->itemText(i);
    // The expected operators are the distinct codes, sorted; removeDuplicates() covers a session
    // user who is one of them.
    QStringList expectedOperators{"fixture", "li", "wang"};
    if (TestEngines::onServer())
        expectedOperators << m_operator;
    expectedOperators.removeDuplicates();
    std::sort(expectedOperators.begin(), expectedOperators.end());
    QCOMPARE(offered, QStringList{"全部"} + expectedOperators);

    // The writes of this second, newest first: the event, then the check-out's three rows (in
    // whichever order the engine sent them), then the deposit.
    const QStringList rows = listed(window.get(), true);
    // At least five rows are needed before rows[0] to rows[4] are read.
    QVERIFY2(rows.size() >= 5, qPrintable(rows.join('\n')));
    const QString me = m_operator + u'|';
    // The event's two lines show joined with a full-width semicolon.
    QCOMPARE(rows[0], me + "系统设置|设置||单位名称：（空） → 宿舍办；结算日：25 → 26");
    QStringList checkOutRows = rows.mid(1, 3);
    // The three rows share a second and their order depends on the engine, so they are sorted;
    // after the shared prefix the resident row sorts first, then the check-out, then the bed.
    std::sort(checkOutRows.begin(), checkOutRows.end());
    QCOMPARE(checkOutRows.size(), 3);
    QCOMPARE(checkOutRows[0], me + "人员/入住|修改|张三|有效：是 → 否");
    // The slip number begins with the check-out date and a dash; the rest is not compared.
    QVERIFY2(checkOutRows[1].startsWith(me +
                                        "退房|新增|张三|姓名：张三；铺位编号：A101；退房日期：2026-12-14 09:00:00；"
                                        "结算单号：20261214-"),
             qPrintable(checkOutRows[1]));
    QCOMPARE(checkOutRows[2], me + "铺位|修改|A101|已入住：是 → 否");
    QCOMPARE(rows[4], me + "人员/入住|修改|张三|押金：300 → 350");
    // The fixture's rows: the columns a kind of reference row does not use are left out.
    QCOMPARE(
        rows.mid(5),
        (QStringList{"fixture|操作员|新增|li|操作员编号：li；姓名：李四；密码：（密码）；角色：操作员",
                     "fixture|人员/入住|新增|张三|有效：是；铺位编号：A101；姓名：张三；部门：行政部；"
                     "入住日期：2026-12-01 09:30:00；押金：300",
                     "fixture|铺位|新增|A101|铺位编号：A101；已入住：是；押金：300",
                     "fixture|部门|新增|后勤部|部门编号：11；部门名称：后勤部",
                     "fixture|部门|新增|行政部|部门编号：10；部门名称：行政部", "li|系统设置|设置||结算日：25 → 20",
                     "wang|导入|导入||从名单导入 12 个住户", "li|铺位|修改|A101|押金：280 → 300"}));
    // The count's caption stands under the time column and the count itself, equal to the rows
    // listed, under the operator column.
    QCOMPARE(grid->footerText("changedColumn"), QStringLiteral("记录数："));
    QCOMPARE(grid->footerText("operatorColumn"), QString::number(rows.size()));
    saveScreenshot(window.get(), QStringLiteral("changes"));
}

void ChangesWindowTest::filtersNarrowTheList_data()
{
    QTest::addColumn<int>("firstDaysAgo");
    QTest::addColumn<QString>("operatorCode");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");

    const QStringList lastMonth = kNow + QStringList{kSettings, kImport, kDeposit};
    QTest::newRow("the last 30 days") << 29 << ""
                                      << ""
                                      << "" << lastMonth;
    // Starting 10 days back still takes in the deposit recorded 10 days ago, so the first day is
    // included; starting 9 days back leaves it out.
    QTest::newRow("from the first day on") << 10 << ""
                                           << ""
                                           << "" << lastMonth;
    QTest::newRow("the day before is out") << 9 << ""
                                           << ""
                                           << "" << kNow + QStringList{kSettings, kImport};
    QTest::newRow("every day") << 500 << ""
                               << ""
                               << "" << lastMonth + QStringList{kCheckIn, kCheckOut};
    QTest::newRow("one operator") << 500 << "li"
                                  << ""
                                  << "" << QStringList{kSettings, kDeposit};
    QTest::newRow("beds") << 500 << ""
                          << "铺位"
                          << "" << QStringList{"铺位|新增|A101", kDeposit};
    QTest::newRow("residents") << 500 << ""
                               << "人员/入住"
                               << "" << QStringList{"人员/入住|新增|张三", kCheckIn};
    QTest::newRow("check-outs") << 500 << ""
                                << "退房"
                                << "" << QStringList{kCheckOut};
    QTest::newRow("departments") << 500 << ""
                                 << "部门"
                                 << "" << QStringList{"部门|新增|后勤部", "部门|新增|行政部"};
    QTest::newRow("operators") << 500 << ""
                               << "操作员"
                               << "" << QStringList{"操作员|新增|li"};
    QTest::newRow("settings") << 500 << ""
                              << "系统设置"
                              << "" << QStringList{kSettings};
    QTest::newRow("imports") << 500 << ""
                             << "导入"
                             << "" << QStringList{kImport};
    // No restore was recorded, so the list is empty.
    QTest::newRow("restores") << 500 << ""
                              << "恢复"
                              << "" << QStringList{};
    QTest::newRow("an operator's kind") << 500 << "wang"
                                        << "人员/入住"
                                        << "" << QStringList{kCheckIn};
    // 50 is bed A101's record id, which matches the fixture's insert and the deposit update.
    QTest::newRow("an identifier or a text with its digits") << 500 << ""
                                                             << ""
                                                             << "50" << QStringList{"铺位|新增|A101", kDeposit};
    QTest::newRow("a resident's identifier") << 500 << ""
                                             << ""
                                             << "7" << QStringList{"人员/入住|新增|张三", kCheckIn};
    // The lower-case a101 matches the bed number in what changed: the resident's and the bed's
    // inserts, but not the deposit update, whose detail names no bed.
    QTest::newRow("a bed number in what changed") << 500 << ""
                                                  << ""
                                                  << "a101" << QStringList{"人员/入住|新增|张三", "铺位|新增|A101"};
    QTest::newRow("a word of an event") << 500 << ""
                                        << ""
                                        << "结算日" << QStringList{kSettings};
    QTest::newRow("a name in what changed") << 500 << ""
                                            << "退房"
                                            << "王五" << QStringList{kCheckOut};
    // The quotes must match as plain text, giving no rows and no message.
    QTest::newRow("a text that ends the literal") << 500 << ""
                                                  << ""
                                                  << "' or ''='" << QStringList{};
}

void ChangesWindowTest::filtersNarrowTheList()
{
    QFETCH(int, firstDaysAgo);
    QFETCH(QString, operatorCode);
    QFETCH(QString, category);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    auto window = openWindow();
    query(window.get(), firstDaysAgo, operatorCode, category, text);
    // No query may show a message, and afterwards the focus is on the grid.
    QVERIFY(m_module->messages.shown().isEmpty());
    QCOMPARE(listed(window.get()), rows);
    QVERIFY(childOf<DataGrid>(window.get(), "changesGrid")->view()->hasFocus());
}

void ChangesWindowTest::startAfterEndIsRefusedAndTheListKept()
{
    auto window = openWindow();
    const QStringList before = listed(window.get());
    // A start after the end shows one message and leaves the list as it was.
    childOf<QDateEdit>(window.get(), "startDateEdit")->setDate(QDate::currentDate().addDays(1));
    QVERIFY(clickButton(window.get(), "searchButton"));
    QCOMPARE(m_module->messages.texts(), QStringList{"开始日期不能晚于结束日期！"});
    QCOMPARE(listed(window.get()), before);
}

void ChangesWindowTest::theStatementsUseTheRecordsIndexes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<qint64>("recordId");
    QTest::addColumn<qint64>("rowKey");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("index");
    // Each row names the index its statement must use: the date index for a range, the record
    // index for a resident and the row-key index for a check-out.
    QTest::newRow("a range of days, narrowed by a text") << "" << qint64(-1) << qint64(-1) << "张"
                                                         << "changes_changed";
    QTest::newRow("a resident's history") << "client_into" << qint64(7) << qint64(-1) << ""
                                          << "changes_record";
    QTest::newRow("a check-out's history") << "tf1" << qint64(-1) << qint64(999) << ""
                                           << "changes_row";
}

// The row set is fixed from the keys the statement's condition and order select: that select
// must be answered by an index of the record, not by reading the whole record.
void ChangesWindowTest::theStatementsUseTheRecordsIndexes()
{
    QFETCH(QString, table);
    QFETCH(qint64, recordId);
    QFETCH(qint64, rowKey);
    QFETCH(QString, text);
    QFETCH(QString, index);
    Connection& connection = m_module->dm->connection;
    ChangeFilter filter;
    filter.first = QDate::currentDate().addDays(-29);
    filter.last = QDate::currentDate();
    filter.operatorCode = QStringLiteral("li");
    filter.text = text;
    filter.row = {table, recordId, rowKey};
    // The statement must be addressable by row key; only its WHERE and ORDER BY are kept, in a
    // select of the key alone, and the engine is asked for that select's plan.
    const JetStatement statement = connection.translate(ChangeStatements::changes(filter, connection.rowKey()));
    QVERIFY(statement.rowAddressable);
    const QString keys = QStringLiteral("SELECT %1 FROM changes WHERE %2 ORDER BY %3")
                             .arg(connection.rowKey(), statement.where, statement.orderBy);
    if (TestEngines::onServer())
        connection.execute(QStringLiteral("SET enable_seqscan = off"));
    QStringList plan;
    StatementRows lines(connection, (TestEngines::onServer() ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + keys);
    while (lines.next())
        plan << lines.text(lines.columnCount() - 1);
    QVERIFY2(plan.join('\n').contains(index), qPrintable(plan.join('\n')));
}

void ChangesWindowTest::aRowOpensInFull_data()
{
    QTest::addColumn<QString>("row");       // the row's 类别|操作|记录
    QTest::addColumn<bool>("byKey");        // Enter, else a double-click
    QTest::addColumn<QStringList>("items"); // 项目|原值|新值, or an event's description
    // Each item is 项目|原值|新值; an insert has an empty old value.
    QTest::newRow("an update") << kDeposit << true << QStringList{"押金|280|300"};
    QTest::newRow("an insert, dates alike on both engines")
        << "人员/入住|新增|张三" << false << QStringList{"编号||7",    "有效||是",     "铺位编号||A101",
                                                         "姓名||张三", "部门||行政部", "入住日期||2026-12-01 09:30:00",
                                                         "押金||300"};
    QTest::newRow("an operator's password")
        << "操作员|新增|li" << true
        << QStringList{"编号||60", "操作员编号||li", "姓名||李四", "密码||（密码）", "角色||操作员"};
    QTest::newRow("an event") << kSettings << false << QStringList{"结算日：25 → 20"};
}

void ChangesWindowTest::aRowOpensInFull()
{
    QFETCH(QString, row);
    QFETCH(bool, byKey);
    QFETCH(QStringList, items);
    auto window = openWindow();
    // The row is found by its category, action and record, and made current so that Enter opens
    // it.
    const int at = listed(window.get()).indexOf(row);
    QVERIFY(at >= 0);
    auto* view = childOf<DataGrid>(window.get(), "changesGrid")->view();
    view->setCurrentIndex(view->model()->index(at, 0));
    QStringList shown;
    QString record;
    onModal<ChangeDetailDialog>([&](ChangeDetailDialog* detail) {
        record = childOf<QLabel>(detail, "recordLabel")->text();
        auto* table = childOf<QTableWidget>(detail, "itemsTable");
        // Row changes fill the items table; an event shows its description in the memo instead.
        if (table->isVisible()) {
            for (int line = 0; line < table->rowCount(); ++line)
                shown << QStringList{table->item(line, 0)->text(), table->item(line, 1)->text(),
                                     table->item(line, 2)->text()}
                             .join('|');
        } else {
            shown << childOf<QPlainTextEdit>(detail, "descriptionMemo")->toPlainText();
        }
        saveScreenshot(detail, table->isVisible() ? QStringLiteral("changes-detail") : QStringLiteral("changes-event"));
        QVERIFY(clickButton(detail, "closeButton"));
    });
    if (byKey) {
        QTest::keyClick(view, Qt::Key_Return);
    } else {
        // A double-click as the window system delivers it: a press and a release, then the
        // second press as a double-click (QTest sends that last event alone).
        const QPoint cell = view->visualRect(view->model()->index(at, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
    }
    QTRY_VERIFY(!shown.isEmpty());
    QCOMPARE(shown, items);
    // The record label shows the third part of the row.
    QCOMPARE(record, row.section('|', 2));
}

void ChangesWindowTest::exportWritesTheRows()
{
    ScriptedOpener opener;
    auto window = openWindow();
    query(window.get(), 500);
    QVERIFY(clickButton(window.get(), "exportButton"));
    QCOMPARE(opener.opened(), QStringList{GridExport::exportPath()});
    XlsxReader book(GridExport::exportPath());
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    // Eleven rows: the header, the fixture's five writes and the five earlier records, all inside
    // the 500 days.
    QCOMPARE(book.rowCount(), 11);
    QCOMPARE(book.rowValues(0), (QStringList{"时间", "操作员", "电脑", "类别", "操作", "记录", "内容"}));
    // The check-out of 400 days ago, last: its time as a date-time.
    QVERIFY(book.cell(10, 0).isNumber());
    QCOMPARE(book.rowValues(10).mid(1),
             (QStringList{"wang", "PC-9", "退房", "新增", "王五", "姓名：王五；铺位编号：B2"}));
}

void ChangesWindowTest::aClerkFindsTheRecordSwitchedOff()
{
    Shared().operatorIsAdministrator = false;
    // Any record window that opens anyway is counted and closed.
    int opened = 0;
    // Every 5 ms the timer closes any visible ChangesWindow and counts it, so a window that opens
    // despite the switch makes the count non-zero.
    QTimer closer;
    closer.setInterval(5);
    connect(&closer, &QTimer::timeout, this, [&opened] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<ChangesWindow*>(widget); window && window->isVisible()) {
                ++opened;
                window->reject();
            }
    });
    closer.start();
    {
        ProgramShell shell;
        QAction* changes = shell.mainWindow().action("changesAction");
        QVERIFY(changes);
        QCOMPARE(changes->text(), QStringLiteral("操作记录"));
        QVERIFY(!changes->isEnabled());
        // Triggering a disabled action returns false.
        QVERIFY(!triggerAction(changes));
        // Asked directly, the dispatcher refuses with the administrators' message.
        shell.dispatcher().dispatch(QStringLiteral("changesAction"));
        QCOMPARE(m_module->messages.texts(), QStringList{"只有管理员才能使用此功能！"});
    }
    {
        Shared().currentFunctionCode = FunctionCode::Residents;
        ResidentRegisterWindow reg;
        reg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reg));
        QVERIFY(m_module->dm->residents.locate("id", 7));
        QVERIFY(!childOf<QWidget>(&reg, "historyButton")->isEnabled());
        // The menu's item does what its button does: nothing.
        const QList<QAction*> items = childOf<QMenu>(&reg, "contextMenu")->actions();
        const auto item = std::find_if(items.begin(), items.end(),
                                       [](const QAction* action) { return action->objectName() == "historyAction"; });
        QVERIFY(item != items.end());
        (*item)->trigger();
    }
    {
        // One check-out of today gives the browse a current row, so the button state is tested on
        // a real record.
        m_module->folder.exec(QStringLiteral("insert into tf1(xm, fwcode, tfrq) values ('赵六', 'C1', #%1#)")
                                  .arg(QDate::currentDate().toString("yyyy-MM-dd")));
        CheckOutBrowseWindow browse;
        browse.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browse));
        QCOMPARE(m_module->dm->checkOuts.recordCount(), 1);
        QVERIFY(!childOf<QWidget>(&browse, "historyButton")->isEnabled());
    }
    // The wait covers several ticks of the timer before the count is checked.
    QTest::qWait(20);
    QCOMPARE(opened, 0);
    QCOMPARE(m_module->messages.texts(), QStringList{"只有管理员才能使用此功能！"});
}

void ChangesWindowTest::theRegistersHistoryListsTheResident()
{
    Shared().currentFunctionCode = FunctionCode::Residents;
    ResidentRegisterWindow reg;
    reg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reg));
    QVERIFY(m_module->dm->residents.locate("id", 7));
    QVERIFY(childOf<QWidget>(&reg, "historyButton")->isEnabled());
    QStringList history;
    QStringList all;
    QDate first;
    onModal<ChangesWindow>([&](ChangesWindow* window) {
        auto* only = childOf<QCheckBox>(window, "rowOnlyCheck");
        // Opened from the register, the window is limited to the row: the check box is shown and
        // ticked, and unticking it lists the whole range.
        QVERIFY(only->isVisible() && only->isChecked());
        QCOMPARE(only->text(), QStringLiteral("只看：人员 张三"));
        first = childOf<QDateEdit>(window, "startDateEdit")->date();
        history = listed(window);
        QVERIFY(clickButton(only));
        all = listed(window);
        window->close();
    });
    QVERIFY(clickButton(&reg, "historyButton"));
    QTRY_VERIFY(!all.isEmpty());
    // From the resident's first recorded write, 40 days ago, to today.
    QCOMPARE(first, QDate::currentDate().addDays(-40));
    // Only resident 7's rows: the fixture's insert and the check-in of 40 days ago.
    QCOMPARE(history, (QStringList{"人员/入住|新增|张三", kCheckIn}));
    // The range kept from the row's history starts 40 days back, so the check-in is listed but the
    // 400-day check-out is not.
    QCOMPARE(all, (kNow + QStringList{kSettings, kImport, kDeposit, kCheckIn}));
    // The register's list is as it was.
    QCOMPARE(m_module->dm->residents.fieldByName("id").asInteger(), 7);
}

void ChangesWindowTest::theCheckOutBrowsesHistoryListsTheCheckOut()
{
    // A check-out of today, corrected afterwards; another one beside it.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    m_module->folder.exec(
        QStringLiteral("insert into tf1(xm, fwcode, tfrq, hj) values ('赵六', 'C1', #%1#, 120)").arg(today));
    m_module->folder.exec(
        QStringLiteral("insert into tf1(xm, fwcode, tfrq, hj) values ('钱七', 'C2', #%1#, 80)").arg(today));
    // The update, like the two inserts, is recorded as the current operator and gives the
    // correction that is listed.
    m_module->folder.exec("update tf1 set hj = 100 where xm = '赵六'");
    CheckOutBrowseWindow browse;
    browse.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browse));
    // The history is opened for 赵六's row, so 钱七's check-out must not appear.
    QVERIFY(m_module->dm->checkOuts.locate("xm", "赵六"));
    QStringList history;
    onModal<ChangesWindow>([&](ChangesWindow* window) {
        QCOMPARE(childOf<QCheckBox>(window, "rowOnlyCheck")->text(), QStringLiteral("只看：退房 赵六（C1）"));
        history = listed(window, true);
        window->close();
    });
    QVERIFY(clickButton(&browse, "historyButton"));
    QTRY_VERIFY(!history.isEmpty());
    // The correction names the check-out as it is now.
    const QString me = m_operator + u'|';
    QCOMPARE(history,
             (QStringList{me + "退房|修改|赵六|合计金额：120 → 100",
                          me + "退房|新增|赵六|姓名：赵六；铺位编号：C1；退房日期：" + today + "；合计金额：120"}));
}

QTEST_MAIN(ChangesWindowTest)
#include "tst_changeswindow.moc"
