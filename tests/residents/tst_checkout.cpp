// Check-out end to end on real widgets: from the register's 退房处理 through the settlement in
// the check-out window to 确认退房, which ends the stay, records the check-out row and frees the
// bed in one transaction; the rent counted from the later of the check-in and the end of free
// rent that the register hands over; what the window does with values it cannot use, with
// amounts typed by hand and with a changed check-out date; and the correction of a recorded
// check-out.

#include "app/StartUp.h"
#include "charges/Arrears.h"
#include "charges/ChargeSheet.h"
#include "common/ConnectedModule.h"
#include "common/ModalDriver.h"
#include "common/RefusedCommits.h"
#include "common/TestEngines.h"
#include "common/UserInput.h"
#include "common/WindowSteps.h"
#include "controls/DBDateEdit.h"
#include "controls/DBEdit.h"
#include "controls/DataGrid.h"
#include "papers/Paper.h"
#include "papers/Papers.h"
#include "residents/CheckOutCorrectionDialog.h"
#include "residents/CheckOutWindow.h"
#include "residents/ResidentRegisterWindow.h"
#include "stays/BedMoves.h"
#include "support/RentPeriods.h"
#include "support/Settlement.h"
#include "support/SharedValues.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <memory>

namespace {

// 张三's values as the register hands them over.
CheckOutHandOver zhangSan()
{
    // The values mirror client_into row 5 seeded in init, so saving them lines up with the seeded
    // resident and bed A102. Its three charges 12.5, 3 and 0.5 add up to 16, the figure several
    // totals below use as "+ 16", and its 500 deposit enters the total as −500.
    return {"5", "张三", "A102", "G001", "一车间", "公",     "2020-03-01", "300", "12.5",
            "",  "3",    "0.5",  "靠窗", "6222",   "行政部", "500",        ""};
}

// Rent of 300 a month due for a check-out today with settlement day 10, at 10 a day.
int daysDueToday()
{
    // Settlement day 10 with a 30-day period at 300 a month makes 10 a day.
    const int day = QDate::currentDate().day();
    // The 5th gives 30 − 10 + 5 = 25 days, the 15th gives 15 − 10 = 5, and the 10th itself gives
    // the full 30, which is a whole month.
    return day < 10 ? 30 - 10 + day : day > 10 ? day - 10 : 30;
}

// A day up to `back` days before today in today's rent period (settlement day 10); today itself
// when the period begins today.
QDate earlierInThisPeriod(int back)
{
    // The loop walks back one day at a time and stops at the first day that RentPeriods::periodOf
    // puts in another period. It never goes further than `back` days, so the result is the
    // earliest day reached that is still in today's period.
    const QDate today = QDate::currentDate();
    QDate day = today;
    for (int k = 1; k <= back && RentPeriods::periodOf(today.addDays(-k), 10) == RentPeriods::periodOf(today, 10); ++k)
        day = today.addDays(-k);
    return day;
}

// Days of rent due today when rent counts from `start`, a day of today's period up to today.
int daysDueTodayFrom(QDate start)
{
    // Both days are placed in the settlement-day-10 period, so the result is today's place minus
    // the start's place. The callers only pass days of today's period up to today, so the count is
    // never negative, and it is 0 when the start is today.
    return RentPeriods::placeInPeriod(QDate::currentDate(), 10) - RentPeriods::placeInPeriod(start, 10);
}

QString dayText(QDate day)
{
    // The same text serves the hand-over strings and the #…# date literals in the seed SQL.
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// initTestCase_data adds one global data row per engine, so Qt runs every test below once for each
// engine that TestEngines::addRows lists.
class CheckOutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase();
    void init();
    void cleanup();

    void checkOutFromTheRegisterRecordsTheSettlement();
    void registerHandsOverTheEndOfFreeRent();
    void rentCountsFromTheChargeableStart_data();
    void rentCountsFromTheChargeableStart();
    void aPostedMonthIsNotChargedAgain_data();
    void aPostedMonthIsNotChargedAgain();
    void aMoveInThePeriodSplitsTheRent();
    void cashMonthsOwedAreSettledWithTheCheckOut();
    void owedChangedSinceOpeningSavesNothing();
    void aMoveSinceOpeningSavesNothing();
    void checkInThenOutThroughTheWindows();
    void sharedBedStaysOccupiedUntilTheLastResidentLeaves();
    void checkOutButtonDoesNothingOnAnEmptyList();
    void chargeThatIsNotANumberLeavesTheTotal();
    void totalTypedByHandIsSaved();
    void enterMovesOnAndRecomputes();
    void changingTheCheckOutDateRecomputes();
    void checkOutDateBeforeCheckInIsRefused();
    void failedCommitRecordsNothingAndCanBeConfirmedAgain();
    void closingWithoutConfirmingWritesNothing();
    void residentNoLongerCurrentWritesNothing();
    void failingStatementLeavesBothTablesAsTheyWere();
    void unusableValuesAreNamedOnce_data();
    void unusableValuesAreNamedOnce();
    void slipNumbersCountWithinTheDay();

    void correctionSavesTheChangedAmount();
    void correctionClosedWithoutConfirmingChangesNothing();

private:
    template <class T = QWidget> T* child(QWidget* window, const QString& name) const
    {
        return childOf<T>(window, name);
    }
    // Opens a non-modal check-out window on the given hand-over and waits until it is active.
    std::unique_ptr<CheckOutWindow> openCheckOut(const CheckOutHandOver& values);
    // rows() joins the columns of each row with '|', as the expected strings show. This helper
    // also joins the rows with '/', so one QCOMPARE can check the whole of tf1.
    QString tf1(const QString& columns) const;

    // m_module owns the test folder, the scripted messages and the data module for one test. The
    // three raw pointers below point into it and are only valid until cleanup resets it.
    std::unique_ptr<ConnectedModule> m_module;
    TestFolder* m_folder = nullptr;
    ScriptedMessages* m_messages = nullptr;
    DataModule* m_dm = nullptr;
};

void CheckOutTest::initTestCase()
{
    initProgramResources();
}

void CheckOutTest::init()
{
    QITANG_ENGINE_OR_SKIP();
    // The lambda seeds the folder before the module is built on the engine of the current global
    // data row. Seeding the ini files and rows here means every test starts from the same beds and
    // residents.
    m_module = std::make_unique<ConnectedModule>(
        [](TestFolder& folder) {
            // The four charge names given here are the ones the check-out window later shows as
            // charge1Label to charge4Label, each followed by a full-width colon.
            folder.writeGbk(
                "fields.ini",
                QStringLiteral("[Ffield]\r\nfield1=水费\r\nfield2=电费\r\nfield3=网费\r\nfield4=卫生费\r\n"));
            folder.writeGbk("login_sd.ini", QStringLiteral("[login1]\r\nip=\r\njsr=10\r\n"));
            // A101 starts with expand10 false and is the bed that check-in and the moves use. A102
            // is 张三's bed and B201 is shared by two residents.
            for (const char* bed : {"(2, 4, 'A101', false)", "(3, 4, 'A102', true)", "(4, 4, 'B201', true)"})
                folder.exec(QStringLiteral("insert into baseinfo(id, flag, code, expand10) values ") + bed);
            // 张三's bm_id 10 points at this row, which is why the check-out shows and records the
            // department as 行政部.
            folder.exec(QStringLiteral("insert into baseinfo(id, flag, code, name) values (10, 3, 'D1', '行政部')"));
            // The check-in carries a time of 08:30. The recorded rzrq is compared only as the date
            // 2020-03-01.
            folder.exec(QStringLiteral(
                "insert into client_into(id, istrue, fwcode, xm, cph, dw, bm_id, flxz, yhzh, yj, zj, zdy1, zdy3, zdy4, "
                "memo1, rzrq) values (5, true, 'A102', '张三', 'G001', '一车间', 10, '公', '6222', 500, 300, 12.5, 3, "
                "0.5, '靠窗', #2020-03-01 08:30:00#)"));
            // Two current residents share B201.
            folder.exec(QStringLiteral("insert into client_into(id, istrue, fwcode, xm, zj, yj, rzrq) values "
                                       "(6, true, 'B201', '李四', 300, 100, #2020-05-01#)"));
            // 钱七 has a lower id than 李四, yet the register grid lists 李四 first after 张三 leaves.
            folder.exec(QStringLiteral("insert into client_into(id, istrue, fwcode, xm, zj, yj, rzrq) values "
                                       "(4, true, 'B201', '钱七', 300, 100, #2020-05-01#)"));
        },
        TestEngines::current());
    m_folder = &m_module->folder;
    m_messages = &m_module->messages;
    m_dm = m_module->dm.get();
    // Several tests check that the function code is still Residents after the windows have run.
    Shared().currentFunctionCode = FunctionCode::Residents;
    // Every helper's arithmetic assumes settlement day 10, so a module that came up with any other
    // day fails here instead of in the rent figures.
    QCOMPARE(Shared().settlementDay, QStringLiteral("10"));
}

void CheckOutTest::cleanup()
{
    // Dropping the module discards the folder, so the next test's init seeds fresh rows and
    // nothing written by one test carries over.
    m_module.reset();
}

std::unique_ptr<CheckOutWindow> CheckOutTest::openCheckOut(const CheckOutHandOver& values)
{
    auto window = std::make_unique<CheckOutWindow>();
    // The hand-over is set before show, so the window already holds the computed settlement when a
    // test reads it.
    window->setHandOver(values);
    window->show();
    window->activateWindow();
    // qWarning is used instead of QVERIFY because QVERIFY returns void and cannot be used in a
    // function that returns a value. The tests then fail on their own checks.
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("the check-out window did not become active");
    return window;
}

QString CheckOutTest::tf1(const QString& columns) const
{
    return m_folder->rows(QStringLiteral("select ") + columns + QStringLiteral(" from tf1")).join(QLatin1Char('/'));
}

void CheckOutTest::checkOutFromTheRegisterRecordsTheSettlement()
{
    // This test exercises the modal path: the register opens the check-out window itself from the
    // current grid row.
    ResidentRegisterWindow reg;
    reg.show();
    QVERIFY(QTest::qWaitForWindowActive(&reg));
    QVERIFY(m_dm->residents.locate("xm", "张三"));

    const int days = daysDueToday();
    // With 5 days due this is "50.00". On the 10th it is the monthly "300.00".
    const QString rent = QString::number(days == 30 ? 300 : 10 * days, 'f', 2); // money shows cents
    QStringList shown;
    // onModal is registered before the click that opens the modal window. The handler reads every
    // label and edit, then confirms. If the save button is not found it closes the window, so the
    // modal loop ends and the test cannot hang.
    onModal<CheckOutWindow>([&](CheckOutWindow* window) {
        shown << window->windowTitle();
        for (const char* name :
             {"nameValueLabel", "bedNumberValueLabel", "departmentValueLabel", "staffNumberValueLabel",
              "accountNumberValueLabel", "classificationValueLabel", "checkInDateValueLabel", "unitValueLabel"})
            shown << childOf<QLabel>(window, name)->text();
        shown << childOf<DBDateEdit>(window, "checkOutDateEdit")->text();
        for (const char* name :
             {"rentEdit", "depositEdit", "charge1Edit", "charge2Edit", "charge3Edit", "charge4Edit", "totalEdit"})
            shown << childOf<QLineEdit>(window, name)->text();
        for (const char* name : {"charge1Label", "charge2Label", "charge3Label", "charge4Label"})
            shown << childOf<QLabel>(window, name)->text();
        saveScreenshot(window, QStringLiteral("checkout"));
        if (!clickButton(window, "saveButton"))
            window->close();
    });
    // clickButton returns only after the modal window has closed, so all the checks below see the
    // committed state.
    QVERIFY(clickButton(&reg, "checkOutButton"));

    // Rent plus 12.5 + 3 + 0.5 minus the 500 deposit. On the 15th this is 50 + 16 − 500 = −434.00.
    const QString total = QString::number(10 * days + 12.5 + 3 + 0.5 - 500, 'f', 2);
    // Charge 2 has no value in the hand-over, so its edit stays empty rather than showing 0.00,
    // and the deposit is shown negated as −500.00.
    QCOMPARE(shown,
             (QStringList{"退房编辑", "张三",    "A102",       "行政部", "G001",
                          "6222",     "公",      "2020-03-01", "一车间", QDate::currentDate().toString("yyyy-MM-dd"),
                          rent,       "-500.00", "12.50",      "",       "3.00",
                          "0.50",     total,     "水费：",     "电费：", "网费：",
                          "卫生费："}));
    QVERIFY(m_messages->shown().isEmpty());
    // Amounts are compared through QString::number of the shown text, so 50.00 becomes "50". The
    // empty fields2 matches the empty charge 2.
    QCOMPARE(tf1("xm, fwcode, cph, flxz, dw, yhzh, bm, rzrq, zj, fields1, fields2, fields3, fields4, yj, hj, memo1"),
             QStringLiteral("张三|A102|G001|公|一车间|6222|行政部|2020-03-01|%1|12.5||3|0.5|-500|%2|靠窗")
                 .arg(QString::number(rent.toDouble()), QString::number(total.toDouble())));
    QCOMPARE(m_folder->scalar("select tfrq from tf1").toDateTime().date(), QDate::currentDate());
    // The resident row is no longer current, and A102's expand10 drops to 0. The header comment
    // says all three writes happen in one transaction.
    QCOMPARE(m_folder->scalar("select istrue from client_into where id=5").toInt(), 0);
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='A102'").toInt(), 0);

    // The register lists the residents still current, and still switches by its own code.
    auto* grid = childOf<DataGrid>(&reg, "residentsGrid");
    // Only B201's two residents remain in the grid after 张三 leaves.
    QStringList names;
    for (int row = 0; row < grid->totalRows(); ++row)
        names << grid->cellText(row, grid->column("nameColumn"));
    QCOMPARE(names, (QStringList{"李四", "钱七"}));
    QCOMPARE(Shared().currentFunctionCode, FunctionCode::Residents);
    // Check-in still enables save after a check-out, and cancel leaves it without writing
    // anything.
    QVERIFY(clickButton(&reg, "checkInButton"));
    QVERIFY(childOf<QWidget>(&reg, "saveButton")->isEnabled());
    QVERIFY(clickButton(&reg, "cancelButton"));
}

// The register hands the stay's end of free rent to the check-out: free until a day of this
// period, the rent counts from that day.
void CheckOutTest::registerHandsOverTheEndOfFreeRent()
{
    // The end of free rent is put up to five days back inside today's period. Its time of noon
    // plays no part, because the rent is counted in days.
    const QDate freeUntil = earlierInThisPeriod(5);
    m_folder->exec(QStringLiteral("update client_into set mzrq=#%1 12:00:00# where id=5").arg(dayText(freeUntil)));
    ResidentRegisterWindow reg;
    reg.show();
    QVERIFY(QTest::qWaitForWindowActive(&reg));
    QVERIFY(m_dm->residents.locate("xm", "张三"));
    QString shownRent;
    onModal<CheckOutWindow>([&](CheckOutWindow* window) {
        shownRent = childOf<QLineEdit>(window, "rentEdit")->text();
        if (!clickButton(window, "saveButton"))
            window->close();
    });
    QVERIFY(clickButton(&reg, "checkOutButton"));
    QVERIFY(m_messages->shown().isEmpty());

    const int days = daysDueTodayFrom(freeUntil);
    // This makes sure the end of free rent really shortened the rent, and not just coincided with
    // the start of the period.
    QVERIFY(days < daysDueToday());
    QCOMPARE(shownRent, QString::number(10 * days, 'f', 2));
    // The saved total is the shortened rent + 16 − 500.
    QCOMPARE(tf1("zj, hj"), QStringLiteral("%1|%2").arg(QString::number(10 * days),
                                                        QString::number(10 * days + 12.5 + 3 + 0.5 - 500)));
}

void CheckOutTest::rentCountsFromTheChargeableStart_data()
{
    QTest::addColumn<QString>("checkIn");
    QTest::addColumn<QString>("freeRentEnd");
    // Each row's expected rent follows from the later of the check-in and the end of free rent.
    QTest::addColumn<int>("days"); // of rent at 10 a day, checked out today
    const QDate today = QDate::currentDate();
    const QDate inside = earlierInThisPeriod(5);
    const QDate lastSettlement = RentPeriods::settlementDate(RentPeriods::periodOf(today, 10) - 1, 10);
    // When free rent ends inside this period, the days are counted from that end.
    QTest::newRow("free rent ends inside this period") << "2020-03-01" << dayText(inside) << daysDueTodayFrom(inside);
    // Free rent ending on the previous period's settlement date charges the same as having no free
    // rent at all: the full count due today.
    QTest::newRow("free rent ended on the last settlement date")
        << "2020-03-01" << dayText(lastSettlement) << daysDueToday();
    // When free rent runs past today, 0 days are charged, so the rent shows 0.00.
    QTest::newRow("free rent ends after today") << "2020-03-01" << dayText(today.addDays(3)) << 0;
    // An empty end of free rent leaves the check-in as the only start.
    QTest::newRow("checked in after the last settlement date")
        << dayText(inside) << QString() << daysDueTodayFrom(inside);
    QTest::newRow("checked in on the last settlement date") << dayText(lastSettlement) << QString() << daysDueToday();
    // When the check-in is the later of the two, rent counts from the check-in even though free
    // rent once applied.
    QTest::newRow("checked in this period, free rent ended before")
        << dayText(inside) << "2020-03-01" << daysDueTodayFrom(inside);
}

void CheckOutTest::rentCountsFromTheChargeableStart()
{
    QFETCH(QString, checkIn);
    QFETCH(QString, freeRentEnd);
    QFETCH(int, days);
    CheckOutHandOver values = zhangSan();
    // Only the two dates change. Everything else stays 张三's, so the charges still add 16 and the
    // deposit −500.
    values.checkInDate = checkIn;
    values.freeRentEnd = freeRentEnd;
    auto window = openCheckOut(values);
    QVERIFY(m_messages->shown().isEmpty());
    QCOMPARE(childOf<QLineEdit>(window.get(), "rentEdit")->text(), QString::number(10 * days, 'f', 2));
    QVERIFY(clickButton(window.get(), "saveButton"));
    QVERIFY(m_messages->shown().isEmpty());
    // rzrq keeps the check-in exactly as handed over, and the total is 10 × days + 16 − 500.
    QCOMPARE(
        tf1("rzrq, zj, hj"),
        QStringLiteral("%1|%2|%3").arg(checkIn, QString::number(10 * days), QString::number(10 * days + 16 - 500)));
}

void CheckOutTest::aPostedMonthIsNotChargedAgain_data()
{
    QTest::addColumn<int>("postedPeriod"); // relative to today's period
    QTest::addColumn<int>("days");
    // Posted up to today's period's settlement date (a sheet posted early, or a check-out entered
    // late): those days were charged on the sheet.
    QTest::newRow("today's period posted") << 0 << 0;
    // When only the previous period is posted, today's period is still unposted, so the full count
    // due today is charged.
    QTest::newRow("the period before posted") << -1 << daysDueToday();
}

void CheckOutTest::aPostedMonthIsNotChargedAgain()
{
    QFETCH(int, postedPeriod);
    QFETCH(int, days);
    // The posted period is chosen relative to today's period, so the test reads the same on any
    // day it runs.
    const QString period = ChargeMonths::text(RentPeriods::periodOf(QDate::currentDate(), 10) + postedPeriod);
    // Each posted period gets one month row with linecount 1 and one 入账 line for resident 5,
    // covering 30 days at 300.
    m_folder->exec(
        QStringLiteral("insert into chargemonths(period, settlementday, linecount) values ('%1', 10, 1)").arg(period));
    m_folder->exec(
        QStringLiteral("insert into chargelines(period, kind, clientid, xm, days, zj, hj) values ('%1', '入账', 5, "
                       "'张三', 30, 300, 300)")
            .arg(period));
    auto window = openCheckOut(zhangSan());
    QVERIFY(m_messages->shown().isEmpty());
    QCOMPARE(childOf<QLineEdit>(window.get(), "rentEdit")->text(), QString::number(10 * days, 'f', 2));
}

void CheckOutTest::aMoveInThePeriodSplitsTheRent()
{
    // 张三 moved from A102 (300 a month, 水费 12.5) to A101 (600, 水费 20) a few days ago in
    // this period: the days up to the move at 300, the rest at 600, the period's 水费 the old one.
    const QDate moved = earlierInThisPeriod(3);
    // 张三 moves to A101 at 600 a month with charges 20, empty, 3 and 0.5. The move is dated inside
    // today's period.
    BedMoves::move(m_dm->connection, {5, "A101", moved, "600", {"20", "", "3", "0.5"}, "clerk1"});
    // The hand-over carries the new bed, rent and 水费, as the register would after the move.
    CheckOutHandOver values = zhangSan();
    values.bedNumber = QStringLiteral("A101");
    values.monthlyRent = QStringLiteral("600");
    values.charge1 = QStringLiteral("20");
    auto window = openCheckOut(values);
    QVERIFY(m_messages->shown().isEmpty());
    const int before = RentPeriods::placeInPeriod(moved, 10);
    // The cents are 1000 a day before the move and 2000 a day after it. With the move at place 4
    // and today at place 7, that is 4 × 1000 + 3 × 2000 = 10000, shown as "100.00".
    const qint64 cents = 1000 * before + 2000 * daysDueTodayFrom(moved);
    QCOMPARE(childOf<QLineEdit>(window.get(), "rentEdit")->text(), Settlement::centsText(cents));
    // The 20 handed over for 水费 is not used for this period.
    QCOMPARE(childOf<QLineEdit>(window.get(), "charge1Edit")->text(), QStringLiteral("12.50"));
}

namespace {

// 张三 pays in cash and owes October's 300 and half of November's 320 of two posted months.
void owesTwoMonths(TestFolder& folder)
{
    // Two posted cash months, each posted on the 11th at 09:00, with one 入账 line each for resident
    // 5.
    for (const char* month : {"2025-10", "2025-11"}) {
        folder.exec(QStringLiteral("insert into chargemonths(period, settlementday, posted, linecount)"
                                   " values ('%1', 10, #%1-11 09:00:00#, 1)")
                        .arg(QLatin1String(month)));
        folder.exec(QStringLiteral("insert into chargelines(period, kind, clientid, xm, days, zj, hj, fkfs)"
                                   " values ('%1', '入账', 5, '张三', 30, 300, %2, '现金')")
                        .arg(QLatin1String(month), QLatin1String(month[6] == '0' ? "300" : "320")));
    }
    // A payment of 460 against the 620 leaves 160 owed, the figure the owed edit shows.
    folder.exec(QStringLiteral("insert into payments(clientid, paydate, amount, receipt) values"
                               " (5, #2025-11-20#, 460, 'SK20251120-001')"));
}

} // namespace

void CheckOutTest::cashMonthsOwedAreSettledWithTheCheckOut()
{
    owesTwoMonths(*m_folder);
    auto window = openCheckOut(zhangSan());
    QVERIFY2(m_messages->shown().isEmpty(), qPrintable(m_messages->lastText()));
    QCOMPARE(childOf<QLineEdit>(window.get(), "owedEdit")->text(), QStringLiteral("160.00"));
    // The tooltip names 2025-11, the month that is still partly unpaid.
    QVERIFY(childOf<QLineEdit>(window.get(), "owedEdit")->toolTip().contains(QStringLiteral("2025-11")));
    // The total includes what is owed: rent, charges, the deposit back and the 160.
    const qint64 expected = 1000 * daysDueToday() + 1250 + 300 + 50 - 50000 + 16000;
    QCOMPARE(childOf<QLineEdit>(window.get(), "totalEdit")->text(), Settlement::centsText(expected));
    QVERIFY(clickButton(window.get(), "saveButton"));
    QCOMPARE(m_folder->scalar("select qf from tf1").toDouble(), 160.0);
    // The total is compared in whole cents through qRound64, so a stored double such as −274
    // matches exactly.
    QCOMPARE(qRound64(m_folder->scalar("select hj from tf1").toDouble() * 100), expected);
    // Paid with the check-out: nothing owed any more, the payment named by the slip.
    const QString slip = m_folder->scalar("select jsdh from tf1").toString();
    QCOMPARE(m_folder->rows("select amount, memo from payments where amount = 160"),
             QStringList{QStringLiteral("160|退房结算单 %1 结清欠费").arg(slip)});
    QCOMPARE(Arrears::accountOf(m_dm->connection, 5).owed, 0);
    // The slip prints the line.
    const Papers::Paper paper =
        Papers::settlementSlip(Papers::settlementFactsOf(Papers::checkOutRowOf(m_dm->checkOuts), Papers::StayRent{}));
    QVERIFY(std::any_of(paper.amounts.begin(), paper.amounts.end(), [](const Papers::AmountLine& line) {
        return line.item == QStringLiteral("以前欠费") && line.amount == QStringLiteral("160.00");
    }));
}

void CheckOutTest::owedChangedSinceOpeningSavesNothing()
{
    owesTwoMonths(*m_folder);
    auto window = openCheckOut(zhangSan());
    // Another clerk takes the 160 at the desk meanwhile.
    m_folder->exec(QStringLiteral("insert into payments(clientid, paydate, amount, receipt) values"
                                  " (5, #2025-11-21#, 160, 'SK20251121-001')"));
    QVERIFY(clickButton(window.get(), "saveButton"));
    QVERIFY2(m_messages->lastText().contains(QStringLiteral("欠费有了变化")), qPrintable(m_messages->lastText()));
    QCOMPARE(m_folder->scalar("select count(*) from tf1").toInt(), 0);
    // The two payments are the 460 seeded earlier and the 160 taken meanwhile; no settlement
    // payment was added.
    QCOMPARE(m_folder->scalar("select count(*) from payments").toInt(), 2);
    QCOMPARE(m_folder->scalar("select istrue from client_into where id = 5").toBool(), true);
    // The check-out row stays pending in Insert, unwritten.
    QCOMPARE(m_dm->checkOuts.state(), DatasetState::Insert);
}

void CheckOutTest::aMoveSinceOpeningSavesNothing()
{
    auto window = openCheckOut(zhangSan());
    // Another clerk moves 张三 from A102 to A101 meanwhile: A102 is not checked out of.
    BedMoves::move(m_dm->connection, {5, "A101", QDate::currentDate(), "300", {}, "clerk2"});
    QVERIFY(clickButton(window.get(), "saveButton"));
    QVERIFY2(m_messages->lastText().contains(QStringLiteral("已调宿到 A101")), qPrintable(m_messages->lastText()));
    QCOMPARE(m_folder->scalar("select count(*) from tf1").toInt(), 0);
    QCOMPARE(m_folder->scalar("select istrue from client_into where id = 5").toBool(), true);
    // A101 keeps the expand10 that the move set, because the refused check-out touched neither
    // bed.
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code = 'A101'").toBool(), true);
}

void CheckOutTest::checkInThenOutThroughTheWindows()
{
    // With the id counter for client_into at 6, the resident checked in here gets id 7, as the
    // check below expects.
    m_folder->exec("insert into maxvalue(tablename, id) values ('client_into', 6)");
    ResidentRegisterWindow reg;
    reg.show();
    QVERIFY(QTest::qWaitForWindowActive(&reg));
    QVERIFY(clickButton(&reg, "checkInButton"));
    typeAndLeave(&reg, "bedNumberEdit", "A101");
    typeAndLeave(&reg, "nameEdit", "孙八");
    QVERIFY(clickButton(&reg, "saveButton"));
    // Check-in sets A101's expand10 to 1; check-out later sets it back to 0.
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='A101'").toInt(), 1);

    QVERIFY(m_dm->residents.locate("xm", "孙八"));
    onModal<CheckOutWindow>([](CheckOutWindow* window) {
        if (!clickButton(window, "saveButton"))
            window->close();
    });
    QVERIFY(clickButton(&reg, "checkOutButton"));
    QVERIFY(m_messages->shown().isEmpty());
    // The resident row is kept with istrue false, and not deleted.
    QCOMPARE(m_folder->rows("select id, istrue from client_into where xm='孙八'"), QStringList{"7|False"});
    QCOMPARE(m_folder->rows("select xm, fwcode from tf1"), QStringList{"孙八|A101"});
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='A101'").toInt(), 0);
    // The register no longer finds 孙八 once the check-out is done.
    QVERIFY(!m_dm->residents.locate("xm", "孙八"));
}

void CheckOutTest::sharedBedStaysOccupiedUntilTheLastResidentLeaves()
{
    // 李四's hand-over leaves most values empty and has a deposit of 100.
    auto window =
        openCheckOut({"6", "李四", "B201", "", "", "", "2020-05-01", "300", "", "", "", "", "", "", "", "100", ""});
    QVERIFY(clickButton(window.get(), "saveButton"));
    // A successful confirm hides the window.
    QVERIFY(!window->isVisible());
    // B201 keeps expand10 at 1 while 钱七 is still current on it.
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='B201'").toInt(), 1);

    window =
        openCheckOut({"4", "钱七", "B201", "", "", "", "2020-05-01", "300", "", "", "", "", "", "", "", "100", ""});
    QVERIFY(clickButton(window.get(), "saveButton"));
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='B201'").toInt(), 0);
    QCOMPARE(m_folder->rows("select xm from tf1"), (QStringList{"李四", "钱七"}));
    // The one resident still current is 张三, who was not checked out here.
    QCOMPARE(m_folder->scalar("select count(*) from client_into where istrue=true").toInt(), 1);
}

void CheckOutTest::checkOutButtonDoesNothingOnAnEmptyList()
{
    ResidentRegisterWindow reg;
    reg.show();
    QVERIFY(QTest::qWaitForWindowActive(&reg));
    // Searching a name nobody has empties the grid, so no row is current.
    childOf<QLineEdit>(&reg, "quickFindNameEdit")->setText("没有这个人");
    QVERIFY(clickButton(&reg, "searchButton"));
    // Runs inside the window's event loop if one opens, else right after the click.
    bool opened = false;
    // The timer is queued before the click. If a modal window opens, its event loop runs the timer
    // and the timer closes the window. Otherwise processEvents below runs it.
    QTimer::singleShot(0, this, [&opened] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<CheckOutWindow*>(widget); window && window->isVisible()) {
                opened = true;
                window->close();
            }
    });
    QVERIFY(clickButton(&reg, "checkOutButton"));
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    QCOMPARE(m_folder->scalar("select count(*) from tf1").toInt(), 0);
}

void CheckOutTest::chargeThatIsNotANumberLeavesTheTotal()
{
    auto window = openCheckOut(zhangSan());
    const QString before = m_dm->checkOuts.fieldByName("hj").asString();
    // A charge that is not a number brings exactly one message and leaves hj as it was.
    typeAndLeave(window.get(), "charge2Edit", "两元");
    QCOMPARE(m_messages->texts(), QStringList{"输入不正确，请输入数值型！"});
    QCOMPARE(m_dm->checkOuts.fieldByName("hj").asString(), before);
    m_messages->clear();
    typeAndLeave(window.get(), "charge2Edit", "20");
    QVERIFY(m_messages->shown().isEmpty());
    // Charge 2 started empty, so the total rises by exactly the 20.
    QCOMPARE(m_dm->checkOuts.fieldByName("hj").asFloat(), before.toDouble() + 20);
}

void CheckOutTest::totalTypedByHandIsSaved()
{
    auto window = openCheckOut(zhangSan());
    // A total typed by hand is accepted without a message.
    typeAndLeave(window.get(), "totalEdit", "-400");
    QVERIFY(m_messages->shown().isEmpty());
    typeAndLeave(window.get(), "totalEdit", "四百");
    QCOMPARE(m_messages->texts(), QStringList{"输入不正确，请输入数值型！"});
    m_messages->clear();
    // The save keeps −399.5 as typed, without recomputing the total from rent and charges.
    typeAndLeave(window.get(), "totalEdit", "-399.5");
    QVERIFY(clickButton(window.get(), "saveButton"));
    QVERIFY(m_messages->shown().isEmpty());
    QCOMPARE(tf1("hj"), QStringLiteral("-399.5"));
}

void CheckOutTest::enterMovesOnAndRecomputes()
{
    auto window = openCheckOut(zhangSan());
    auto* charge = childOf<QLineEdit>(window.get(), "charge2Edit");
    charge->setFocus();
    typeText(charge, "100");
    // Return moves the focus to the next charge and recomputes the total, but does not confirm:
    // the window stays open.
    QTest::keyClick(charge, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), childOf<QWidget>(window.get(), "charge3Edit"));
    QCOMPARE(m_dm->checkOuts.fieldByName("hj").asFloat(), 10 * daysDueToday() + 16 - 500 + 100.0);
    QVERIFY(window->isVisible());
}

void CheckOutTest::changingTheCheckOutDateRecomputes()
{
    auto window = openCheckOut(zhangSan());
    // The time of day of tfrq is captured at opening, so it can be compared with the time that is
    // saved.
    const QTime opened = m_dm->checkOuts.fieldByName("tfrq").asDateTime().time();
    typeAndLeave(window.get(), "rentEdit", "999"); // replaced by the date's rent
    // 1.005 is chosen to show how a half cent rounds in the total.
    typeAndLeave(window.get(), "charge4Edit", "1.005");
    // The 5th against settlement day 10: 25 days of 300; the same day of another month, the same.
    for (const char* day : {"2026-01-05", "2025-07-05"}) {
        // The year and month do not matter: only the day against settlement day 10 sets the rent.
        typeAndLeave(window.get(), "checkOutDateEdit", day);
        QVERIFY(m_messages->shown().isEmpty());
        QCOMPARE(m_dm->checkOuts.fieldByName("zj").asString(), QStringLiteral("250"));
        // 12.5 + 1.005 + 3 − 500 + 250 = −233.495, rounded half away from zero
        QCOMPARE(m_dm->checkOuts.fieldByName("hj").asString(), QStringLiteral("-233.5"));
    }
    // On the settlement day itself, the monthly rent as it stands.
    typeAndLeave(window.get(), "checkOutDateEdit", "2026-02-10");
    QCOMPARE(m_dm->checkOuts.fieldByName("zj").asString(), QStringLiteral("300"));
    QVERIFY(clickButton(window.get(), "saveButton"));
    QCOMPARE(tf1("zj, hj"), QStringLiteral("300|-183.5"));
    // The day typed, at the time of day the check-out was opened.
    QCOMPARE(m_folder->scalar("select tfrq from tf1").toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
             QStringLiteral("2026-02-10 ") + opened.toString(QStringLiteral("hh:mm:ss")));
}

void CheckOutTest::checkOutDateBeforeCheckInIsRefused()
{
    auto window = openCheckOut(zhangSan());
    const QString rent = m_dm->checkOuts.fieldByName("zj").asString();
    // The day before the check-in date of 2020-03-01.
    typeAndLeave(window.get(), "checkOutDateEdit", "2020-02-29");
    QCOMPARE(m_messages->texts(), QStringList{"退房日期不能早于入住日期！"});
    // The focus goes back into the date editor's own line edit, so the clerk can correct the date
    // at once.
    QCOMPARE(QApplication::focusWidget(), childOf<DBDateEdit>(window.get(), "checkOutDateEdit")->lineEdit());
    QCOMPARE(m_dm->checkOuts.fieldByName("zj").asString(), rent);
    m_messages->clear();
    // Confirming with the refused date shows the same message again and writes nothing.
    QVERIFY(clickButton(window.get(), "saveButton"));
    QCOMPARE(m_messages->texts(), QStringList{"退房日期不能早于入住日期！"});
    QVERIFY(window->isVisible());
    QCOMPARE(m_folder->scalar("select count(*) from tf1").toInt(), 0);
    QCOMPARE(m_folder->scalar("select istrue from client_into where id=5").toInt(), 1);

    // The day of check-in itself is a valid check-out.
    m_messages->clear();
    typeAndLeave(window.get(), "checkOutDateEdit", "2020-03-01");
    QVERIFY(m_messages->shown().isEmpty());
    QVERIFY(clickButton(window.get(), "saveButton"));
    QCOMPARE(m_folder->scalar("select count(*) from tf1").toInt(), 1);
}

// The database refuses the commit once (as a full disk or a lost lock would): nothing of the
// check-out is recorded, the clerk is told, and the same check-out can be confirmed again.
void CheckOutTest::failedCommitRecordsNothingAndCanBeConfirmedAgain()
{
    auto window = openCheckOut(zhangSan());
    // The typed 7 must survive the failed commit and be saved by the second confirm.
    typeAndLeave(window.get(), "charge1Edit", "7");
    RefusedCommits refused(m_dm->connection);
    QVERIFY(clickButton(window.get(), "saveButton"));
    // The failed commit shows exactly one message and keeps the window open.
    QCOMPARE(m_messages->shown().size(), 1);
    QVERIFY(window->isVisible());
    QCOMPARE(m_folder->scalar("select count(*) from tf1").toInt(), 0);
    QCOMPARE(m_folder->scalar("select istrue from client_into where id=5").toInt(), 1);
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='A102'").toInt(), 1);
    // The pending row keeps its values, so a second confirm has something to save.
    QCOMPARE(m_dm->checkOuts.state(), DatasetState::Insert);
    QCOMPARE(m_dm->checkOuts.recordCount(), 1);
    QCOMPARE(m_dm->checkOuts.fieldByName("xm").asString(), QStringLiteral("张三"));

    m_messages->clear();
    QVERIFY(clickButton(window.get(), "saveButton"));
    QVERIFY(m_messages->shown().isEmpty());
    QVERIFY(!window->isVisible());
    // fields1 is the typed 7, not the handed-over 12.5.
    QCOMPARE(m_folder->rows("select xm, fields1 from tf1"), QStringList{"张三|7"});
    QCOMPARE(m_folder->scalar("select istrue from client_into where id=5").toInt(), 0);
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='A102'").toInt(), 0);
}

void CheckOutTest::closingWithoutConfirmingWritesNothing()
{
    auto window = openCheckOut(zhangSan());
    // The typed 99 is discarded when the window closes.
    typeAndLeave(window.get(), "charge1Edit", "99");
    window->close();
    window.reset();
    // Closing cancels the pending insert, so a later post cannot write it.
    QVERIFY(m_dm->checkOuts.state() != DatasetState::Insert);
    QCOMPARE(m_folder->scalar("select count(*) from tf1").toInt(), 0);
    QCOMPARE(m_folder->scalar("select istrue from client_into where id=5").toInt(), 1);
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='A102'").toInt(), 1);
    QCOMPARE(Shared().currentFunctionCode, FunctionCode::Residents);
}

void CheckOutTest::residentNoLongerCurrentWritesNothing()
{
    auto window = openCheckOut(zhangSan());
    // Another writer ends the stay after the window opened.
    m_folder->exec("update client_into set istrue=false where id=5");
    QVERIFY(clickButton(window.get(), "saveButton"));
    QCOMPARE(m_messages->shown().size(), 1);
    // The message must mention 不在住.
    QVERIFY(m_messages->lastText().contains("不在住"));
    QVERIFY(window->isVisible());
    // The row stays pending and the window stays open.
    QCOMPARE(m_dm->checkOuts.state(), DatasetState::Insert);
    QCOMPARE(m_folder->scalar("select count(*) from tf1").toInt(), 0);
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='A102'").toInt(), 1);
}

void CheckOutTest::failingStatementLeavesBothTablesAsTheyWere()
{
    // The refusal is in place before the window opens, so the very first confirm fails on the tf1
    // INSERT.
    RefusedWrites refused(m_dm->connection, "tf1", "INSERT", QStringLiteral("退房被锁定"));
    auto window = openCheckOut(zhangSan());
    QVERIFY(clickButton(window.get(), "saveButton"));
    QCOMPARE(m_messages->shown().size(), 1);
    QVERIFY(m_messages->lastText().contains("退房被锁定"));
    QVERIFY(window->isVisible());
    QCOMPARE(m_folder->scalar("select count(*) from tf1").toInt(), 0);
    // client_into and baseinfo are unchanged even though only tf1 was refused, because the three
    // writes go in one transaction.
    QCOMPARE(m_folder->scalar("select istrue from client_into where id=5").toInt(), 1);
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='A102'").toInt(), 1);

    // The pending row is still there: once the refusal goes, a second 确认退房 records it whole.
    refused.drop();
    m_messages->clear();
    QVERIFY(clickButton(window.get(), "saveButton"));
    QVERIFY(m_messages->shown().isEmpty());
    QVERIFY(!window->isVisible());
    QCOMPARE(m_folder->scalar("select count(*) from tf1").toInt(), 1);
    QCOMPARE(m_folder->scalar("select istrue from client_into where id=5").toInt(), 0);
    QCOMPARE(m_folder->scalar("select expand10 from baseinfo where code='A102'").toInt(), 0);
}

void CheckOutTest::unusableValuesAreNamedOnce_data()
{
    QTest::addColumn<QString>("settlementDay");
    QTest::addColumn<QString>("rent");
    QTest::addColumn<QString>("deposit");
    QTest::addColumn<QString>("checkIn");
    QTest::addColumn<QString>("charge");    // the third, 网费
    // Each part listed must appear in the single message; the list need not be complete.
    QTest::addColumn<QStringList>("named"); // what the one message must mention
    // An empty field means the value could not be computed. RENT stands for the rent due today and
    // is replaced in the test body.
    QTest::addColumn<QString>("computed");  // zj|yj|hj|rzrq as left in the row
    QTest::newRow("settlement day not a number")
        << "十"
        << "300"
        << "500"
        << "2020-03-01"
        << "3" << QStringList{"结算日“十”", "系统设置", "合计金额"} << "|-500||2020-03-01";
    QTest::newRow("settlement day missing") << ""
                                            << "300"
                                            << "500"
                                            << "2020-03-01"
                                            << "3" << QStringList{"结算日（空）", "系统设置"} << "|-500||2020-03-01";
    QTest::newRow("settlement day 32") << "32"
                                       << "300"
                                       << "500"
                                       << "2020-03-01"
                                       << "3" << QStringList{"结算日“32”"} << "|-500||2020-03-01";
    QTest::newRow("rent not a number") << "10"
                                       << "三百"
                                       << "500"
                                       << "2020-03-01"
                                       << "3" << QStringList{"标准月租“三百”", "人员管理"} << "|-500||2020-03-01";
    QTest::newRow("deposit not a number")
        << "10"
        << "300"
        << "x"
        << "2020-03-01"
        << "3" << QStringList{"押金“x”", "人员管理", "合计金额"} << "RENT|||2020-03-01";
    QTest::newRow("charge not a number") << "10"
                                         << "300"
                                         << "500"
                                         << "2020-03-01"
                                         << "三元" << QStringList{"网费“三元”", "人员管理", "合计金额"}
                                         << "RENT|-500||2020-03-01";
    // Rent counts from the check-in: without it neither the rent nor the total.
    QTest::newRow("check-in date not a date")
        << "10"
        << "300"
        << "500"
        << "2020-02-30"
        << "3" << QStringList{"入住日期“2020-02-30”", "人员管理", "合计金额"} << "|-500||";
}

void CheckOutTest::unusableValuesAreNamedOnce()
{
    QFETCH(QString, settlementDay);
    QFETCH(QString, rent);
    QFETCH(QString, deposit);
    QFETCH(QString, checkIn);
    QFETCH(QString, charge);
    QFETCH(QStringList, named);
    QFETCH(QString, computed);
    // The settlement day is overridden before the window opens, so the window computes the rent
    // with it.
    Shared().settlementDay = settlementDay;
    CheckOutHandOver values = zhangSan();
    values.monthlyRent = rent;
    values.deposit = deposit;
    values.checkInDate = checkIn;
    values.charge3 = charge;
    auto window = openCheckOut(values);
    QVERIFY(window->isVisible());
    QCOMPARE(m_messages->shown().size(), 1);
    for (const QString& part : std::as_const(named))
        QVERIFY2(m_messages->lastText().contains(part), qPrintable(m_messages->lastText()));
    const int days = daysDueToday();
    // "300" on the 10th; otherwise 10 a day, as daysDueToday counts.
    const QString due = days == 30 ? QStringLiteral("300") : QString::number(10 * days);
    computed.replace("RENT", due);
    Dataset& row = m_dm->checkOuts;
    QCOMPARE(QStringList({row.fieldByName("zj").asString(), row.fieldByName("yj").asString(),
                          row.fieldByName("hj").asString(), row.fieldByName("rzrq").asString()})
                 .join('|'),
             computed);
    // The values that could be used are there all the same.
    QCOMPARE(row.fieldByName("xm").asString(), QStringLiteral("张三"));
    QCOMPARE(row.fieldByName("bm").asString(), QStringLiteral("行政部"));
}

// Each check-out gets the next number of its day as it is recorded: counting on from the day's
// highest (one whose date was corrected to another day since included), past a check-out
// recorded before numbers were given, and from 001 on a new day.
void CheckOutTest::slipNumbersCountWithinTheDay()
{
    const QDate today = QDate::currentDate();
    const QDate yesterday = today.addDays(-1);
    // The SQLite-specific SQL writes three rows. 赵六 is yesterday's 007. 孙八 is recorded today with
    // no number. 周九 is dated today but keeps yesterday's number 009, as if its date had been
    // corrected.
    m_folder->execSqlite(
        QStringLiteral("insert into tf1(xm, tfrq, jsdh) values ('赵六', '%1 18:00:00', '%2-007'), "
                       "('孙八', '%3 07:00:00', NULL), ('周九', '%3 08:00:00', '%2-009')")
            .arg(yesterday.toString("yyyy-MM-dd"), yesterday.toString("yyyyMMdd"), today.toString("yyyy-MM-dd")));
    const auto checkOut = [this](const QString& id, const QString& name, const QString& day) {
        CheckOutHandOver values = zhangSan();
        values.residentId = id;
        values.name = name;
        // Id 5 checks out of A102. The other two ids are B201's residents.
        values.bedNumber = id == u"5" ? QStringLiteral("A102") : QStringLiteral("B201");
        auto window = openCheckOut(values);
        if (!day.isEmpty())
            typeAndLeave(window.get(), "checkOutDateEdit", day);
        QVERIFY(clickButton(window.get(), "saveButton"));
        QVERIFY(!window->isVisible());
    };
    checkOut("5", "张三", QString());
    checkOut("6", "李四", QString());
    // 钱七's check-out is dated yesterday, so it takes yesterday's next number.
    checkOut("4", "钱七", yesterday.toString("yyyy-MM-dd"));
    QVERIFY(m_messages->shown().isEmpty());
    const QString t = today.toString("yyyyMMdd");
    const QString y = yesterday.toString("yyyyMMdd");
    // 张三 gets today's 001 because no slip carries today's prefix: 孙八 has none and 周九's is
    // yesterday's. 李四 then gets 002. 钱七 follows 周九's 009 with 010.
    QCOMPARE(m_folder->rows("select xm, jsdh from tf1") /* in the order of writing */,
             (QStringList{"赵六|" + y + "-007", "孙八|", "周九|" + y + "-009", "张三|" + t + "-001",
                          "李四|" + t + "-002", "钱七|" + y + "-010"}));
}

void CheckOutTest::correctionSavesTheChangedAmount()
{
    // Two recorded check-outs; the dialog must change only 张三's.
    m_folder->exec("insert into tf1(xm, fwcode, zj, yj, hj, fields1, tfrq) values ('张三', 'A102', 150, -500, -350, "
                   "0, #2026-01-25 17:45:10#)");
    m_folder->exec("insert into tf1(xm, fwcode, zj, yj, hj, tfrq) values ('李四', 'B201', 100, -100, 0, #2026-02-01#)");
    m_dm->checkOuts.setSql("select * from tf1");
    m_dm->checkOuts.open();
    // The dialog works on the current row, so 张三 is made current before it opens.
    QVERIFY(m_dm->checkOuts.locate("xm", "张三"));
    CheckOutCorrectionDialog window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("修改退房信息"));
    QCOMPARE(childOf<QLabel>(&window, "bedNumberLabel")->text(), QStringLiteral("房号："));
    QCOMPARE(childOf<QLabel>(&window, "charge1Label")->text(), QStringLiteral("水费："));
    QCOMPARE(childOf<QLabel>(&window, "nameValueLabel")->text(), QStringLiteral("张三"));
    // Opening the dialog puts the current row into Edit.
    QCOMPARE(m_dm->checkOuts.state(), DatasetState::Edit);
    saveScreenshot(&window, QStringLiteral("checkout-correction"));
    // No computation here: the total stays as it is unless typed.
    typeAndLeave(&window, "charge1Edit", "25");
    typeAndLeave(&window, "totalEdit", "-325");
    // The date edit takes a day: the recorded time of day stays.
    typeAndLeave(&window, "checkOutDateEdit", "2026-01-26");
    QVERIFY(clickButton(&window, "saveButton"));
    QVERIFY(!window.isVisible());
    // zj stays 150 and the total is the typed −325, not recomputed. 李四's row is unchanged.
    QCOMPARE(m_folder->rows("select xm, zj, fields1, hj from tf1"), (QStringList{"张三|150|25|-325", "李四|100||0"}));
    QCOMPARE(m_folder->scalar("select tfrq from tf1 where xm='张三'").toDateTime().toString("yyyy-MM-dd hh:mm:ss"),
             QStringLiteral("2026-01-26 17:45:10"));
}

void CheckOutTest::correctionClosedWithoutConfirmingChangesNothing()
{
    // A single recorded row with a total of −350.
    m_folder->exec("insert into tf1(xm, fwcode, zj, yj, hj) values ('张三', 'A102', 150, -500, -350)");
    m_dm->checkOuts.setSql("select * from tf1");
    m_dm->checkOuts.open();
    {
        CheckOutCorrectionDialog window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The typed 0 must not reach the database.
        typeAndLeave(&window, "totalEdit", "0");
        window.close();
    }
    // Closing cancels the edit, which leaves the dataset in Browse.
    QCOMPARE(m_dm->checkOuts.state(), DatasetState::Browse);
    // Nothing pending is left for a later post to save.
    m_dm->checkOuts.post();
    QCOMPARE(m_folder->rows("select hj from tf1"), QStringList{"-350"});
    QCOMPARE(m_dm->checkOuts.fieldByName("hj").asString(), QStringLiteral("-350"));
}

// QTEST_MAIN supplies the application and main. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(CheckOutTest)
#include "tst_checkout.moc"
