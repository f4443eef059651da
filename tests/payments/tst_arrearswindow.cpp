// 欠费 on real widgets, on both engines, against months posted from a register of cash
// residents: a clerk opens it through the program's dispatch and reads who owes, one who left
// among them, with the total line; the unit and department filter it; 收款 from the list (its
// button, Enter, a double click) opens the payment window on the focused resident, after which
// the list reads what is owed now; the export reads back as the list shows it.

#include "app/FunctionDispatcher.h"
#include "app/StartUp.h"
#include "app/WindowRegistry.h"
#include "common/CashResidents.h"
#include "common/ConnectedModule.h"
#include "common/ModalDriver.h"
#include "common/ScriptedOpener.h"
#include "common/TestEngines.h"
#include "common/UserInput.h"
#include "common/WindowSteps.h"
#include "common/XlsxReader.h"
#include "data/engine/WorkingOperator.h"
#include "export/GridExport.h"
#include "payments/ArrearsWindow.h"
#include "payments/PaymentWindow.h"
#include "support/SharedValues.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace CashResidents;

namespace {

// Every month was posted today: nothing is overdue by a day yet.
const QString kSmall = "一车间|织造部|G09|现金丁|A104|在住|600.00|2025年10月|0";
// Three months of 320.50 make the 961.50 owed. The nine fields follow the grid's columns, which
// the export's header names as unit, department, staff number, name, bed, state, amount owed,
// earliest month owed and days overdue.
const QString kCash = "一车间|织造部|G10|现金甲|A101|在住|961.50|2025年10月|0";
// This resident has moved out but still owes 641.00, so stays in the list. It is the only one in
// 二车间, which the unit filter below relies on.
const QString kLeft = "二车间|后勤部|G12|已退丙|A103|已退房|641.00|2025年10月|0";

// The view is found by its object name, so renaming it in the window breaks every helper here.
QTableView* grid(const ArrearsWindow* window)
{
    return childOf<QTableView>(window, "arrearsGrid");
}

// Reads the view's model as shown, one string per row with cells joined by "|". Rows then compare
// directly with kSmall, kCash and kLeft, and a sort or filter shows up in their order.
QStringList gridRows(const ArrearsWindow* window)
{
    const QAbstractItemModel* model = grid(window)->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

QString total(const ArrearsWindow* window)
{
    return childOf<QLabel>(window, "totalLabel")->text();
}

// Chooses an entry by its visible text. When findText gives -1, the check fails with the missing
// text as its message instead of selecting nothing.
void pick(ArrearsWindow* window, const char* combo, const QString& text)
{
    auto* box = childOf<QComboBox>(window, combo);
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    // Callers wait with QTRY or listRead after this, because the list is read again once the
    // choice changes.
    box->setCurrentIndex(index);
}

} // namespace

class ArrearsWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Global data: each test function runs once for every engine row added here.
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase() { initProgramResources(); }
    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        // A fresh module per case, filled from the register of cash residents on the engine of the
        // current data row, so no payment from one case is seen by the next.
        m_module = std::make_unique<ConnectedModule>(fill, TestEngines::current());
        WorkingOperator::setCode(QStringLiteral("clerk1"));
        // Posting October, November and December gives each cash resident three months in arrears.
        post(m_module->dm->connection, {october(), november(), december()});
        Shared().operatorIsAdministrator = false;
    }
    void cleanup()
    {
        m_module.reset();
        WorkingOperator::setCode({});
    }

    void aClerkReadsWhoOwesAndFiltersIt();
    void payingFromTheListOpensOnThatResident_data();
    void payingFromTheListOpensOnThatResident();
    void theListIsExported();

private:
    // Shows the window directly rather than through dispatch. A window that never becomes exposed
    // only warns here; the later listRead wait is what fails.
    std::unique_ptr<ArrearsWindow> open()
    {
        auto window = std::make_unique<ArrearsWindow>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("欠费 was not shown");
        return window;
    }

    std::unique_ptr<ConnectedModule> m_module;
};

void ArrearsWindowTest::aClerkReadsWhoOwesAndFiltersIt()
{
    bool stepsRan = false;
    // The steps are registered before dispatch and run while the dispatched window is open;
    // stepsRan proves afterwards that they ran at all.
    onModal<ArrearsWindow>([&](ArrearsWindow* window) {
        stepsRan = true;
        // A failing QCOMPARE or QTRY returns from this lambda early. The closer's deleter still
        // closes the window then, so dispatch can come back.
        const std::unique_ptr<ArrearsWindow, void (*)(ArrearsWindow*)> closer(window,
                                                                              [](ArrearsWindow* w) { w->close(); });
        QTRY_VERIFY(window->listRead());
        // The resident whose wages are deducted owes nothing; the one who left still does.
        QCOMPARE(gridRows(window), (QStringList{kSmall, kCash, kLeft}));
        // The three residents listed owe 600.00 + 961.50 + 641.00 = 2202.50.
        QCOMPARE(total(window), QStringLiteral("合计：3 人欠费，共 2202.50 元"));

        pick(window, "unitCombo", "二车间");
        // Only the resident who left belongs to 二车间. QTRY is used because the list is read again
        // after the choice.
        QTRY_COMPARE(gridRows(window), QStringList{kLeft});
        QCOMPARE(total(window), QStringLiteral("合计：1 人欠费，共 641.00 元"));
        // Both filters apply together. The 织造部 residents are in 一车间, so with 二车间 still chosen
        // nobody is left.
        pick(window, "departmentCombo", "织造部");
        QTRY_VERIFY(window->listRead());
        QCOMPARE(gridRows(window), QStringList());
        QCOMPARE(total(window), QStringLiteral("合计：0 人欠费，共 0.00 元"));
        // With no row there is no resident to pay, so the button is disabled.
        QVERIFY(!childOf<QWidget>(window, "payButton")->isEnabled());
        pick(window, "unitCombo", "全部单位");
        // Unit back to all but department still 織造部 is not what it is: department still 织造部, so
        // the two cash residents of that department are listed.
        QTRY_COMPARE(gridRows(window), (QStringList{kSmall, kCash}));

        // A click on a header sorts by that column, amounts as numbers.
        pick(window, "departmentCombo", "全部部门");
        QTRY_COMPARE(gridRows(window).size(), 3);
        QHeaderView* header = grid(window)->horizontalHeader();
        // Column 6, counted from zero in the order of kCash's fields, is the amount owed.
        const int owed = 6;
        // A left click 10 pixels inside that section, halfway down the header.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(owed) + 10, header->height() / 2));
        // The direction chosen by the first click is read back rather than assumed, and the rows
        // must agree with it.
        const Qt::SortOrder order = header->sortIndicatorOrder();
        QCOMPARE(header->sortIndicatorSection(), owed);
        // By amount, 600.00 < 641.00 < 961.50, so ascending order is kSmall, kLeft, kCash, and
        // descending order is its reverse.
        QCOMPARE(gridRows(window), order == Qt::AscendingOrder ? (QStringList{kSmall, kLeft, kCash})
                                                               : (QStringList{kCash, kLeft, kSmall}));
    });
    FunctionDispatcher dispatcher;
    registerProgramWindows(dispatcher);
    QVERIFY(dispatcher.canRun("arrearsAction"));
    // Opens the list through dispatch, which is when the steps above run.
    dispatcher.dispatch("arrearsAction");
    QVERIFY(stepsRan);
    // After dispatch the current function code is the arrears one.
    QCOMPARE(Shared().currentFunctionCode, FunctionCode::Arrears);
    QVERIFY(m_module->messages.shown().isEmpty());
}

void ArrearsWindowTest::payingFromTheListOpensOnThatResident_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("收款") << "button";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("double click") << "double click";
}

void ArrearsWindowTest::payingFromTheListOpensOnThatResident()
{
    QFETCH(QString, how);
    // Opened directly, not by dispatch, so the payment window is the only modal one in this case.
    auto window = open();
    QTRY_VERIFY(window->listRead());
    QTableView* rows = grid(window.get());
    rows->setFocus();
    // Row 1 is the second listed, 现金甲 (kCash); column 3 is its name cell.
    rows->setCurrentIndex(rows->model()->index(1, 3));
    // The focused row maps to that resident's identifier, which the payment window must then show.
    QCOMPARE(window->focusedResident(), std::optional<qint64>(Cash));

    std::optional<qint64> shown;
    // These steps run in the payment window opened by each of the three ways. They record its
    // resident and pay the whole 961.50.
    onModal<PaymentWindow>([&](PaymentWindow* payment) {
        shown = payment->shownResident();
        typeAndLeave(payment, "amountEdit", "961.50");
        // Answers are queued before the click and used in order: Yes to the question about
        // collecting, then No to printing a receipt.
        m_module->messages.answerNext(MsgAnswer::Yes);
        m_module->messages.answerNext(MsgAnswer::No);
        QVERIFY(clickButton(payment, "payButton"));
        // Waits for both messages, the question and the report, before closing.
        QTRY_COMPARE(m_module->messages.shown().size(), 2);
        // Closing the payment window lets the click, key or double click that opened it return.
        QVERIFY(clickButton(payment, "closeButton"));
    });
    if (how == "button") {
        QVERIFY(clickButton(window.get(), "payButton"));
    } else if (how == "enter") {
        QTest::keyClick(rows, Qt::Key_Return);
    } else {
        // As the window system delivers it: a click, then the second press as a double click.
        const QPoint cell = rows->visualRect(rows->currentIndex()).center();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, cell);
    }
    QCOMPARE(shown, std::optional<qint64>(Cash));
    // The first message, the question asked before paying, names the resident and the amount.
    QCOMPARE(m_module->messages.texts().first(), QStringLiteral("收取 现金甲 现金 ¥961.50？"));
    // Read again: the resident paid everything.
    QTRY_VERIFY(window->listRead());
    // Paying 961.50 clears 现金甲. The other two remain, owing 600.00 + 641.00 = 1241.00.
    QTRY_COMPARE(gridRows(window.get()), (QStringList{kSmall, kLeft}));
    QCOMPARE(total(window.get()), QStringLiteral("合计：2 人欠费，共 1241.00 元"));
    // The list stays open after the payment window closes.
    QVERIFY(window->isVisible());
}

void ArrearsWindowTest::theListIsExported()
{
    // Records what the window hands over to be opened, so the export path can be read back.
    ScriptedOpener opener;
    auto window = open();
    QTRY_VERIFY(window->listRead());
    QVERIFY(clickButton(window.get(), "exportButton"));
    // Exactly one file is opened: the export at its fixed path.
    QCOMPARE(opener.opened(), QStringList{GridExport::exportPath()});
    XlsxReader workbook(GridExport::exportPath());
    QVERIFY2(workbook.isValid(), qPrintable(workbook.error()));
    // Five rows: the header, the three residents in list order, and the total line.
    QCOMPARE(workbook.rowCount(), 5);
    QCOMPARE(workbook.rowValues(0),
             (QStringList{"单位", "部门", "工号", "姓名", "铺位", "状态", "欠费金额", "最早欠费月份", "逾期天数"}));
    // Row 3 is the third resident, the one who left, placed as the list places it.
    QCOMPARE(workbook.rowValues(3).mid(0, 6), (QStringList{"二车间", "后勤部", "G12", "已退丙", "A103", "已退房"}));
    // The owed amount is written as a number cell, not as text.
    QVERIFY(workbook.cell(3, 6).isNumber());
    QCOMPARE(workbook.cell(3, 6).number(), 641.0);
    QCOMPARE(workbook.cell(3, 7).value, QStringLiteral("2025年10月"));
    // The total line puts 合计 under the unit, the head count under the name and the sum under the
    // amount owed.
    QCOMPARE(workbook.cell(4, 0).value, QStringLiteral("合计"));
    QCOMPARE(workbook.cell(4, 3).value, QStringLiteral("3 人"));
    QCOMPARE(workbook.cell(4, 6).number(), 2202.5);
    QVERIFY(m_module->messages.shown().isEmpty());
}

QTEST_MAIN(ArrearsWindowTest)
#include "tst_arrearswindow.moc"
