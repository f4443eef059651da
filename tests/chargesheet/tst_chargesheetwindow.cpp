// 月度收费 on real widgets, on both engines: opened through the program's dispatch by a clerk,
// months picked with the keyboard, the grid's lines, subtotals and marks read; 确认入账 waits for
// the month's period to end, then with its question answered writes the lines once, a month
// another clerk posted meanwhile is refused and nothing changes; 调整 refuses bad input and keeps it, then adds its
// line; the printed table and the export; a settlement day that is missing or wrong gives a message, not a sheet.

#include "app/FunctionDispatcher.h"
#include "app/StartUp.h"
#include "app/WindowRegistry.h"
#include "charges/ChargeSheets.h"
#include "chargesheet/AdjustmentDialog.h"
#include "chargesheet/ChargeSheetModel.h"
#include "chargesheet/ChargeSheetTexts.h"
#include "chargesheet/ChargeSheetWindow.h"
#include "common/ConnectedModule.h"
#include "common/ModalDriver.h"
#include "common/ScriptedOpener.h"
#include "common/ScriptedPreview.h"
#include "common/TestEngines.h"
#include "common/UserInput.h"
#include "common/WindowSteps.h"
#include "common/XlsxReader.h"
#include "data/engine/WorkingOperator.h"
#include "export/GridExport.h"
#include "papers/PaperRenderer.h"
#include "support/RentPeriods.h"
#include "support/SharedValues.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace {

// Month numbers as RentPeriods counts them, which showMonth, shownMonth and ChargeSheets::compute
// all take; consecutive months differ by one, so the Down arrow from December lands on kNovember.
const int kNovember = RentPeriods::monthNumber(2026, 11);
const int kDecember = RentPeriods::monthNumber(2026, 12);

// Settlement day 25; rent 300, custom charges 20 and 0.5; bed A101 shares 5.50 and 3.00. For
// December 2026 (2026-11-26 to 2026-12-25): a whole month, an arrival inside the period, free
// rent ending inside it, and a check-out after the settlement date (a whole month).
void prepareOffice(TestFolder& folder)
{
    // The INI captions the custom charges: fieldN names zdyN, so 水费 and 电费 head the two charges
    // every resident pays (zdy1 20, zdy2 0.5), 网费 is the caption the bad-amount test expects for
    // zdy3, and 卫生费 heads the fourth charge column.
    folder.writeGbk("fields.ini", QStringLiteral("[Ffield]\r\nfield1=水费\r\nfield2=电费\r\nfield3=网费\r\n"
                                                 "field4=卫生费\r\n"));
    // Department rows: the residents' bm_id 2 and 3 point at these, which is how 织造部 and 后勤部 reach
    // the 部门 column.
    folder.exec("insert into baseinfo(id, flag, code, name) values (2, 3, '2', '织造部')");
    folder.exec("insert into baseinfo(id, flag, code, name) values (3, 3, '3', '后勤部')");
    // Only A101 carries field5 5.5 and field6 3, which show on its resident's lines as 开水器 5.50
    // and 冷水 3.00, so every other line reads 0.00 in those columns.
    folder.exec("insert into baseinfo(id, flag, code, expand10, field5, field6) values (101, 4, 'A101', true, 5.5, 3)");
    folder.exec("insert into baseinfo(id, flag, code, expand10) values (102, 4, 'A102', true)");
    folder.exec("insert into baseinfo(id, flag, code, expand10) values (104, 4, 'A104', true)");
    folder.exec("insert into baseinfo(id, flag, code, expand10) values (105, 4, 'A105', false)");
    // One client_into row per call: rent zj 300, zdy1 20 and zdy2 0.5 for everyone, check-in in
    // rzrq and free-rent end in mzrq. The first .arg fills %1, used twice for the id and the staff
    // number G<id>; the later calls fill %2 to %5, %6, then %7 and %8 in turn.
    const auto resident = [&folder](int id, bool current, const char* bed, const char* name, const char* unit,
                                    int department, const char* checkIn, const char* freeRentEnd) {
        folder.exec(QStringLiteral("insert into client_into(id, istrue, fwcode, xm, cph, dw, bm_id, rzrq, mzrq, zj, "
                                   "zdy1, zdy2) values (%1, %2, '%3', '%4', 'G%1', '%5', %6, #%7#, #%8#, 300, 20, 0.5)")
                        .arg(id)
                        .arg(current ? "true" : "false", QString::fromUtf8(bed), QString::fromUtf8(name),
                             QString::fromUtf8(unit))
                        .arg(department)
                        .arg(QString::fromLatin1(checkIn), QString::fromLatin1(freeRentEnd)));
    };
    // A check-in equal to the free-rent end means no free rent; in place since October, this
    // resident is charged 30 days and 300.00 in both months.
    resident(10, true, "A101", "整月", "一车间", 2, "2026-10-03 09:00:00", "2026-10-03 09:00:00");
    // Arrives on 11-26, December's first day, and is charged 29 of its 30 days: 300 × 29 / 30 =
    // 290.00. Arriving after November's end on 11-25, it is not on November's sheet.
    resident(11, true, "A102", "月中入住", "一车间", 2, "2026-11-26 10:00:00", "2026-11-26 10:00:00");
    // Free rent to 12-05 leaves 20 paid days in December (12-06 to 12-25), so 300 × 20 / 30 =
    // 200.00; in November it covers the whole period, so days and rent are 0 while the charges of
    // 20.50 are still due.
    resident(13, true, "A104", "免租期满", "二车间", 3, "2026-11-20 10:00:00", "2026-12-05 00:00:00");
    // Not a current resident (istrue false), yet on both sheets with 30 days, since it left on
    // 12-28, after December's settlement date.
    resident(14, false, "A105", "结算日后退房", "二车间", 3, "2026-09-01 10:00:00", "2026-09-01 10:00:00");
    // The check-out record: tfrq 2026-12-28 falls after December's period ends on 12-25.
    folder.exec("insert into tf1(xm, fwcode, rzrq, tfrq, zj) values ('结算日后退房', 'A105', #2026-09-01 10:00:00#, "
                "#2026-12-28 11:00:00#, 0)");
}

// December's grid, row by row: 单位|部门|姓名|天数|房租|水费|电费|开水器|冷水|合计|说明.
const QStringList kDecemberRows = {
    "一车间|织造部|整月|30|300.00|20.00|0.50|5.50|3.00|329.00|",
    "一车间|织造部|月中入住|29|290.00|20.00|0.50|0.00|0.00|310.50|2026-11-26 入住",
    "一车间|织造部|部门小计||590.00|40.00|1.00|5.50|3.00|639.50|2 行",
    "一车间||单位小计||590.00|40.00|1.00|5.50|3.00|639.50|2 行",
    "二车间|后勤部|免租期满|20|200.00|20.00|0.50|0.00|0.00|220.50|2026-12-05 免租期满",
    "二车间|后勤部|结算日后退房|30|300.00|20.00|0.50|0.00|0.00|320.50|",
    "二车间|后勤部|部门小计||500.00|40.00|1.00|0.00|0.00|541.00|2 行",
    "二车间||单位小计||500.00|40.00|1.00|0.00|0.00|541.00|2 行",
    "总计||||1090.00|80.00|2.00|5.50|3.00|1180.50|4 行",
};

// Only the start of December's status is compared, because while the period has not ended a
// sentence saying posting must wait is appended.
const QString kDecemberState = "2026-11-26 至 2026-12-25，结算日 25 日；未入账，共 4 行，合计 1180.50 元";

// November (2026-10-26 to 2026-11-25), a month whose period has ended: the arrival of 11-26 is
// not on it, the free rent runs past it (its charges due all the same).
const QStringList kNovemberRows = {
    "一车间|织造部|整月|30|300.00|20.00|0.50|5.50|3.00|329.00|",
    "一车间|织造部|部门小计||300.00|20.00|0.50|5.50|3.00|329.00|1 行",
    "一车间||单位小计||300.00|20.00|0.50|5.50|3.00|329.00|1 行",
    "二车间|后勤部|免租期满|0|0.00|20.00|0.50|0.00|0.00|20.50|免租至 2026-12-05",
    "二车间|后勤部|结算日后退房|30|300.00|20.00|0.50|0.00|0.00|320.50|",
    "二车间|后勤部|部门小计||300.00|40.00|1.00|0.00|0.00|341.00|2 行",
    "二车间||单位小计||300.00|40.00|1.00|0.00|0.00|341.00|2 行",
    "总计||||600.00|60.00|1.50|5.50|3.00|670.00|3 行",
};

// Compared whole: November's period has ended, so nothing is appended before posting.
const QString kNovemberState = "2026-10-26 至 2026-11-25，结算日 25 日；未入账，共 3 行，合计 670.00 元";

} // namespace

// Each test function runs once per engine row, with a fresh module built in init, so postings
// never carry over from one test to the next.
class ChargeSheetWindowTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest repeats every test function for each global data row, here one row per engine.
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase() { initProgramResources(); }
    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        // ConnectedModule's constructor resets the shared values, so the settlement day and
        // operator below must be set after it, not before.
        m_module = std::make_unique<ConnectedModule>(prepareOffice, TestEngines::current());
        // The code the posted lines carry as operatorcode (m_operator), and the one the status
        // shows after posting.
        WorkingOperator::setCode(QStringLiteral("clerk1"));
        // Day 25 gives the periods the expected rows are built on;
        // noSheetWithoutAValidSettlementDay overrides it per data row.
        Shared().settlementDay = QStringLiteral("25");
        Shared().operatorName = QStringLiteral("李会计");
        Shared().operatorIsAdministrator = false;
    }
    void cleanup()
    {
        m_module.reset();
        // Cleared so the code does not reach a later test or engine row.
        WorkingOperator::setCode({});
    }

    void aClerkPicksTheMonthReadsAndPostsIt();
    void aDeclinedQuestionPostsNothing();
    void aMonthPostedMeanwhileIsRefused();
    void anAmountThatIsNoNumberIsShownAndRefused();
    void anAdjustmentIsCheckedThenShown();
    void theSheetIsPrintedAndExported();
    void noSheetWithoutAValidSettlementDay_data();
    void noSheetWithoutAValidSettlementDay();

private:
    // Shows a new window, waits for it to be exposed, then asks for the month; callers wait with
    // QTRY on shownMonth before reading the grid.
    std::unique_ptr<ChargeSheetWindow> openAt(int month);
    // The grid's rows: 单位|部门|姓名|天数|房租|two charges|two shared fees|合计|说明.
    static QStringList gridRows(const ChargeSheetWindow* window);
    static QString status(const ChargeSheetWindow* window) { return childOf<QLabel>(window, "statusLabel")->text(); }
    // First value of the query's first row, read as a count; callers build the SQL, concatenating
    // m_operator where they need it.
    qint64 count(const QString& sql) const { return m_module->dm->connection.firstValue(sql).toLongLong(); }
    // Posts the month without the window, as another clerk's posting would.
    void postDirectly(int month, const QString& who);

    std::unique_ptr<ConnectedModule> m_module;
    // The operator's code, which the posted lines carry on either engine.
    const QString m_operator = QStringLiteral("clerk1");
};

std::unique_ptr<ChargeSheetWindow> ChargeSheetWindowTest::openAt(int month)
{
    auto window = std::make_unique<ChargeSheetWindow>();
    window->show();
    // A failed wait only warns; the test goes on and fails on the later checks instead.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("月度收费 was not shown");
    window->showMonth(month);
    return window;
}

QStringList ChargeSheetWindowTest::gridRows(const ChargeSheetWindow* window)
{
    using namespace ChargeSheetTexts;
    const auto* grid = childOf<QTableView>(window, "sheetGrid");
    QStringList rows;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        QStringList cells;
        // Charge1 + 1 is the second custom charge (电费); the third and fourth charge columns are
        // left out of the rows read. The int() casts give the braced list a single element type,
        // since Charge1 + 1 is already an int.
        for (int column : {int(Unit), int(Department), int(Name), int(Days), int(Rent), int(Charge1), Charge1 + 1,
                           int(WaterHeaterFee), int(ColdWaterFee), int(Total), int(Reason)})
            cells << grid->model()->index(row, column).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

void ChargeSheetWindowTest::postDirectly(int month, const QString& who)
{
    // Settlement day 25 is passed directly rather than read from Shared(), matching the value init
    // sets.
    ChargeSheet sheet = ChargeSheets::compute(m_module->dm->connection, month, 25);
    ChargeSheets::post(m_module->dm->connection, sheet, who);
}

void ChargeSheetWindowTest::aClerkPicksTheMonthReadsAndPostsIt()
{
    // The latest period that has ended, this month's on its settlement date (when it may be posted).
    const int latestEnded = RentPeriods::periodOf(QDate::currentDate().addDays(1), 25) - 1;
    // True from 2026-12-25 on, the same rule the post button is checked against below.
    const bool decemberEnded = RentPeriods::settlementDate(kDecember, 25) <= QDate::currentDate();
    bool stepsRan = false;
    // The steps run when the dispatch shows the window modally; stepsRan proves they did.
    onModal<ChargeSheetWindow>([&](ChargeSheetWindow* window) {
        stepsRan = true;
        // Closed however the steps end, so that a failed one does not leave the dispatch waiting.
        const std::unique_ptr<ChargeSheetWindow, void (*)(ChargeSheetWindow*)> closer(
            window, [](ChargeSheetWindow* shown) { shown->close(); });
        // At first the latest month whose period has ended.
        QTRY_VERIFY2(window->shownMonth() == std::optional<int>(latestEnded), qPrintable(status(window)));
        auto* month = childOf<QDateEdit>(window, "monthEdit");
        QVERIFY(month->hasFocus());
        QCOMPARE(month->date(), RentPeriods::firstDayOf(latestEnded));

        // December 2026, typed as a user types it, Enter reading it at once.
        month->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(month, "2026");
        month->setSelectedSection(QDateTimeEdit::MonthSection);
        QTest::keyClicks(month, "12");
        QTest::keyClick(month, Qt::Key_Return);
        QTRY_COMPARE(window->shownMonth(), std::optional<int>(kDecember));
        QCOMPARE(gridRows(window), kDecemberRows);
        QVERIFY(status(window).startsWith(kDecemberState));
        // Posted only once its period has ended.
        QCOMPARE(childOf<QWidget>(window, "postButton")->isEnabled(), decemberEnded);
        if (!decemberEnded)
            QVERIFY(status(window).endsWith(QStringLiteral("。收费期到 2026-12-25 才结束，结束以后才能入账。")));

        // Subtotals bold on grey, the short lines on a soft background, the whole month plain.
        const QAbstractItemModel* rows = childOf<QTableView>(window, "sheetGrid")->model();
        // December's rows: 0 the whole month, 1 the arrival, 2 and 3 the subtotals, 4 the free
        // rent, 5 the check-out, 8 the total; bold reads the font role, and marked checks whether
        // any background is set.
        const auto bold = [rows](int row) { return rows->index(row, 0).data(Qt::FontRole).value<QFont>().bold(); };
        const auto marked = [rows](int row) { return rows->index(row, 0).data(Qt::BackgroundRole).isValid(); };
        QVERIFY(!bold(0) && !marked(0));
        QVERIFY(!bold(1) && marked(1));
        QVERIFY(bold(2) && bold(3) && bold(8));
        QVERIFY(marked(4) && !marked(5));
        // Headers come from fields.ini: Charge1 is field1 and Charge1 + 3 is field4.
        QCOMPARE(rows->headerData(ChargeSheetTexts::Charge1, Qt::Horizontal).toString(), QStringLiteral("水费"));
        QCOMPARE(rows->headerData(ChargeSheetTexts::Charge1 + 3, Qt::Horizontal).toString(), QStringLiteral("卫生费"));
        // Adjusting needs a posted month, so it stays off here and is checked as on after posting
        // below.
        QVERIFY(!childOf<QWidget>(window, "adjustButton")->isEnabled());

        // A month back with the arrow key (the month section is the current one), read once
        // the steps pause.
        month->setSelectedSection(QDateTimeEdit::MonthSection);
        QTest::keyClick(month, Qt::Key_Down);
        QTRY_COMPARE(window->shownMonth(), std::optional<int>(kNovember));
        QCOMPARE(gridRows(window), kNovemberRows);
        QCOMPARE(status(window), kNovemberState);

        // The question is answered by the scripted message boxes; the question and the
        // confirmation are both compared after the dispatch returns.
        QVERIFY(clickButton(window, "postButton"));
        QTRY_VERIFY(status(window).contains(QStringLiteral("已入账")));
        // After posting the two roles swap: posting again is off and adjusting is on.
        QVERIFY(!childOf<QWidget>(window, "postButton")->isEnabled());
        QVERIFY(childOf<QWidget>(window, "adjustButton")->isEnabled());
        QVERIFY(status(window).contains(QStringLiteral("已入账（%1，").arg(m_operator)));
        QVERIFY(status(window).endsWith(QStringLiteral("，共 3 行，合计 670.00 元")));
        // The posted sheet reads back as it was computed.
        QCOMPARE(gridRows(window), kNovemberRows);
    });
    // registerProgramWindows makes chargeSheetAction runnable; dispatch opens the window modally
    // and returns once the steps close it.
    FunctionDispatcher dispatcher;
    registerProgramWindows(dispatcher);
    QVERIFY(dispatcher.canRun("chargeSheetAction"));
    dispatcher.dispatch("chargeSheetAction");
    QVERIFY(stepsRan);
    QCOMPARE(Shared().currentFunctionCode, FunctionCode::ChargeSheet);

    // Exactly two boxes, the question and then the confirmation; no other box may be shown.
    QCOMPARE(m_module->messages.texts(),
             (QStringList{"确认将2026年11月的收费入账吗？\n2026-10-26 至 2026-11-25，结算日 "
                          "25 日\n共 3 行，合计 670.00 元。\n入账后不能修改，只能调整。",
                          "2026年11月的收费已入账：共 3 行，合计 670.00 元。"}));
    // One chargemonths row per posted month, its period written as 2026-11; three lines under the
    // operator's code, summing to the sheet's 670.00, with the checked-out resident at 30 days.
    QCOMPARE(count("select count(*) from chargemonths where period = '2026-11'"), 1);
    QCOMPARE(count("select count(*) from chargelines where period = '2026-11' and operatorcode = '" + m_operator + "'"),
             3);
    QCOMPARE(m_module->dm->connection.firstValue("select sum(hj) from chargelines where period = '2026-11'").toDouble(),
             670.0);
    QCOMPARE(m_module->dm->connection
                 .firstValue("select days from chargelines where period = '2026-11' and xm = '结算日后退房'")
                 .toInt(),
             30);
}

void ChargeSheetWindowTest::aDeclinedQuestionPostsNothing()
{
    auto window = openAt(kNovember);
    QTRY_COMPARE(window->shownMonth(), std::optional<int>(kNovember));
    // The next box is answered No, so the question is the only box shown and nothing is written.
    m_module->messages.answerNext(MsgAnswer::No);
    QVERIFY(clickButton(window.get(), "postButton"));
    QCOMPARE(m_module->messages.shown().size(), 1);
    QCOMPARE(count("select count(*) from chargemonths"), 0);
    QCOMPARE(count("select count(*) from chargelines"), 0);
    // Still enabled: the month remains unposted and can be posted later.
    QVERIFY(childOf<QWidget>(window.get(), "postButton")->isEnabled());
}

void ChargeSheetWindowTest::aMonthPostedMeanwhileIsRefused()
{
    auto window = openAt(kNovember);
    QTRY_COMPARE(window->shownMonth(), std::optional<int>(kNovember));
    QCOMPARE(status(window.get()), kNovemberState);
    // Another clerk posts the month while this window shows it unposted.
    postDirectly(kNovember, QStringLiteral("other"));
    QVERIFY(clickButton(window.get(), "postButton"));
    // The window then shows the other clerk's posting; the refusal is the last box, and all three
    // lines stay the other clerk's.
    QTRY_VERIFY(status(window.get()).contains(QStringLiteral("已入账（other，")));
    QCOMPARE(m_module->messages.lastText(), QStringLiteral("2026年11月的收费已经入账，不能重复入账！"));
    QCOMPARE(count("select count(*) from chargemonths"), 1);
    QCOMPARE(count("select count(*) from chargelines"), 3);
    QCOMPARE(count("select count(*) from chargelines where operatorcode = 'other'"), 3);
    QVERIFY(!childOf<QWidget>(window.get(), "postButton")->isEnabled());
}

void ChargeSheetWindowTest::anAmountThatIsNoNumberIsShownAndRefused()
{
    // SQLite keeps text in a numeric column; a server's typed column does not.
    if (TestEngines::onServer())
        QSKIP("a server's amount column holds numbers only");
    // zdy3 is the charge captioned 网费, so the reason names it by that caption.
    m_module->folder.execSqlite(QStringLiteral("UPDATE client_into SET zdy3 = '一百' WHERE xm = '整月'"));
    auto window = openAt(kNovember);
    QTRY_COMPARE(window->shownMonth(), std::optional<int>(kNovember));
    const QAbstractItemModel* rows = childOf<QTableView>(window.get(), "sheetGrid")->model();
    // The charge is named by its caption.
    QCOMPARE(rows->index(0, ChargeSheetTexts::Reason).data().toString(), QStringLiteral("网费“一百”不是数字"));
    // The reason is painted red through the foreground role.
    QCOMPARE(rows->index(0, ChargeSheetTexts::Reason).data(Qt::ForegroundRole).value<QBrush>().color(),
             QColor(Qt::red));
    QVERIFY(status(window.get()).endsWith(QStringLiteral("1 个住户的金额不是数字（见“说明”），改正后才能入账。")));
    // Refused unasked, with the resident named; nothing written.
    QVERIFY(clickButton(window.get(), "postButton"));
    QTRY_VERIFY(window->shownMonth().has_value());
    QCOMPARE(m_module->messages.shown().size(), 1);
    QVERIFY(m_module->messages.lastText().contains(QStringLiteral("整月（A101）：网费“一百”不是数字")));
    QCOMPARE(count("select count(*) from chargemonths"), 0);
    QCOMPARE(count("select count(*) from chargelines"), 0);
}

void ChargeSheetWindowTest::anAdjustmentIsCheckedThenShown()
{
    // Posted first, because adjusting is offered only on a posted month.
    postDirectly(kNovember, QStringLiteral("other"));
    auto window = openAt(kNovember);
    QTRY_COMPARE(window->shownMonth(), std::optional<int>(kNovember));
    auto* grid = childOf<QTableView>(window.get(), "sheetGrid");

    // A subtotal is no resident.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QVERIFY(clickButton(window.get(), "adjustButton"));
    QCOMPARE(m_module->messages.lastText(), QStringLiteral("请先在表中选中要调整的住户。"));

    // Each bad entry is told and the dialog stays with what was typed; the last one is saved.
    struct Entry {
        QString amount, reason, message;
    };
    // Tried in order; each must be refused with its message except the last, which is saved. A
    // reason of two spaces counts as empty, and -50 is a valid amount.
    const QList<Entry> entries = {{"", "少住一天", "请输入调整金额！"},
                                  {"五十", "少住一天", "调整金额“五十”不是有效的金额！"},
                                  {"0", "少住一天", "调整金额不能为 0！"},
                                  {"-50", "  ", "请填写调整的原因！"},
                                  {"-50", "少住一天", ""}};
    QStringList told;
    QString keptAmount;
    // Registered before the click, as the dialog runs modally inside it.
    onModal<AdjustmentDialog>([&](AdjustmentDialog* dialog) {
        QCOMPARE(childOf<QLabel>(dialog, "residentLabel")->text(), QStringLiteral("整月（A101，一车间）"));
        for (const Entry& entry : entries) {
            // Cleared per entry, so lastText is only that entry's box, and empty for the saved
            // one.
            m_module->messages.clear();
            typeAndLeave(dialog, "amountEdit", entry.amount);
            typeAndLeave(dialog, "reasonEdit", entry.reason);
            QVERIFY(clickButton(dialog, "saveButton"));
            told << m_module->messages.lastText();
            if (!entry.message.isEmpty()) {
                QVERIFY(dialog->isVisible());
                // The last refused entry is -50 with a blank reason, so a kept amount of -50 shows
                // the typed amount survives a refusal.
                keptAmount = childOf<QLineEdit>(dialog, "amountEdit")->text();
            }
        }
    });
    // Row 0 is the 整月 resident on bed A101.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QVERIFY(clickButton(window.get(), "adjustButton"));
    QStringList expected;
    for (const Entry& entry : entries)
        expected << entry.message;
    QCOMPARE(told, expected);
    QCOMPARE(keptAmount, QStringLiteral("-50"));

    QTRY_VERIFY(status(window.get()).contains(QStringLiteral("调整 1 行")));
    QCOMPARE(count("select count(*) from chargelines where kind = '调整'"), 1);
    QCOMPARE(m_module->dm->connection.firstValue("select hj from chargelines where kind = '调整'").toDouble(), -50.0);
    // The adjustment goes in after the resident's row, at index 1. The department and unit
    // subtotals drop to 329.00 - 50 = 279.00 and count 2 lines, and the total drops to 670.00 - 50
    // = 620.00 with 4 lines, moving from index 7 to 8. Rent and charges keep their sums because
    // the adjustment line has only a total.
    QStringList rows = kNovemberRows;
    rows.insert(1, "一车间|织造部|整月|||||||-50.00|调整：少住一天");
    rows[2] = "一车间|织造部|部门小计||300.00|20.00|0.50|5.50|3.00|279.00|2 行";
    rows[3] = "一车间||单位小计||300.00|20.00|0.50|5.50|3.00|279.00|2 行";
    rows[8] = "总计||||600.00|60.00|1.50|5.50|3.00|620.00|4 行";
    QCOMPARE(gridRows(window.get()), rows);
    // The new line is the current row, set apart.
    QCOMPARE(grid->currentIndex().row(), 1);
    QVERIFY(grid->model()->index(1, 0).data(Qt::BackgroundRole).isValid());
    // The status counts the adjustment separately from the line total.
    QVERIFY(status(window.get()).endsWith(QStringLiteral("共 4 行（其中调整 1 行），合计 620.00 元")));
}

void ChargeSheetWindowTest::theSheetIsPrintedAndExported()
{
    // The office name becomes the paper's heading.
    Shared().officeName = QStringLiteral("棠园宿舍管理处");
    // The scripted preview collects the print jobs; the scripted opener records the paths opened.
    ScriptedPreview preview;
    ScriptedOpener opener;
    auto window = openAt(kDecember);
    QTRY_COMPARE(window->shownMonth(), std::optional<int>(kDecember));

    QVERIFY(clickButton(window.get(), "printButton"));
    QCOMPARE(preview.jobs().size(), 1);
    const Papers::PaperJob& job = preview.jobs().first();
    QCOMPARE(job.title, QStringLiteral("2026年12月 月度收费表"));
    QCOMPARE(job.papers.size(), 1);
    const Papers::Paper& paper = job.papers.first();
    QCOMPARE(paper.heading, QStringLiteral("棠园宿舍管理处"));
    QCOMPARE(paper.title, QStringLiteral("2026年12月 月度收费表"));
    QCOMPARE(paper.subtitle, kDecemberState);
    QCOMPARE(paper.operatorName, QStringLiteral("李会计"));
    QCOMPARE(paper.printedOn, QDate::currentDate().toString("yyyy-MM-dd"));
    QVERIFY(paper.table);
    QCOMPARE(paper.table->captions.value(ChargeSheetTexts::Charge1 + 1), QStringLiteral("电费"));
    QCOMPARE(paper.table->rows.size(), kDecemberRows.size());
    // Paper rows follow the grid: index 2 is a bold subtotal and index 8 is the total, 329.00 +
    // 310.50 + 220.50 + 320.50 = 1180.50.
    QCOMPARE(paper.table->rows[2].cells.value(ChargeSheetTexts::Name), QStringLiteral("部门小计"));
    QVERIFY(paper.table->rows[2].bold && paper.table->rows[8].bold && !paper.table->rows[1].bold);
    QCOMPARE(paper.table->rows[8].cells.value(ChargeSheetTexts::Total), QStringLiteral("1180.50"));
    // The paper paints: one landscape page, its text in the file.
    const QString pdf = m_module->folder.file("sheet.pdf");
    QString error;
    QVERIFY2(Papers::writePdf(pdf, job.papers, &error), qPrintable(error));
    QVERIFY(QFileInfo(pdf).size() > 1000);

    QVERIFY(clickButton(window.get(), "exportButton"));
    // The export is opened at GridExport::exportPath and then read back as a workbook.
    QCOMPARE(opener.opened(), QStringList{GridExport::exportPath()});
    XlsxReader workbook(GridExport::exportPath());
    QVERIFY2(workbook.isValid(), qPrintable(workbook.error()));
    bool found = false;
    for (int row = 0; row < workbook.rowCount(); ++row)
        found = found || workbook.rowValues(row).contains(QStringLiteral("免租期满"));
    QVERIFY(found);
    // Neither printing nor exporting shows a box.
    QVERIFY(m_module->messages.shown().isEmpty());
}

void ChargeSheetWindowTest::noSheetWithoutAValidSettlementDay_data()
{
    // day is the settlement-day setting, message the status expected for it.
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("message");
    QTest::newRow("not set") << ""
                             << "还没有设置结算日，无法计算月度收费。请管理员在“系统设置”中设置结算日。";
    // 40 falls outside 0 to 31.
    QTest::newRow("no day of a month") << "40"
                                       << "结算日“40”无效（应为 0 到 31 的整数），无法计算月度收费。"
                                          "请管理员在“系统设置”中改正。";
}

void ChargeSheetWindowTest::noSheetWithoutAValidSettlementDay()
{
    QFETCH(QString, day);
    QFETCH(QString, message);
    // Set after init and before the window opens, so the window reads the bad day.
    Shared().settlementDay = day;
    auto window = openAt(kDecember);
    QCOMPARE(status(window.get()), message);
    // No month is shown, the grid stays empty and every action is off.
    QVERIFY(!window->shownMonth());
    QCOMPARE(childOf<QTableView>(window.get(), "sheetGrid")->model()->rowCount(), 0);
    for (const char* button : {"postButton", "adjustButton", "exportButton", "printButton"})
        QVERIFY(!childOf<QWidget>(window.get(), button)->isEnabled());
    QVERIFY(m_module->messages.shown().isEmpty());
}

QTEST_MAIN(ChargeSheetWindowTest)
#include "tst_chargesheetwindow.moc"
