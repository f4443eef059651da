// The browse windows on real widgets: the check-in browse's day range and text filters, 全部数据
// with current residents highlighted; the check-out browse's month range and bed filter, the stay
// each check-out row shows (among all check-ins, whatever the shared check-in query holds), the
// correction of a check-out, and both exports read back.

#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "common/ConnectedModule.h"
#include "common/ModalDriver.h"
#include "common/ScriptedOpener.h"
#include "common/ScriptedPreview.h"
#include "common/TestEngines.h"
#include "common/UserInput.h"
#include "common/WindowSteps.h"
#include "common/XlsxReader.h"
#include "controls/DataGrid.h"
#include "export/GridExport.h"
#include "queries/CheckInBrowseWindow.h"
#include "queries/CheckOutBrowseWindow.h"
#include "residents/CheckOutCorrectionDialog.h"
#include "residents/ResidentRegisterWindow.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// Check-ins: current and former residents, a check-in without a date, one with nothing but a
// date, a bed number with a quote, two residents named 张伟 and a stay whose check-out row
// carries another check-in date.
const char* const kCheckIns[] = {
    "(1, true, 'A101', '张三', 'G001', '一车间', 10, '本科', '男', '广东', #2024-03-05 08:00:00#)",
    "(2, false, 'A102', '李四', 'G002', '二车间', 10, '大专', '女', '湖南', #2024-03-01 09:15:00#)",
    "(3, true, 'B201', '王五', 'G003', '一车间', 10, '高中', '男', '江西', null)",
    "(4, true, 'C''1', '赵六', 'K004', '后勤', 11, '中专', '女', '福建', #2024-03-06 23:59:59#)",
    "(5, true, null, null, null, null, null, null, null, null, #2024-03-05#)",
    "(6, false, 'D1', '张伟', 'G006', '二车间', 10, '高中', '男', '四川', #2023-01-10 10:00:00#)",
    "(7, true, 'D2', '张伟', 'G007', '一车间', 10, '硕士', '女', '北京', #2024-02-01 10:00:00#)",
    "(8, false, 'E1', '孙八', 'G008', '二车间', 10, '初中', '男', '河南', #2024-01-01 10:00:00#)",
};

// Check-outs: 李四 and the former 张伟 carry their stays' bed and day; 孙八's row another day;
// 陈七 has no check-in at all.
const char* const kCheckOuts[] = {
    "('李四', 'A102', '二车间', #2024-03-01#, #2024-05-10 10:00:00#, 120, 300, -100, '押金已退')",
    "('张伟', 'D1', '二车间', #2023-01-10#, #2024-04-02 09:00:00#, 200, 300, -100, null)",
    "('孙八', 'E1', '二车间', #2022-01-01#, #2024-05-20#, 50, 300, -100, null)",
    "('陈七', 'C''2', '后勤', null, #2024-12-31 18:00:00#, 80, 300, -100, null)",
    "('周九', 'F1', '后勤', null, #2025-01-01#, 90, 300, -100, null)",
};

} // namespace

class BrowseTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase();
    void init();
    void cleanup();

    void openingListsEveryCheckInCurrentOnesHighlighted();
    void checkInFilter_data();
    void checkInFilter();
    void checkInsAfterAQueryAreAllHighlighted();

    void openingShowsTheCurrentMonthAndChargeCaptions();
    void monthRange_data();
    void monthRange();
    void startMonthAfterEndIsRefusedAndTheListKept();
    void stayColumnsFindTheCheckInOfTheRow_data();
    void stayColumnsFindTheCheckInOfTheRow();
    void correctionIsShownAfterTheNextQuery();
    void correctionOnAnEmptyListOpensNothing();
    void settlementSlipOfTheSelectedCheckOut();

    void checkInExportReadsBack();
    void checkOutExportReadsBack();
    void toolbarActionsOpenTheBrowseWindows();

private:
    std::unique_ptr<CheckInBrowseWindow> openCheckIns();
    std::unique_ptr<CheckOutBrowseWindow> openCheckOuts();
    // Lists the months (and the bed text) in the check-out browse with 本期查询.
    void queryMonths(CheckOutBrowseWindow* window, int y1, int m1, int y2, int m2, const QString& bed = {});
    // The ids of the listed check-ins, in list order.
    QStringList listedIds() const;
    // The texts of a column of a grid, every row.
    static QStringList columnTexts(const DataGrid* grid, const QString& column);

    std::unique_ptr<ConnectedModule> m_module;
    DataModule* m_dm = nullptr;
};

void BrowseTest::initTestCase()
{
    initProgramResources();
}

void BrowseTest::init()
{
    QITANG_ENGINE_OR_SKIP();
    // The lambda seeds each test's folder before the data module connects: fields.ini names the
    // charge columns, baseinfo supplies departments 10 and 11, then every row of kCheckIns and
    // kCheckOuts is inserted.
    m_module = std::make_unique<ConnectedModule>(
        [](TestFolder& folder) {
            // fields.ini is written in GBK with CRLF line ends, and field3 is left empty; the
            // caption checks expect 自定义费3 in that slot, between 电费 and 卫生费.
            folder.writeGbk("fields.ini",
                            QStringLiteral("[Ffield]\r\nfield1=水费\r\nfield2=电费\r\nfield3=\r\nfield4=卫生费\r\n"));
            // Ids 10 and 11 are the bm_id values used by the check-ins, so the department column
            // can show a name: check-in 4 with bm_id 11 shows 后勤部 in grid row 3.
            folder.exec("insert into baseinfo(id, flag, code, name) values (10, 3, 'D1', '行政部')");
            folder.exec("insert into baseinfo(id, flag, code, name) values (11, 3, 'D2', '后勤部')");
            // Each literal in kCheckIns supplies its values in the column order listed here,
            // ending with rzrq, the check-in date that the day range filters on.
            for (const char* row : kCheckIns)
                folder.exec(
                    QStringLiteral("insert into client_into(id, istrue, fwcode, xm, cph, dw, bm_id, xl, xb, hj, "
                                   "rzrq) values ") +
                    QString::fromUtf8(row));
            // Check-out rows carry no id. Their rzrq is the stay's check-in day and tfrq the
            // check-out date, which the month range filters on.
            for (const char* row : kCheckOuts)
                folder.exec(QStringLiteral("insert into tf1(xm, fwcode, dw, rzrq, tfrq, hj, zj, yj, memo1) values ") +
                            QString::fromUtf8(row));
        },
        TestEngines::current());
    // m_dm points into the module and is only valid until cleanup resets m_module.
    m_dm = m_module->dm.get();
}

void BrowseTest::cleanup()
{
    // Resetting the module after every test row drops the folder with it, so rows inserted or
    // corrected by one test never reach the next.
    m_module.reset();
}

std::unique_ptr<CheckInBrowseWindow> BrowseTest::openCheckIns()
{
    auto window = std::make_unique<CheckInBrowseWindow>();
    window->show();
    // A failed wait only warns; the test then goes on and fails on its own checks against the
    // window.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("the check-in browse was not shown");
    return window;
}

std::unique_ptr<CheckOutBrowseWindow> BrowseTest::openCheckOuts()
{
    auto window = std::make_unique<CheckOutBrowseWindow>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("the check-out browse was not shown");
    return window;
}

void BrowseTest::queryMonths(CheckOutBrowseWindow* window, int y1, int m1, int y2, int m2, const QString& bed)
{
    // All four spin boxes are set before the bed text, and the bed box is cleared on every call,
    // so a bed typed in an earlier call never narrows a later query.
    childOf<QSpinBox>(window, "startYearSpin")->setValue(y1);
    childOf<QSpinBox>(window, "startMonthSpin")->setValue(m1);
    childOf<QSpinBox>(window, "endYearSpin")->setValue(y2);
    childOf<QSpinBox>(window, "endMonthSpin")->setValue(m2);
    auto* edit = childOf<QLineEdit>(window, "quickFindBedEdit");
    edit->clear();
    if (!bed.isEmpty())
        typeText(edit, bed);
    // A press that fails only warns, and callers then read the list left by the previous query.
    if (!clickButton(window, "searchButton"))
        qWarning("本期查询 could not be pressed");
}

QStringList BrowseTest::listedIds() const
{
    QStringList ids;
    // The ids are read from the residents dataset rather than the grid, so their order is the
    // dataset's record order; the field index is looked up once, before the loop.
    Dataset& rows = m_dm->residents;
    const int id = rows.fieldIndex("id");
    for (int row = 0; row < rows.recordCount(); ++row)
        ids << rows.valueAt(row, id).toString();
    return ids;
}

QStringList BrowseTest::columnTexts(const DataGrid* grid, const QString& column)
{
    QStringList texts;
    // The loop walks totalRows, so every row is counted, not only the rows in view; the column is
    // looked up by name on each pass.
    for (int row = 0; row < grid->totalRows(); ++row)
        texts << grid->cellText(row, grid->column(column));
    return texts;
}

void BrowseTest::openingListsEveryCheckInCurrentOnesHighlighted()
{
    auto window = openCheckIns();
    QCOMPARE(window->windowTitle(), QStringLiteral("人员入住浏览"));
    // Both date edits open on today, yet all eight check-ins are listed next, so the opening list
    // is not limited by this range.
    QCOMPARE(childOf<QDateEdit>(window.get(), "startDateEdit")->date(), QDate::currentDate());
    QCOMPARE(childOf<QDateEdit>(window.get(), "endDateEdit")->date(), QDate::currentDate());
    // Former residents 2, 6 and 8 are included here, unlike any list produced by a query.
    QCOMPARE(listedIds(), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));

    auto* grid = childOf<DataGrid>(window.get(), "checkInsGrid");
    QStringList captions;
    for (const GridColumn* column : grid->visibleColumns())
        captions << column->caption();
    // The caption order is the visible column order. 水费, 电费 and 卫生费 come from fields.ini, the
    // empty field3 shows as 自定义费3, and 身份证号 appears twice.
    QCOMPARE(captions.join(' '), QStringLiteral("铺位编号 姓名 工号 部门 职务 单位 身份证号 联系电话 入住日期 押金情况 "
                                                "押金 标准月租 水费 电费 自定义费3 卫生费 付款方式 身份证号 性别 户籍 "
                                                "学历 职位 账号 有效"));
    // The bed column footer holds a label, and the name column footer holds the record count,
    // which is 8 here.
    QCOMPARE(grid->footerText("bedNumberColumn"), QStringLiteral("记录数："));
    QCOMPARE(grid->footerText("nameColumn"), QStringLiteral("8"));
    QCOMPARE(grid->cellText(3, grid->column("departmentColumn")), QStringLiteral("后勤部"));
    // Check-in 1 was stored at 08:00:00, but the cell shows only the day.
    QCOMPARE(grid->cellText(0, grid->column("checkInDateColumn")), QStringLiteral("2024-03-05"));

    // Current residents in the shared highlight, former ones in the grid's own colours.
    const QColor highlight(192, 220, 192);
    // A row counts as highlighted only when column 0 has the (192, 220, 192) background and column
    // 5 the (128, 0, 0) text. It is plain only when both roles are null, and any other mix is
    // counted as other, so a half-applied highlight fails the compare.
    QStringList shading;
    for (int row = 0; row < grid->totalRows(); ++row) {
        const QVariant background = grid->model()->data(grid->model()->index(row, 0), Qt::BackgroundRole);
        const QVariant text = grid->model()->data(grid->model()->index(row, 5), Qt::ForegroundRole);
        if (background.isNull() && text.isNull())
            shading << "plain";
        else if (background.value<QBrush>().color() == highlight && text.value<QBrush>().color() == QColor(128, 0, 0))
            shading << "highlight";
        else
            shading << "other";
    }
    // The pattern follows istrue in kCheckIns: ids 2, 6 and 8 are plain, and every other id is
    // highlighted, including 3 without a date and 5 with only a date.
    QCOMPARE(shading,
             (QStringList{"highlight", "plain", "highlight", "highlight", "highlight", "plain", "highlight", "plain"}));
    saveScreenshot(window.get(), QStringLiteral("checkin-browse"));
}

void BrowseTest::checkInFilter_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    // The four entries follow the order of names[] in checkInFilter; an empty entry leaves that
    // box untouched.
    QTest::addColumn<QStringList>("boxes"); // bed, name, staff number, unit
    QTest::addColumn<QStringList>("ids");

    const QStringList none{"", "", "", ""};
    // Missing bed, name, staff number and unit count as empty texts; former residents never show.
    QTest::newRow("first to fifth of March: both ends included")
        << QDate(2024, 3, 1) << QDate(2024, 3, 5) << none << QStringList{"1", "5"};
    // Check-in 4 at 23:59:59 on the sixth passes a range that ends on the sixth, so the end bound
    // covers the whole end day.
    QTest::newRow("the last second of the end day")
        << QDate(2024, 3, 6) << QDate(2024, 3, 6) << none << QStringList{"4"};
    // Starting on the sixth drops ids 1 and 5, both dated the fifth; id 4 stays.
    QTest::newRow("from the sixth the fifth is out")
        << QDate(2024, 3, 6) << QDate(2024, 12, 31) << none << QStringList{"4"};
    // Unlike the month check in the check-out browse, a start after the end raises no message
    // here, as checkInFilter verifies; the list is simply empty.
    QTest::newRow("start after end lists nothing") << QDate(2024, 3, 6) << QDate(2024, 3, 1) << none << QStringList{};
    // A check-in without a date never passes, however wide the range.
    QTest::newRow("no date is never listed")
        << QDate(1900, 1, 1) << QDate(9998, 12, 31) << none << QStringList{"1", "4", "5", "7"};
    // The name match is on any part of the name: 张 finds 张三 (1) and the current 张伟 (7), while the
    // former 张伟 (6) is left out.
    QTest::newRow("one character of a name")
        << QDate(2000, 1, 1) << QDate(2030, 1, 1) << QStringList{"", "张", "", ""} << QStringList{"1", "7"};
    // The quote is typed as an ordinary character; the seed's 'C''1' is bed C'1, which the search
    // for C' finds.
    QTest::newRow("bed number with a quote")
        << QDate(2000, 1, 1) << QDate(2030, 1, 1) << QStringList{"C'", "", "", ""} << QStringList{"4"};
    // Lower-case g00 finds G001 and G007, so the staff number match ignores case. G003 drops out
    // because check-in 3 has no date.
    QTest::newRow("part of a staff number")
        << QDate(2000, 1, 1) << QDate(2030, 1, 1) << QStringList{"", "", "g00", ""} << QStringList{"1", "7"};
    QTest::newRow("unit, blanks around it dropped")
        << QDate(2000, 1, 1) << QDate(2030, 1, 1) << QStringList{"", "", "", " 后勤 "} << QStringList{"4"};
    // The boxes combine: A1 within A101, 三 within 张三, G001 and 一车间 together leave only id 1.
    QTest::newRow("all four together") << QDate(2000, 1, 1) << QDate(2030, 1, 1)
                                       << QStringList{"A1", "三", "G001", "一车间"} << QStringList{"1"};
    // The quote characters are matched as text, so nothing is listed and no message is shown.
    QTest::newRow("a text that ends the literal")
        << QDate(2000, 1, 1) << QDate(2030, 1, 1) << QStringList{"", "' or ''='", "", ""} << QStringList{};
}

void BrowseTest::checkInFilter()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, ids);

    auto window = openCheckIns();
    childOf<QDateEdit>(window.get(), "startDateEdit")->setDate(start);
    childOf<QDateEdit>(window.get(), "endDateEdit")->setDate(end);
    // This order must match the boxes column in checkInFilter_data.
    const char* names[] = {"quickFindBedEdit", "quickFindNameEdit", "quickFindStaffNumberEdit", "quickFindUnitEdit"};
    for (int i = 0; i < 4; ++i)
        if (!boxes[i].isEmpty())
            typeText(childOf<QLineEdit>(window.get(), names[i]), boxes[i]);
    QVERIFY(clickButton(window.get(), "searchButton"));
    // No row raises a message, not even start after end or texts containing quotes.
    QVERIFY(m_module->messages.shown().isEmpty());
    QCOMPARE(listedIds(), ids);
    // After a query, focus moves to the grid view.
    QVERIFY(childOf<DataGrid>(window.get(), "checkInsGrid")->view()->hasFocus());
}

void BrowseTest::checkInsAfterAQueryAreAllHighlighted()
{
    auto window = openCheckIns();
    childOf<QDateEdit>(window.get(), "startDateEdit")->setDate(QDate(2000, 1, 1));
    QVERIFY(clickButton(window.get(), "searchButton"));
    auto* grid = childOf<DataGrid>(window.get(), "checkInsGrid");
    // From 2000 onwards only the dated current check-ins remain: ids 1, 4, 5 and 7, and each
    // carries a background.
    QCOMPARE(grid->totalRows(), 4);
    for (int row = 0; row < grid->totalRows(); ++row)
        QVERIFY(!grid->model()->data(grid->model()->index(row, 0), Qt::BackgroundRole).isNull());
    // 全部数据 lists the former residents again.
    QVERIFY(clickButton(window.get(), "showAllButton"));
    QCOMPARE(grid->totalRows(), 8);
}

void BrowseTest::openingShowsTheCurrentMonthAndChargeCaptions()
{
    // A row dated today is inserted before opening, so the default current-month range has a row
    // to list. It sets only the name, the bed and the check-out date.
    m_module->folder.exec(QStringLiteral("insert into tf1(xm, fwcode, tfrq) values ('本月', 'Z1', #%1#)")
                              .arg(QDate::currentDate().toString("yyyy-MM-dd")));
    auto window = openCheckOuts();
    QCOMPARE(window->windowTitle(), QStringLiteral("退房明细表"));
    const QDate today = QDate::currentDate();
    QCOMPARE(childOf<QSpinBox>(window.get(), "startYearSpin")->value(), today.year());
    QCOMPARE(childOf<QSpinBox>(window.get(), "endYearSpin")->value(), today.year());
    QCOMPARE(childOf<QSpinBox>(window.get(), "startMonthSpin")->value(), today.month());
    QCOMPARE(childOf<QSpinBox>(window.get(), "endMonthSpin")->value(), today.month());
    // The month spin box shows two digits, for example 03 for March, matching
    // today.toString("MM").
    QCOMPARE(childOf<QSpinBox>(window.get(), "startMonthSpin")->text(), today.toString("MM"));
    // The check-out browse hides the day range and 全部数据 and shows the correction button instead.
    QVERIFY(!childOf<QDateEdit>(window.get(), "startDateEdit")->isVisible());
    QVERIFY(childOf<QWidget>(window.get(), "editButton")->isVisible());
    QVERIFY(!childOf<QWidget>(window.get(), "showAllButton")->isVisible());

    auto* grid = childOf<DataGrid>(window.get(), "checkOutsGrid");
    QCOMPARE(columnTexts(grid, "nameColumn"), QStringList{"本月"});
    QStringList captions;
    for (const GridColumn* column : grid->visibleColumns())
        captions << column->caption();
    // Index 14 to 16 are 学历, 性别 and 户籍, taken from the stay's check-in, and index 18 is 住宿期间情况;
    // the export test reads the same positions.
    QCOMPARE(captions.join('|'),
             QStringLiteral("铺位编号|姓名|单位|合计金额|押金|房租|水费|电费|自定义费3|卫生费|账号|分类性质|"
                            "厂牌号|部门|学历|性别|户籍|退房日期|住宿期间情况"));
    QCOMPARE(grid->footerText("bedNumberColumn"), QStringLiteral("记录数："));
    QCOMPARE(grid->footerText("nameColumn"), QStringLiteral("1"));
}

void BrowseTest::monthRange_data()
{
    QTest::addColumn<QList<int>>("months"); // start year, month, end year, month
    QTest::addColumn<QString>("bed");
    QTest::addColumn<QStringList>("names");

    // May 2024 holds 李四 on the tenth and 孙八 on the twentieth.
    QTest::newRow("one month") << QList<int>{2024, 5, 2024, 5} << QString() << QStringList{"李四", "孙八"};
    // December 2024 to January 2025 crosses the year: 陈七 on 2024-12-31 at 18:00 and 周九 on
    // 2025-01-01.
    QTest::newRow("across a year") << QList<int>{2024, 12, 2025, 1} << QString() << QStringList{"陈七", "周九"};
    // From April 张伟 on 2024-04-02 is included, and 周九 in 2025 is excluded. The list follows the
    // inserted order rather than the dates, so 李四 of May comes before 张伟 of April.
    QTest::newRow("both ends included") << QList<int>{2024, 4, 2024, 12} << QString()
                                        << QStringList{"李四", "张伟", "孙八", "陈七"};
    QTest::newRow("bed number with a quote")
        << QList<int>{2000, 1, 2050, 12} << QStringLiteral("C'") << QStringList{"陈七"};
    // The bed text 1 matches anywhere within A102, D1, E1 and F1, but not C'2.
    QTest::newRow("part of a bed number")
        << QList<int>{2000, 1, 2050, 12} << QStringLiteral("1") << QStringList{"李四", "张伟", "孙八", "周九"};
    // Six months without check-outs give an empty list and still no message.
    QTest::newRow("a month without check-outs") << QList<int>{2024, 6, 2024, 11} << QString() << QStringList{};
}

void BrowseTest::monthRange()
{
    QFETCH(QList<int>, months);
    QFETCH(QString, bed);
    QFETCH(QStringList, names);

    auto window = openCheckOuts();
    queryMonths(window.get(), months[0], months[1], months[2], months[3], bed);
    QVERIFY(m_module->messages.shown().isEmpty());
    QCOMPARE(columnTexts(childOf<DataGrid>(window.get(), "checkOutsGrid"), "nameColumn"), names);
}

void BrowseTest::startMonthAfterEndIsRefusedAndTheListKept()
{
    auto window = openCheckOuts();
    queryMonths(window.get(), 2024, 4, 2024, 5);
    // The statement of the last accepted query is kept to show that the refused query leaves the
    // dataset as it was.
    const QString statement = m_dm->checkOuts.sql();
    // A start of December 2024 after an end of January 2024 is refused.
    queryMonths(window.get(), 2024, 12, 2024, 1);
    QCOMPARE(m_module->messages.texts(), QStringList{"开始月份不能大于结束月份！"});
    QCOMPARE(m_module->messages.shown().first().title, QStringLiteral("提示信息"));
    QCOMPARE(m_dm->checkOuts.sql(), statement);
    // The list still holds the April to May result.
    QCOMPARE(columnTexts(childOf<DataGrid>(window.get(), "checkOutsGrid"), "nameColumn"),
             (QStringList{"李四", "张伟", "孙八"}));
    // A later year with an earlier month is not before it.
    m_module->messages.clear();
    // December 2024 to January 2025 passes because the year is compared together with the month.
    queryMonths(window.get(), 2024, 12, 2025, 1);
    QVERIFY(m_module->messages.shown().isEmpty());
}

void BrowseTest::stayColumnsFindTheCheckInOfTheRow_data()
{
    // before names what runs before the check-out browse opens: nothing, the resident register, or
    // the check-in browse. The register and the check-in browse can leave the shared check-in
    // query holding other rows.
    QTest::addColumn<QString>("before");
    QTest::newRow("straight after start") << QString();
    QTest::newRow("after the register listed its residents") << QStringLiteral("register");
    QTest::newRow("after the check-in browse listed everyone") << QStringLiteral("browse");
}

void BrowseTest::stayColumnsFindTheCheckInOfTheRow()
{
    QFETCH(QString, before);
    if (before == "register") {
        ResidentRegisterWindow reg;
        reg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reg));
    } else if (before == "browse") {
        // The returned window is dropped at once; only what its opening left in the data module
        // matters here.
        openCheckIns();
    }
    // 张伟 in D1 without a check-in day, and 张伟 in a bed no 张伟 ever held; an earlier stay of
    // 孙八 in E1, entered after the later one.
    m_module->folder.exec("insert into tf1(xm, fwcode, tfrq) values ('张伟', 'D1', #2026-02-01#)");
    m_module->folder.exec("insert into tf1(xm, fwcode, tfrq) values ('张伟', 'X9', #2026-02-02#)");
    // This 孙八 stay in E1 starts on 2021-06-01, earlier than the stay of id 8 on 2024-01-01, but it
    // has the higher id, 9.
    m_module->folder.exec("insert into client_into(id, istrue, fwcode, xm, xl, xb, hj, rzrq) values "
                          "(9, false, 'E1', '孙八', '小学', '男', '河北', #2021-06-01#)");
    auto window = openCheckOuts();
    // January 2024 to December 2026 lists the five seed check-outs and then the two new 张伟 rows,
    // seven in all.
    queryMonths(window.get(), 2024, 1, 2026, 12);
    auto* grid = childOf<DataGrid>(window.get(), "checkOutsGrid");
    // Each row becomes name|education|sex|household place. The sixth row, 张伟 in D1 without a
    // check-in day, still finds the former 张伟's stay in D1 (高中|男|四川).
    QStringList stays;
    for (int row = 0; row < grid->totalRows(); ++row)
        stays << QStringList{grid->cellText(row, grid->column("nameColumn")),
                             grid->cellText(row, grid->column("educationColumn")),
                             grid->cellText(row, grid->column("sexColumn")),
                             grid->cellText(row, grid->column("householdPlaceColumn"))}
                     .join('|');
    // 李四 checked out; the former 张伟 is not the current one; 孙八's row carries another day and
    // finds the latest stay in its bed; 陈七 has no check-in. A name alone finds nobody: the
    // other 张伟 is a stranger.
    QCOMPARE(stays, (QStringList{"李四|大专|女|湖南", "张伟|高中|男|四川", "孙八|初中|男|河南", "陈七|||", "周九|||",
                                 "张伟|高中|男|四川", "张伟|||"}));
    saveScreenshot(window.get(), QStringLiteral("checkout-browse"));
}

void BrowseTest::correctionIsShownAfterTheNextQuery()
{
    auto window = openCheckOuts();
    // April to May lists 李四, 张伟 and 孙八, and locate makes 张伟 the current row before the correction
    // opens.
    queryMonths(window.get(), 2024, 4, 2024, 5);
    auto* grid = childOf<DataGrid>(window.get(), "checkOutsGrid");
    QVERIFY(m_dm->checkOuts.locate("xm", "张伟"));
    // The handler is registered before the click because the dialog runs its own loop. It replaces
    // the total with 188 and tabs away before saving, and it closes the dialog if save cannot be
    // pressed, so the click returns either way.
    onModal<CheckOutCorrectionDialog>([](CheckOutCorrectionDialog* correction) {
        auto* total = childOf<QLineEdit>(correction, "totalEdit");
        total->setFocus();
        total->selectAll();
        typeText(total, "188");
        QTest::keyClick(total, Qt::Key_Tab);
        if (!clickButton(correction, "saveButton"))
            correction->close();
    });
    QVERIFY(clickButton(window.get(), "editButton"));
    // The new total is stored in the table as soon as the dialog closes.
    QCOMPARE(m_module->folder.rows("select xm, hj from tf1 where fwcode='D1'"), QStringList{"张伟|188"});
    QVERIFY(clickButton(window.get(), "searchButton"));
    // Totals show two decimals, so the 188 saved above reads 188.00 in the middle row.
    QCOMPARE(columnTexts(grid, "totalColumn"), (QStringList{"120.00", "188.00", "50.00"}));
    // The stay is still the former 张伟's.
    QCOMPARE(grid->cellText(1, grid->column("householdPlaceColumn")), QStringLiteral("四川"));
}

void BrowseTest::correctionOnAnEmptyListOpensNothing()
{
    auto window = openCheckOuts();
    queryMonths(window.get(), 2024, 6, 2024, 6);
    // June 2024 holds no check-outs.
    QCOMPARE(m_dm->checkOuts.recordCount(), 0);
    bool opened = false;
    // Runs inside the correction's event loop if one opens, else right after the click.
    QTimer::singleShot(0, this, [&opened] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* correction = qobject_cast<CheckOutCorrectionDialog*>(widget);
                correction && correction->isVisible()) {
                opened = true;
                correction->close();
            }
    });
    QVERIFY(clickButton(window.get(), "editButton"));
    QCoreApplication::processEvents();
    // processEvents runs the timer if the click returned without a dialog; opened stays false only
    // if no visible correction dialog was found.
    QVERIFY(!opened);
    // The empty dataset is not left in an edit state by the click.
    QCOMPARE(m_dm->checkOuts.state(), DatasetState::Browse);
    QVERIFY(m_module->messages.shown().isEmpty());
}

void BrowseTest::settlementSlipOfTheSelectedCheckOut()
{
    // The preview is created before the window so the slip job is collected in preview.jobs.
    ScriptedPreview preview;
    auto window = openCheckOuts();
    queryMonths(window.get(), 2024, 6, 2024, 6);
    auto* print = childOf<QToolButton>(window.get(), "printSlipButton");
    // With the empty June list the print button is disabled.
    QVERIFY(!print->isEnabled());

    queryMonths(window.get(), 2024, 4, 2024, 5);
    QVERIFY(m_dm->checkOuts.locate("xm", "张伟"));
    // With rows listed and 张伟 current, the button is enabled.
    QVERIFY(print->isEnabled());
    QVERIFY(clickButton(window.get(), "printSlipButton"));
    QCOMPARE(preview.jobs().size(), 1);
    const Papers::Paper& slip = preview.jobs().first().papers.first();
    QCOMPARE(slip.title, QStringLiteral("退房结算单"));
    QStringList particulars;
    for (const Papers::PaperField& field : slip.particulars)
        particulars << field.value;
    // The slip's particular values must include both the name and the bed; on failure all of them
    // are printed.
    QVERIFY2(particulars.contains("张伟") && particulars.contains("D1"), qPrintable(particulars.join('|')));
}

void BrowseTest::checkInExportReadsBack()
{
    // The opener records the paths that the export opens, which the next compare reads back.
    ScriptedOpener opener;
    auto window = openCheckIns();
    QVERIFY(clickButton(window.get(), "exportButton"));
    QCOMPARE(opener.opened(), QStringList{GridExport::exportPath()});
    XlsxReader book(GridExport::exportPath());
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    // Nine rows are the header plus the eight check-ins, and 24 values match the visible columns,
    // with 有效 at index 23.
    QCOMPARE(book.rowCount(), 9);
    QCOMPARE(book.rowValues(0).size(), 24);
    QCOMPARE(book.cell(0, 23).value, QStringLiteral("有效"));
    // 赵六: bed with a quote, department looked up, date as a date, the payment method never set
    // as what it means, the tick as a boolean.
    QCOMPARE(book.cell(4, 0).value, QStringLiteral("C'1"));
    QCOMPARE(book.cell(4, 3).value, QStringLiteral("后勤部"));
    QVERIFY(book.cell(4, 8).isNumber());
    QCOMPARE(book.cell(4, 8).format, QStringLiteral("yyyy-mm-dd"));
    QCOMPARE(book.cell(4, 16).value, QStringLiteral("工资代扣"));
    QVERIFY(book.cell(4, 23).isBoolean());
    QCOMPARE(book.cell(4, 23).value, QStringLiteral("1"));
    // Sheet row 2 is 李四, a former resident, whose tick reads 0.
    QCOMPARE(book.cell(2, 23).value, QStringLiteral("0"));
    QCOMPARE(book.cell(4, 19).value, QStringLiteral("福建"));
}

void BrowseTest::checkOutExportReadsBack()
{
    ScriptedOpener opener;
    auto window = openCheckOuts();
    // January 2024 to December 2025 lists the five seed check-outs, so the sheet has six rows
    // counting the header.
    queryMonths(window.get(), 2024, 1, 2025, 12);
    QVERIFY(clickButton(window.get(), "exportButton"));
    XlsxReader book(GridExport::exportPath());
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    QCOMPARE(book.rowCount(), 6);
    QCOMPARE(book.rowValues(0).mid(14, 3), (QStringList{"学历", "性别", "户籍"}));
    // Sheet row 2 is 张伟. Columns 3 to 5 are 合计金额, 押金 and 房租, holding hj 200, yj -100 and zj 300
    // from the seed row.
    QCOMPARE(book.rowValues(2).mid(0, 6), (QStringList{"D1", "张伟", "二车间", "200", "-100", "300"}));
    QVERIFY(book.cell(2, 3).isNumber());
    QCOMPARE(book.rowValues(2).mid(14, 3), (QStringList{"高中", "男", "四川"}));
    // Index 14 is 学历; 陈七 has no stay, so the cell is missing rather than empty.
    QVERIFY(!book.cell(4, 14).exists); // 陈七: no stay
    // Index 18 is 住宿期间情况, holding 李四's memo1.
    QCOMPARE(book.cell(1, 18).value, QStringLiteral("押金已退"));
}

void BrowseTest::toolbarActionsOpenTheBrowseWindows()
{
    ProgramShell shell;
    QStringList titles;
    // Each handler is registered before its action is triggered, records the window title and
    // closes the window, so every trigger returns.
    onModal<CheckInBrowseWindow>([&](CheckInBrowseWindow* window) {
        titles << window->windowTitle();
        window->close();
    });
    QVERIFY(triggerAction(shell.mainWindow().action("checkInBrowseAction")));
    onModal<CheckOutBrowseWindow>([&](CheckOutBrowseWindow* window) {
        titles << window->windowTitle();
        window->close();
    });
    QVERIFY(triggerAction(shell.mainWindow().action("checkOutBrowseAction")));
    QCOMPARE(titles, (QStringList{"人员入住浏览", "退房明细表"}));
}

QTEST_MAIN(BrowseTest)
#include "tst_browse.moc"
