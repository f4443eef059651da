// The overview window as a user meets it: opened from the toolbar through the dispatcher, its
// numbers opening their lists, the day changed, the figures exported and the page printed, on
// either engine.
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "common/ConnectedModule.h"
#include "common/ModalDriver.h"
#include "common/ScriptedOpener.h"
#include "common/TestEngines.h"
#include "common/WindowSteps.h"
#include "common/XlsxReader.h"
#include "data/connection/Connection.h"
#include "export/GridExport.h"
#include "overview/OverviewCharts.h"
#include "overview/OverviewExport.h"
#include "overview/OverviewFixture.h"
#include "overview/OverviewListDialog.h"
#include "overview/OverviewPrinting.h"
#include "overview/OverviewWindow.h"
#include "support/SharedValues.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QDateEdit>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QValueAxis>
#include <QtTest>

namespace {

// Setup step handed to ConnectedModule for every test: it writes the fee field names as
// GBK-encoded INI text with CRLF line ends, then lets OverviewFixture put in the beds, residents
// and settlements that the expected figures below are counted from.
void prepare(TestFolder& folder)
{
    // Only fields 1, 2 and 4 are named here; field 3 has no entry, so the export test expects that
    // fee under the name 自定义费3.
    folder.writeGbk("fields.ini", QStringLiteral("[Ffield]\r\nfield1=水费\r\nfield2=电费\r\nfield4=卫生费\r\n"));
    OverviewFixture::fill(folder);
}

} // namespace

// Every test runs once per engine row added in initTestCase_data; init builds a fresh connected
// module for each run, and cleanup tears it down again so no run sees another's data or window.
class OverviewWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase() { initProgramResources(); }
    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        // A new module per test, built by prepare on the engine of the current row; the operator
        // name set next is the one the toolbar test expects to find in the log table.
        m_module = std::make_unique<ConnectedModule>(prepare, TestEngines::current());
        Shared().operatorName = QStringLiteral("值班员");
    }
    void cleanup()
    {
        // The chooser lambda in printsThePage captures that test's locals by reference, so it is
        // cleared before they are gone and before any later test could print through it.
        OverviewPrinting::setChooser({});
        // Reset in reverse order of creation: the window, made after the module, is destroyed
        // first.
        m_window.reset();
        m_module.reset();
    }

    // The window is opened the way a user does it, by triggering the main window's toolbar action,
    // and is inspected while it is open because it runs modally.
    void toolbarOpensTheOverviewThroughTheDispatcher()
    {
        ProgramShell shell;
        QAction* action = shell.mainWindow().action("overviewAction");
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("入住概况"));
        QVERIFY(!action->icon().isNull());
        QString title;
        QString residents;
        FunctionCode codeWhileOpen = FunctionCode::None;
        // Registered before the trigger because the window is modal: triggerAction returns only
        // after this handler has read the title, the resident count and the current function code
        // and closed the window.
        onModal<OverviewWindow>([&](OverviewWindow* window) {
            title = window->windowTitle();
            residents = childOf<QLabel>(window, "residentsLabel")->text();
            codeWhileOpen = Shared().currentFunctionCode;
            window->close();
        });
        QVERIFY(triggerAction(action));
        QCOMPARE(title, QStringLiteral("入住概况"));
        QCOMPARE(residents, QStringLiteral("7"));
        // The shared function code reads Overview only while the window is open, which is why it
        // is captured inside the handler.
        QCOMPARE(codeWhileOpen, FunctionCode::Overview);
        QCOMPARE(shell.mainWindow().panelText(0), QStringLiteral("当前窗体：入住概况"));
        // Opening the window writes exactly one log row, operator name and function name joined by
        // "|".
        QCOMPARE(m_module->folder.rows("select code, gn from log"), QStringList{QStringLiteral("值班员|入住概况")});
    }

    // Each row names a number button on the window, the title of the list it opens, that list's
    // first row and its row count; the button's own text must equal that count.
    void numberOpensItsList_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("firstRow"); // the first row's cells joined by "|"
        QTest::addColumn<int>("rows");
        QTest::newRow("vacant beds") << "vacantBedsButton" << QStringLiteral("空闲铺位") << "A08|500.00|300.00|" << 3;
        QTest::newRow("marked, nobody there")
            << "markedEmptyButton" << QStringLiteral("标记已入住但无在住人员的铺位") << "A05|500.00|300.00|" << 2;
        // An empty cell stays an empty field between the bars, as in "甲三||甲公司".
        QTest::newRow("residents on unmarked beds")
            << "unmarkedResidentsButton" << QStringLiteral("铺位未标记入住的在住人员")
            << QStringLiteral("A09|甲三||甲公司|2026-02-01|未标记入住") << 2;
    }
    void numberOpensItsList()
    {
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(QString, firstRow);
        QFETCH(int, rows);
        openWindow();
        QCOMPARE(childOf<QPushButton>(m_window.get(), button)->text(), QString::number(rows));
        QString seenTitle;
        QString seenFirst;
        // -1 means the handler has not run yet, so the QTRY_COMPARE below keeps polling until the
        // dialog has been seen and closed.
        int seenRows = -1;
        QString seenCount;
        onModal<OverviewListDialog>([&](OverviewListDialog* list) {
            seenTitle = list->windowTitle();
            seenRows = list->rowCount();
            auto* view = childOf<QTableView>(list, "rowsGrid");
            QStringList cells;
            // Joins every column of row 0 in model order, so a change in column order or an extra
            // column changes firstRow.
            for (int c = 0; c < view->model()->columnCount(); ++c)
                cells << view->model()->index(0, c).data().toString();
            seenFirst = cells.join(u'|');
            seenCount = childOf<QLabel>(list, "rowCountLabel")->text();
            QVERIFY(clickButton(list, "closeButton"));
        });
        QVERIFY(clickButton(m_window.get(), button));
        QTRY_COMPARE(seenRows, rows);
        QCOMPARE(seenTitle, title);
        QCOMPARE(seenFirst, firstRow);
        // The count label uses the same number as the button; for 3 rows it reads "共 3 条".
        QCOMPARE(seenCount, QStringLiteral("共 %1 条").arg(rows));
        // The list is closed from its own close button, so once the handler has run no modal
        // widget may be left.
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // An earlier day: the figures follow it, and the marks' checks (which hold only the
    // present) cannot be opened.
    void earlierDayRecomputesEverything()
    {
        openWindow();
        // Setting the date recomputes at once: asOf and every label are compared straight after,
        // with no wait.
        childOf<QDateEdit>(m_window.get(), "asOfDateEdit")->setDate(QDate(2026, 3, 10));
        QCOMPARE(m_window->figures().asOf, QDate(2026, 3, 10));
        QCOMPARE(childOf<QLabel>(m_window.get(), "residentsLabel")->text(), QStringLiteral("4"));
        QCOMPARE(childOf<QPushButton>(m_window.get(), "vacantBedsButton")->text(), QStringLiteral("6"));
        auto* marked = childOf<QPushButton>(m_window.get(), "markedEmptyButton");
        // For a past day the marked-but-empty count is not computed, so its button is disabled and
        // shows a dash instead of a number.
        QVERIFY(!marked->isEnabled());
        QCOMPARE(marked->text(), QStringLiteral("—"));
        // Amounts show a thousands separator and two decimals: 1400 becomes "1,400.00".
        QCOMPARE(childOf<QLabel>(m_window.get(), "depositAmountLabel")->text(), QStringLiteral("1,400.00"));
        QCOMPARE(childOf<QLabel>(m_window.get(), "charge1Label")->text(), QStringLiteral("10.00"));
        QCOMPARE(childOf<QLabel>(m_window.get(), "titleLabel")->text(), QStringLiteral("入住概况　2026年3月10日"));
        // The unit chart shows the day's units, the largest at the top (added last).
        auto* units = childOf<QChartView>(m_window.get(), "unitsChart");
        // Series 0 holds one bar set whose values rise from index 0, so on the horizontal chart
        // the largest unit (3 residents) is the last bar, drawn at the top.
        auto* series = qobject_cast<QHorizontalBarSeries*>(units->chart()->series().value(0));
        QVERIFY(series);
        QBarSet* set = series->barSets().value(0);
        QCOMPARE(set->count(), 2);
        QCOMPARE(set->at(0), 1.0);
        QCOMPARE(set->at(1), 3.0);
        // Still four chart views after the recompute, so the old charts were removed rather than
        // left beside the new ones.
        QCOMPARE(m_window->findChildren<QChartView*>().size(), 4); // replaced, not added
    }

    void exportWritesEveryFigure()
    {
        openWindow();
        // While it lives, the opener records the paths the export asks to open; exactly one is
        // expected, the export file itself.
        ScriptedOpener opener;
        QVERIFY(clickButton(m_window.get(), "exportButton"));
        QCOMPARE(opener.opened(), QStringList{GridExport::exportPath()});
        const XlsxReader book(GridExport::exportPath());
        QVERIFY2(book.isValid(), qPrintable(book.error()));
        // The expected lines are built from the window's own figures with the four fee names in
        // field order, field 3 falling back to 自定义费3.
        const QList<OverviewRow> expected =
            overviewRows(m_window->figures(), {QStringLiteral("水费"), QStringLiteral("电费"),
                                               QStringLiteral("自定义费3"), QStringLiteral("卫生费")});
        // One header row plus one row per expected line, in the same order.
        QCOMPARE(book.rowCount(), expected.size() + 1);
        QCOMPARE(book.rowValues(0), (QStringList{"类别", "项目", "数值"}));
        QStringList sections;
        for (int row = 1; row < book.rowCount(); ++row) {
            const OverviewRow& line = expected[row - 1];
            QCOMPARE(book.cell(row, 0).value, line.section);
            QCOMPARE(book.cell(row, 1).value, line.item);
            // Lines without a value (an invalid QVariant) have no third cell to check; the rest
            // must be numeric cells, not text.
            if (line.value.isValid()) {
                QVERIFY(book.cell(row, 2).isNumber());
                QCOMPARE(book.cell(row, 2).number(), line.value.toDouble());
            }
            sections << line.section;
        }
        // Looks for any data row whose three cells read exactly as given; numbers read back
        // without trailing decimals, so 1700.00 is "1700".
        const auto has = [&](const QStringList& cells) {
            for (int row = 1; row < book.rowCount(); ++row)
                if (book.rowValues(row) == cells)
                    return true;
            return false;
        };
        QVERIFY(has({"铺位", "空闲", "3"}));
        QVERIFY(has({"人员", "在住人数", "7"}));
        QVERIFY(has({"费用", "水费", "10"}));
        QVERIFY(has({"费用", "卫生费", "0"}));
        QVERIFY(has({"费用", "押金在押金额", "1700"}));
        QVERIFY(has({"按单位", "甲公司", "3"}));
        QVERIFY(has({"按部门", "生产部", "3"}));
        // The monthly sections hold 24 lines each for check-ins and check-outs and 12 for
        // settlement amounts.
        QCOMPARE(sections.count("每月入住"), 24);
        QCOMPARE(sections.count("每月退房"), 24);
        QCOMPARE(sections.count("每月结算金额"), 12);
        // The lines lived in a temporary table of the window's connection only: another
        // connection finds no such table.
        Connection other;
        // A second, separate connection to the same database source.
        other.setConnectionString(QStringLiteral("Data Source=") + m_module->folder.databaseSource());
        other.connect();
        QVERIFY(!other.engine().tableNames().contains(QStringLiteral("overview_export")));
    }

    void printsThePage()
    {
        openWindow();
        const QString pdf = m_module->folder.file("overview.pdf");
        int asked = 0;
        bool landscape = false;
        // The chooser gets the printer before anything is drawn: it counts the call, notes the
        // orientation the window chose, and sends output to a PDF file instead of a device.
        OverviewPrinting::setChooser([&](QPrinter& printer, QWidget*) {
            ++asked;
            landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        QVERIFY(clickButton(m_window.get(), "printButton"));
        QCOMPARE(asked, 1);
        QVERIFY(landscape);
        QVERIFY(QFileInfo(pdf).size() > 0);
        // One landscape page with the page on it: drawn back at a low resolution, it is not blank.
        // (The CJK font is drawn as outlines, so the PDF holds no text to search.)
        QProcess info;
        // pdfinfo and pdftoppm are poppler's tools and must be on the PATH for this test to pass.
        info.start("pdfinfo", {pdf});
        QVERIFY(info.waitForFinished());
        const QString facts = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(facts.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(facts));
        QProcess draw;
        const QString picture = m_module->folder.file("page");
        // Renders the only page at 30 dpi into one file named page.png, enough to count dark
        // pixels without a large image.
        draw.start("pdftoppm", {"-r", "30", "-png", "-singlefile", pdf, picture});
        QVERIFY(draw.waitForFinished());
        const QImage page(picture + ".png");
        QVERIFY(page.width() > page.height());
        int dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                dark += qGray(page.pixel(x, y)) < 128;
        // More than 1% of the pixels must be darker than mid gray; a 350 by 250 image needs over
        // 875 of them.
        QVERIFY2(dark > page.width() * page.height() / 100, qPrintable(QString::number(dark)));

        // Cancelled: nothing printed.
        QFile::remove(pdf);
        // A chooser that returns false cancels: no file may appear and no message may be shown.
        OverviewPrinting::setChooser([&](QPrinter&, QWidget*) { return false; });
        QVERIFY(clickButton(m_window.get(), "printButton"));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(m_module->messages.shown().isEmpty());
    }

    // A dormitory of 320 beds with a year of movement, as a manager sees it: the picture of the
    // overview in the documentation comes from here. Many units: the chart shows the largest
    // and one bar "其他".
    void busyDormitoryPicture()
    {
        // Runs only on the file-based engine; fillBusyDormitory writes through SQLite.
        if (TestEngines::onServer())
            QSKIP("the documentation's picture is taken once, from a file");
        fillBusyDormitory(m_module->folder);
        m_window = std::make_unique<OverviewWindow>();
        // A fixed size so the screenshot is the same on every run.
        m_window->resize(1220, 760);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const OverviewFigures& f = m_window->figures();
        QCOMPARE(f.totalBeds, 330);
        // More units than the chart has named bars, so the smaller ones must be folded together.
        QVERIFY(f.byUnit.size() > OverviewWindow::kTopNames + 1);
        auto* units = childOf<QChartView>(m_window.get(), "unitsChart");
        auto* axis = qobject_cast<QBarCategoryAxis*>(units->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(axis);
        // kTopNames named bars plus 其他, which sits at index 0 of the category axis, the bottom of
        // the chart.
        QCOMPARE(axis->count(), OverviewWindow::kTopNames + 1);
        QCOMPARE(axis->at(0), QStringLiteral("其他")); // at the bottom
        QVERIFY(!saveScreenshot(m_window.get(), "overview").isEmpty());
    }

    // A month that paid back more deposit than it took in is a bar below the zero line: the
    // value axis reaches below the lowest month and keeps 0 as a tick.
    void settlementAxisHoldsEveryMonth_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::newRow("all above zero") << QList<double>{5000, 4200.5, 0};
        QTest::newRow("one month below zero") << QList<double>{5000, -1337.5, 300};
        QTest::newRow("every month below zero") << QList<double>{-80, -20.25};
        QTest::newRow("nothing settled") << QList<double>{0, 0};
    }
    void settlementAxisHoldsEveryMonth()
    {
        // Month i of the list is the first day of month i+1 of 2026, so at most twelve amounts
        // fit.
        QFETCH(QList<double>, amounts);
        QList<MonthAmount> months;
        for (int i = 0; i < amounts.size(); ++i)
            months.append({QDate(2026, 1 + i, 1), amounts[i]});
        // Built directly without a parent and owned by the unique_ptr, so no window is needed.
        std::unique_ptr<QChartView> view(OverviewCharts::settlementChart(months, nullptr));
        auto* series = qobject_cast<QBarSeries*>(view->chart()->series().value(0));
        QVERIFY(series);
        QBarSet* set = series->barSets().value(0);
        QCOMPARE(set->count(), amounts.size());
        auto* axis = qobject_cast<QValueAxis*>(view->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(axis);
        const double lowest = *std::min_element(amounts.cbegin(), amounts.cend());
        const double largest = *std::max_element(amounts.cbegin(), amounts.cend());
        for (int i = 0; i < amounts.size(); ++i)
            QCOMPARE(set->at(i), amounts[i]);
        // The axis must reach down to the lowest month or to 0, whichever is lower, up to the
        // largest, and never collapse; in the "nothing settled" row lowest and largest are both 0,
        // so max must still exceed min.
        QVERIFY2(axis->min() <= std::min(lowest, 0.0) && axis->max() >= largest && axis->max() > axis->min(),
                 qPrintable(QStringLiteral("%1..%2").arg(axis->min()).arg(axis->max())));
        if (lowest >= 0)
            QCOMPARE(axis->min(), 0.0); // no room below the line that nothing needs
        // 0 is one of the ticks: the range is a whole number of steps on either side of it.
        const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
        QVERIFY(std::abs(std::remainder(axis->min(), step)) < 1e-9);
        // Only the rows with a month below zero save a picture, named after the data tag with
        // spaces turned into hyphens.
        if (lowest < 0) {
            view->resize(520, 300);
            saveScreenshot(view.get(), QStringLiteral("overview-settlements-") +
                                           QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        }
    }

private:
    // Replaces the fixture's departments (flag 3), beds (flag 4), residents and settlements with a
    // larger set, using recursive SQLite counters for the rows.
    static void fillBusyDormitory(TestFolder& folder)
    {
        folder.execSqlite("DELETE FROM baseinfo WHERE flag IN (3, 4); DELETE FROM client_into; DELETE FROM tf1");
        // Top-level departments have main_tree 0 and expand1 '1'; second-level ones point at their
        // parent's id, as 11 under 10.
        folder.execSqlite("INSERT INTO baseinfo(id, flag, code, name, expand1, main_tree, bm_id) VALUES"
                          " (10, 3, '10', '生产中心', '1', 0, 0), (11, 3, '11', '一车间', '2', 10, 0), (12, 3, '12', "
                          "'二车间', '2', 10, 0),"
                          " (13, 3, '13', '三车间', '2', 10, 0), (20, 3, '20', '技术中心', '1', 0, 0), (21, 3, '21', "
                          "'研发部', '2', 20, 0),"
                          " (22, 3, '22', '质量部', '2', 20, 0), (30, 3, '30', '营销中心', '1', 0, 0), (31, 3, '31', "
                          "'销售部', '2', 30, 0),"
                          " (40, 3, '40', '行政中心', '1', 0, 0), (41, 3, '41', '人事部', '2', 40, 0), (42, 3, '42', "
                          "'财务部', '2', 40, 0),"
                          " (50, 3, '50', '后勤保障部', '1', 0, 0), (60, 3, '60', '安全环保部', '1', 0, 0),"
                          " (70, 3, '70', '采购部', '1', 0, 0), (80, 3, '80', '设备动力部', '1', 0, 0),"
                          " (90, 3, '90', '仓储部', '1', 0, 0), (95, 3, '95', '工会', '1', 0, 0)");
        // 330 beds in four buildings; the first 290 marked occupied.
        folder.execSqlite(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 330)"
            " INSERT INTO baseinfo(id, flag, code, expand10, expand12, expand13, field1, field2, field4)"
            " SELECT 1000 + i, 4, substr('ABCD', 1 + (i - 1) / 90, 1) || printf('%03d', (i - 1) % 90 + 101), i <= 290,"
            " 300, CASE WHEN i % 3 = 0 THEN 280 ELSE 220 END, 15, 30, 8 FROM n");
        // Unit chosen from i % 20: for i = 25 the remainder is 5, giving 华东精密制造; remainders 17 to
        // 19 give 协作单位1 to 协作单位7 from i % 7 + 1, so there are more units than named bars.
        const char* units = "CASE WHEN i % 20 < 6 THEN '华东精密制造' WHEN i % 20 < 9 THEN '宏达电子'"
                            " WHEN i % 20 < 11 THEN '远航物流' WHEN i % 20 < 13 THEN '新材料科技'"
                            " WHEN i % 20 = 13 THEN '恒泰建设' WHEN i % 20 = 14 THEN '明珠食品'"
                            " WHEN i % 20 = 15 THEN '城市物业' WHEN i % 20 = 16 THEN '绿源环保'"
                            " ELSE '协作单位' || (i % 7 + 1) END";
        // Department id from i % 23: i = 30 gives 7, that is 42; remainders 13 to 22 fall to 11 +
        // i % 3, one of the three workshops.
        const char* departments = "CASE i % 23 WHEN 0 THEN 50 WHEN 1 THEN 60 WHEN 2 THEN 70 WHEN 3 THEN 80"
                                  " WHEN 4 THEN 90 WHEN 5 THEN 95 WHEN 6 THEN 41 WHEN 7 THEN 42 WHEN 8 THEN 31"
                                  " WHEN 9 THEN 31 WHEN 10 THEN 21 WHEN 11 THEN 22 WHEN 12 THEN 21 ELSE 11 + i % 3 END";
        // 286 current residents on the first 286 beds (4 marked beds empty) and 3 on beds not marked.
        folder.execSqlite(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 289)"
                " INSERT INTO client_into(id, istrue, fwcode, xm, dw, bm_id, rzrq, yjqk, yj, zj, zdy1, zdy2, zdy4)"
                " SELECT i, 1, substr('ABCD', 1 + (b - 1) / 90, 1) || printf('%03d', (b - 1) % 90 + 101),"
                " '住户' || i, %1, %2, datetime('now', '-' || ((i * 37) % 700) || ' days'),"
                " CASE WHEN i % 9 = 0 THEN '免' WHEN i % 13 = 0 THEN '无' ELSE '交' END, 300,"
                " CASE WHEN i % 3 = 0 THEN 280 ELSE 220 END, 15, 30, 8"
                " FROM (SELECT i, CASE WHEN i > 286 THEN 300 + i - 286 ELSE i END AS b FROM n)")
                .arg(units, departments));
        // A year of movement: former residents left on a day of the past year, after a stay of
        // three weeks to ten months.
        folder.execSqlite(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 330),"
                " stay(i, gone, days) AS (SELECT i, 1 + (i * i * 7 + i * 31) % 350, 20 + (i * 13) % 300 FROM n)"
                " INSERT INTO client_into(id, istrue, fwcode, xm, dw, bm_id, rzrq, mzrq)"
                " SELECT 1000 + i, 0, 'A' || (101 + i % 90), '旧住户' || i, %1, %2,"
                " datetime('now', '-' || (gone + days) || ' days'), datetime('now', '-' || gone || ' days')"
                " FROM stay")
                .arg(units, departments));
        // One settlement per former resident (istrue = 0), its department name looked up from
        // bm_id, its check-out date taken from mzrq; the total varies with id % 5, so id 1003
        // gives 95 + 3 * 40 = 215.
        folder.execSqlite(
            "INSERT INTO tf1(xm, fwcode, dw, bm, rzrq, tfrq, zj, yj, hj)"
            " SELECT xm, fwcode, dw, (SELECT name FROM baseinfo WHERE flag = 3 AND id = bm_id), rzrq, mzrq,"
            " 110, -300, 95 + (id % 5) * 40 FROM client_into WHERE istrue = 0");
    }

    // Opens the window non-modally, waits until it is on screen and checks that it starts on
    // today's date.
    void openWindow()
    {
        m_window = std::make_unique<OverviewWindow>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(m_window->figures().asOf, QDate::currentDate());
    }

    std::unique_ptr<ConnectedModule> m_module;
    std::unique_ptr<OverviewWindow> m_window;
};

QTEST_MAIN(OverviewWindowTest)
#include "tst_overviewwindow.moc"
