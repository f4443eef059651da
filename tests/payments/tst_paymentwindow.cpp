// 收款 on real widgets, on both engines, against months posted from a register of cash
// residents: a clerk opens it through the program's dispatch, finds a resident, pays, answers
// the question and prints the receipt; the oldest month is settled first as the account shows
// it, money beyond what is owed stays as credit, and a refused payment keeps what was typed.

#include "app/FunctionDispatcher.h"
#include "app/StartUp.h"
#include "app/WindowRegistry.h"
#include "common/CashResidents.h"
#include "common/ConnectedModule.h"
#include "common/ModalDriver.h"
#include "common/ScriptedPreview.h"
#include "common/TestEngines.h"
#include "common/UserInput.h"
#include "common/WindowSteps.h"
#include "data/engine/WorkingOperator.h"
#include "papers/PaperRenderer.h"
#include "payments/PaymentWindow.h"
#include "support/SharedValues.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using namespace CashResidents;

namespace {

// Receipt numbers read SK, today's date as yyyyMMdd, a dash, and the running number padded to
// three digits with zeros, so 1 ends in -001.
QString todaysReceipt(int number)
{
    return QStringLiteral("SK%1-%2")
        .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
        .arg(number, 3, 10, QLatin1Char('0'));
}

// A small table's rows, cells joined by "|".
QStringList tableRows(const QWidget* window, const QString& name)
{
    // Cells never filled have no item and are read as empty text.
    const auto* table = childOf<QTableWidget>(window, name);
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
        rows << cells.join(u'|');
    }
    return rows;
}

// The residents' list: name|staff number|state|owed.
QStringList listedResidents(const PaymentWindow* window)
{
    // Only columns 0, 1, 4 and 5 are compared; the others are left out.
    const QAbstractItemModel* model = childOf<QTableView>(window, "residentsGrid")->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << QStringList{model->index(row, 0).data().toString(), model->index(row, 1).data().toString(),
                            model->index(row, 4).data().toString(), model->index(row, 5).data().toString()}
                    .join(u'|');
    return rows;
}

QString text(const QWidget* window, const char* label)
{
    return childOf<QLabel>(window, label)->text();
}

// Every month is posted on the day the test runs, so the months grid shows today in its posting
// column.
const QString kPosted = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

} // namespace

class PaymentWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase() { initProgramResources(); }
    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        m_module = std::make_unique<ConnectedModule>(fill, TestEngines::current());
        WorkingOperator::setCode(QStringLiteral("clerk1"));
        post(m_module->dm->connection, {october(), november(), december()});
        // The operator name and office name set here come back on the printed receipt as its
        // operator and heading.
        Shared().operatorName = QStringLiteral("李会计");
        Shared().officeName = QStringLiteral("棠园宿舍管理处");
        Shared().operatorIsAdministrator = false;
    }
    void cleanup()
    {
        m_module.reset();
        WorkingOperator::setCode({});
    }

    void aClerkFindsPaysAndPrintsTheReceipt();
    void anOverpaymentIsKeptAsCredit();
    void aRefusalKeepsWhatWasTyped_data();
    void aRefusalKeepsWhatWasTyped();

private:
    // The window is shown first and then pointed at the resident. Callers wait for residentsRead
    // separately.
    std::unique_ptr<PaymentWindow> openOn(qint64 resident)
    {
        auto window = std::make_unique<PaymentWindow>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("收款 was not shown");
        window->openOn(resident);
        return window;
    }
    // First column of the first row, as a whole number; used for counts of payment rows.
    qint64 count(const QString& sql) const { return m_module->dm->connection.firstValue(sql).toLongLong(); }

    std::unique_ptr<ConnectedModule> m_module;
};

void PaymentWindowTest::aClerkFindsPaysAndPrintsTheReceipt()
{
    // Takes the print jobs the window would send to preview, so the receipt can be checked without
    // printing.
    ScriptedPreview preview;
    QStringList monthsAfter;
    bool stepsRan = false;
    onModal<PaymentWindow>([&](PaymentWindow* window) {
        stepsRan = true;
        const std::unique_ptr<PaymentWindow, void (*)(PaymentWindow*)> closer(window,
                                                                              [](PaymentWindow* w) { w->close(); });
        // Waits until the residents' list has been read before checking it.
        QTRY_VERIFY(window->residentsRead());
        // Who owes first, as the list of arrears orders them, then the others.
        QCOMPARE(listedResidents(window), (QStringList{"现金丁|G09|在住|600.00", "现金甲|G10|在住|961.50",
                                                       "已退丙|G12|已退房|641.00", "代扣乙|G11|在住|"}));
        // On opening, the find box has focus and nothing is shown yet, so paying is disabled.
        QVERIFY(childOf<QLineEdit>(window, "findEdit")->hasFocus());
        QVERIFY(!childOf<QWidget>(window, "payButton")->isEnabled());

        // Found by bed: the one match is the resident shown.
        typeText(childOf<QLineEdit>(window, "findEdit"), "a101");
        // Lower-case a101 still finds bed A101, and the single match becomes the shown resident.
        QCOMPARE(listedResidents(window), QStringList{"现金甲|G10|在住|961.50"});
        QCOMPARE(window->shownResident(), std::optional<qint64>(Cash));
        // The label combines name, staff number, bed, unit / department and state.
        QCOMPARE(text(window, "residentLabel"), QStringLiteral("现金甲（工号 G10，铺位 A101，一车间 / 织造部，在住）"));
        // Each month shows its name, the day posted, 320.50 due, nothing paid and 320.50 still
        // owed.
        QCOMPARE(tableRows(window, "monthsGrid"), (QStringList{"2025年10月|" + kPosted + "|320.50|0.00|320.50",
                                                               "2025年11月|" + kPosted + "|320.50|0.00|320.50",
                                                               "2025年12月|" + kPosted + "|320.50|0.00|320.50"}));
        // The payment date starts at today.
        QCOMPARE(childOf<QDateEdit>(window, "dateEdit")->date(), QDate::currentDate());

        typeAndLeave(window, "amountEdit", "400");
        typeAndLeave(window, "memoEdit", QStringLiteral("十月、十一月"));
        QVERIFY(clickButton(window, "payButton"));
        // Waits for the receipt to reach the preview before reading the window's state after the
        // payment.
        QTRY_VERIFY(!preview.jobs().isEmpty());
        // The oldest month settled first, the next in part.
        monthsAfter = tableRows(window, "monthsGrid");
        // Due 961.50 and received 400.00, so 961.50 − 400.00 = 561.50 is still owed and there is
        // no credit.
        QCOMPARE(text(window, "summaryLabel"),
                 QStringLiteral("应收 961.50 元，已收 400.00 元，欠费 561.50 元，余额 0.00 元"));
        // One payment row: date, receipt number 001, amount, operator code and memo.
        QCOMPARE(tableRows(window, "paymentsGrid"), QStringList{QDate::currentDate().toString("yyyy-MM-dd") + "|" +
                                                                todaysReceipt(1) + "|400.00|clerk1|十月、十一月"});
        // The amount box is emptied once a payment goes through.
        QVERIFY(childOf<QLineEdit>(window, "amountEdit")->text().isEmpty());
        QVERIFY(text(window, "resultLabel")
                    .startsWith(QStringLiteral("收据号 %1：现金甲 ¥400.00。").arg(todaysReceipt(1))));
        // The list reads what is owed now.
        QTRY_COMPARE(listedResidents(window), QStringList{"现金甲|G10|在住|561.50"});
    });
    FunctionDispatcher dispatcher;
    registerProgramWindows(dispatcher);
    QVERIFY(dispatcher.canRun("paymentAction"));
    dispatcher.dispatch("paymentAction");
    QVERIFY(stepsRan);
    // After dispatch the current function code is the payment one.
    QCOMPARE(Shared().currentFunctionCode, FunctionCode::Payment);
    // The 400.00 goes to the oldest month first. October's 320.50 is settled; the remaining 79.50
    // goes to November, leaving 320.50 − 79.50 = 241.00; December is untouched.
    QCOMPARE(monthsAfter, (QStringList{"2025年10月|" + kPosted + "|320.50|320.50|0.00",
                                       "2025年11月|" + kPosted + "|320.50|79.50|241.00",
                                       "2025年12月|" + kPosted + "|320.50|0.00|320.50"}));

    // Asked once, then told what it settled and offered the receipt.
    QCOMPARE(
        m_module->messages.texts(),
        (QStringList{"收取 现金甲 现金 ¥400.00？",
                     "已收款，收据号 " + todaysReceipt(1) +
                         "。\n2025年10月 320.50 元（结清）\n2025年11月 79.50 元（尚欠 241.00 元）\n\n打印收据吗？"}));
    // The stored payment carries the resident, the amount, the receipt number, the operator code
    // set in init, and the memo.
    const QVariantList row =
        m_module->dm->connection.firstRow("SELECT clientid, amount, receipt, operatorcode, memo FROM payments");
    QCOMPARE(row[0].toLongLong(), qint64(Cash));
    QCOMPARE(row[1].toDouble(), 400.0);
    QCOMPARE(row[2].toString(), todaysReceipt(1));
    QCOMPARE(row[3].toString(), QStringLiteral("clerk1"));
    QCOMPARE(row[4].toString(), QStringLiteral("十月、十一月"));
    // Exactly one payment row was written.
    QCOMPARE(count("SELECT count(*) FROM payments"), 1);

    QCOMPARE(preview.jobs().size(), 1);
    // The first paper of the single job is the receipt.
    const Papers::Paper& paper = preview.jobs().first().papers.first();
    QCOMPARE(paper.title, QStringLiteral("收据"));
    QCOMPARE(paper.heading, QStringLiteral("棠园宿舍管理处"));
    QCOMPARE(paper.number, todaysReceipt(1));
    QVERIFY(paper.total);
    QCOMPARE(paper.total->figures, QStringLiteral("¥400.00"));
    // The capital form writes the total in Chinese financial numerals.
    QCOMPARE(paper.total->capital, QStringLiteral("人民币肆佰元整"));
    QStringList amounts;
    for (const Papers::AmountLine& line : paper.amounts)
        amounts << line.item + "|" + line.working + "|" + line.amount;
    // One line per month touched, saying whether it was settled or what that month still owes.
    QCOMPARE(amounts, (QStringList{"2025年10月|结清|320.50", "2025年11月|付一部分，本月尚欠 241.00|79.50"}));
    // The footnote restates what is owed and the credit after this payment.
    QCOMPARE(paper.footnote, QStringLiteral("本次收款后欠费 561.50 元，余额 0.00 元。"));
    QCOMPARE(paper.operatorName, QStringLiteral("李会计"));
    QCOMPARE(paper.particulars.first().value, QStringLiteral("现金甲"));
    // The paper paints.
    const QString pdf = m_module->folder.file("receipt.pdf");
    QString error;
    QVERIFY2(Papers::writePdf(pdf, preview.jobs().first().papers, &error), qPrintable(error));
    QVERIFY(QFileInfo(pdf).size() > 1000);
}

// 现金丁 owes three months of 200.00, 600.00 in all. Paying 650.00 settles all three and leaves
// 50.00.
void PaymentWindowTest::anOverpaymentIsKeptAsCredit()
{
    ScriptedPreview preview;
    // openOn shows the resident at once, before the list has been read.
    auto window = openOn(Small);
    QCOMPARE(window->shownResident(), std::optional<qint64>(Small));
    QTRY_VERIFY(window->residentsRead());
    typeAndLeave(window.get(), "amountEdit", "650.00");
    // Yes to the question about collecting the money.
    m_module->messages.answerNext(MsgAnswer::Yes);
    m_module->messages.answerNext(MsgAnswer::No); // no receipt
    QVERIFY(clickButton(window.get(), "payButton"));
    QTRY_COMPARE(m_module->messages.shown().size(), 2);
    // The report lists each settled month and then the 50.00 left over as credit.
    QCOMPARE(m_module->messages.lastText(),
             "已收款，收据号 " + todaysReceipt(1) +
                 "。\n2025年10月 200.00 元（结清）\n2025年11月 200.00 元（结清）\n2025年12月 200.00 元（结清）\n"
                 "余额 50.00 元\n\n打印收据吗？");
    // Answering No to the receipt leaves no print job.
    QVERIFY(preview.jobs().isEmpty());
    // Received 650.00 against 600.00 due: nothing is owed, and 650.00 − 600.00 = 50.00 is credit.
    QCOMPARE(text(window.get(), "summaryLabel"),
             QStringLiteral("应收 600.00 元，已收 650.00 元，欠费 0.00 元，余额 50.00 元"));
    // With nothing owed, the resident's owed cell is empty, as it is for the resident whose wages
    // are deducted.
    QTRY_VERIFY(listedResidents(window.get()).contains("现金丁|G09|在住|"));

    // The receipt later, with the credit it left.
    QVERIFY(clickButton(window.get(), "printButton"));
    // Printing later produces exactly one job.
    QCOMPARE(preview.jobs().size(), 1);
    const Papers::Paper& paper = preview.jobs().first().papers.first();
    // The credit is printed as its own last line, 预收, with its 50.00.
    QCOMPARE(paper.amounts.last().item, QStringLiteral("预收"));
    QCOMPARE(paper.amounts.last().amount, QStringLiteral("50.00"));
    // The capital total covers all 650.00 received, credit included.
    QCOMPARE(paper.total->capital, QStringLiteral("人民币陆佰伍拾元整"));
    QCOMPARE(paper.footnote, QStringLiteral("本次收款后欠费 0.00 元，余额 50.00 元。"));
}

// Each row gives what is typed, how many days after today the date is set, the memo, whether a
// question comes before the refusal, and the refusal's text.
void PaymentWindowTest::aRefusalKeepsWhatWasTyped_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("daysAhead");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("message");
    // Tomorrow's date appears in ISO form in the refusal for a future date.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    // The first three rows are refused before any question is asked, so only one message shows.
    QTest::newRow("no amount") << "" << 0 << "" << false << "请输入收款金额！";
    QTest::newRow("no number") << "三百" << 0 << "" << false << "收款金额“三百”不是有效的金额！";
    QTest::newRow("zero") << "0.00" << 0 << "" << false << "收款金额不能为 0。";
    // In the remaining rows a question comes first, so two messages show and the refusal is the
    // last.
    QTest::newRow("a day after today")
        << "300" << 1 << "预付" << true
        << QStringLiteral("收款日期 %1 晚于今天，不能记下。").arg(tomorrow.toString(Qt::ISODate));
    QTest::newRow("taken back without a reason")
        << "-50" << 0 << "" << true << "负数的金额用来冲减记错的收款，请在备注里写明原因。";
    // The resident who left has no payment yet, so 0.00 has been paid and 50.00 cannot be taken
    // back.
    QTest::newRow("taken back beyond what was paid")
        << "-50" << 0 << "记错了" << true << "这位住户的收款合计只有 0.00 元，不能冲减 50.00 元。";
}

void PaymentWindowTest::aRefusalKeepsWhatWasTyped()
{
    QFETCH(QString, amount);
    QFETCH(int, daysAhead);
    QFETCH(QString, memo);
    QFETCH(bool, asked);
    QFETCH(QString, message);
    // 已退丙 owes 641.00 and has never paid.
    auto window = openOn(Left);
    QTRY_VERIFY(window->residentsRead());
    const QDate date = QDate::currentDate().addDays(daysAhead);
    typeAndLeave(window.get(), "amountEdit", amount);
    // The date is set on the widget directly, not typed.
    childOf<QDateEdit>(window.get(), "dateEdit")->setDate(date);
    typeAndLeave(window.get(), "memoEdit", memo);
    QVERIFY(clickButton(window.get(), "payButton"));
    // Waits until the last message is the expected refusal.
    QTRY_COMPARE(m_module->messages.lastText(), message);
    QCOMPARE(m_module->messages.shown().size(), asked ? 2 : 1);
    // Amount, date and memo keep what was typed, so the clerk can correct it.
    QCOMPARE(childOf<QLineEdit>(window.get(), "amountEdit")->text(), amount);
    QCOMPARE(childOf<QDateEdit>(window.get(), "dateEdit")->date(), date);
    QCOMPARE(childOf<QLineEdit>(window.get(), "memoEdit")->text(), memo);
    // No refusal writes a payment row.
    QCOMPARE(count("SELECT count(*) FROM payments"), 0);
    QCOMPARE(window->shownResident(), std::optional<qint64>(Left));
    QVERIFY(childOf<QWidget>(window.get(), "payButton")->isEnabled());
    // Pay stays enabled for another try; print stays disabled because nothing was paid.
    QVERIFY(!childOf<QWidget>(window.get(), "printButton")->isEnabled());
}

QTEST_MAIN(PaymentWindowTest)
#include "tst_paymentwindow.moc"
