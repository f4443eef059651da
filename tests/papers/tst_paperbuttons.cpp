// Where the papers are reached: 打印登记表 in the resident register for the focused resident
// (off while editing and with an empty list), 打印结算单 in the check-out window for the
// check-out as it stands before 确认退房, and Qt's print preview with its 保存为 PDF.

#include "PdfText.h"
#include "app/StartUp.h"
#include "common/ConnectedModule.h"
#include "common/ModalDriver.h"
#include "common/ScriptedFileDialogs.h"
#include "common/ScriptedPreview.h"
#include "common/UserInput.h"
#include "common/WindowSteps.h"
#include "controls/DBDateEdit.h"
#include "controls/DBEdit.h"
#include "controls/DataGrid.h"
#include "papers/PaperPreview.h"
#include "papers/Papers.h"
#include "residents/CheckOutWindow.h"
#include "residents/ResidentRegisterWindow.h"
#include "support/SharedValues.h"

#include <QAction>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace Papers;

// Drives the real resident register and check-out windows against a freshly seeded module, and
// checks what each print button hands to the print preview. init seeds the module with charge
// captions, the settlement day, two departments and two current residents of bed A102, and sets
// the shared function code and operator name. Most tests read the jobs and parent windows recorded
// by a ScriptedPreview; previewSavesAPdf drops that preview and handles Qt's own dialog with
// onModal. cleanup releases the register, the preview and the module, in that order, so nothing
// outlives what it refers to.
class PaperButtonsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cardOfTheFocusedResident();
    void cardButtonOffWithAnEmptyListAndWhileEditing();
    void slipOfTheCheckOutBeingEntered();
    void slipOfARecordedCheckOutInOneCall();
    void previewSavesAPdf();

private:
    void openRegister();
    QPushButton* button(QWidget* window, const QString& name) const { return childOf<QPushButton>(window, name); }
    static QString itemAmount(const Paper& paper, const QString& item);

    // Owns the seeded database: dm holds the datasets the windows show, and folder runs the SQL
    // that seeds and checks the tables.
    std::unique_ptr<ConnectedModule> m_module;
    // The tests read its jobs() and parents(); previewSavesAPdf resets it to null.
    std::unique_ptr<ScriptedPreview> m_preview;
    // Set only by openRegister, so tests that never open the register leave it null.
    std::unique_ptr<ResidentRegisterWindow> m_register;
};

void PaperButtonsTest::initTestCase()
{
    // Runs once before the first test; init and cleanup run around each test.
    initProgramResources();
}

void PaperButtonsTest::init()
{
    // Each test gets its own folder and rows. Row 5 (张三, 行政部, rent 300, deposit 500, zdy1 12.5)
    // and row 6 (李四, 工程部, rent 280, deposit 100) are both current (istrue true) in bed A102.
    m_module = std::make_unique<ConnectedModule>([](TestFolder& folder) {
        folder.writeGbk("fields.ini",
                        QStringLiteral("[Ffield]\r\nfield1=水费\r\nfield2=电费\r\nfield3=网费\r\nfield4=卫生费\r\n"));
        // jsr=10 is the settlement day that the check-out slip counts rent days from.
        folder.writeGbk("login_sd.ini", QStringLiteral("[login1]\r\nip=\r\njsr=10\r\n"));
        folder.exec(QStringLiteral("insert into baseinfo(id, flag, code, expand10) values (3, 4, 'A102', true)"));
        folder.exec(QStringLiteral("insert into baseinfo(id, flag, code, name) values (10, 3, '10', '行政部')"));
        folder.exec(QStringLiteral("insert into baseinfo(id, flag, code, name) values (11, 3, '11', '工程部')"));
        folder.exec(QStringLiteral(
            "insert into client_into(id, istrue, fwcode, xm, cph, dw, bm_id, flxz, yj, yjqk, zj, zdy1, rzrq) values "
            "(5, true, 'A102', '张三', 'G001', '一车间', 10, '公', 500, '交', 300, 12.5, #2026-03-01 08:30:00#)"));
        folder.exec(QStringLiteral("insert into client_into(id, istrue, fwcode, xm, bm_id, yj, zj, rzrq) values "
                                   "(6, true, 'A102', '李四', 11, 100, 280, #2026-04-02 09:00:00#)"));
    });
    Shared().currentFunctionCode = FunctionCode::Residents;
    // Every paper prints this name as its operator; the card test compares it.
    Shared().operatorName = QStringLiteral("李管理");
    m_preview = std::make_unique<ScriptedPreview>();
}

void PaperButtonsTest::cleanup()
{
    // The register window goes before the module whose datasets it shows, and the module goes
    // last.
    m_register.reset();
    m_preview.reset();
    m_module.reset();
}

void PaperButtonsTest::openRegister()
{
    m_register = std::make_unique<ResidentRegisterWindow>();
    m_register->show();
    m_register->activateWindow();
    // The window must be active so that clicks and focus go to its widgets.
    QVERIFY(QTest::qWaitForWindowActive(m_register.get()));
}

QString PaperButtonsTest::itemAmount(const Paper& paper, const QString& item)
{
    // Gives "working|amount" when the line has a working and the amount alone when it does not, so
    // one compare checks both. The monthly rent line 每月 / 280.00 gives "每月|280.00". A missing item
    // gives "(missing)", and the compare then fails showing that text.
    for (const AmountLine& line : paper.amounts)
        if (line.item == item)
            return line.working.isEmpty() ? line.amount : line.working + u'|' + line.amount;
    return QStringLiteral("(missing)");
}

void PaperButtonsTest::cardOfTheFocusedResident()
{
    openRegister();
    // Row 1 is 李四, the second resident seeded; with no move the card would be 张三's, as
    // previewSavesAPdf shows.
    m_module->dm->residents.moveTo(1);
    QVERIFY(clickButton(m_register.get(), "printCardButton"));
    QCOMPARE(m_preview->jobs().size(), 1);
    // The preview opens over the register window, not as a free window.
    QCOMPARE(m_preview->parents().constFirst(), m_register.get());
    const PaperJob& job = m_preview->jobs().constFirst();
    QCOMPARE(job.papers.size(), 1);
    const Paper& card = job.papers.constFirst();
    QCOMPARE(card.title, QStringLiteral("入住登记表"));
    QCOMPARE(card.particulars.constFirst().value, QStringLiteral("李四"));
    // The suggested file name carries the resident's name.
    QVERIFY(job.fileName.contains(QStringLiteral("李四")));
    bool department = false;
    // The card shows the department by name, looked up from bm_id 11, not the id itself.
    for (const PaperField& field : card.particulars)
        department |= field.label == QStringLiteral("部门") && field.value == QStringLiteral("工程部");
    QVERIFY(department);
    QCOMPARE(itemAmount(card, QStringLiteral("标准月租")), QStringLiteral("每月|280.00"));
    QCOMPARE(card.operatorName, QStringLiteral("李管理"));
}

void PaperButtonsTest::cardButtonOffWithAnEmptyListAndWhileEditing()
{
    openRegister();
    QPushButton* print = button(m_register.get(), "printCardButton");
    QVERIFY(print->isEnabled());
    // The geometry is kept so the test can prove the button is disabled but not moved or hidden.
    const QRect place = print->geometry();

    // Starting a new entry puts the list into editing, which disables the print button.
    QVERIFY(clickButton(m_register.get(), "checkInButton")); // 入住
    QVERIFY(!print->isEnabled());
    // Off, not gone: the buttons of the row keep their places.
    QVERIFY(print->isVisible());
    QCOMPARE(print->geometry(), place);
    QVERIFY(clickButton(m_register.get(), "cancelButton")); // 取消
    QVERIFY(print->isEnabled());
    // Editing the focused row disables it in the same way; 取消 ends either kind of edit.
    QVERIFY(clickButton(m_register.get(), "editButton")); // 编辑
    QVERIFY(!print->isEnabled());
    QVERIFY(clickButton(m_register.get(), "cancelButton"));
    QVERIFY(print->isEnabled());

    // A name that matches nobody leaves the list empty after the search, which disables the button
    // too.
    childOf<QLineEdit>(m_register.get(), "quickFindNameEdit")->setText(QStringLiteral("没有这个人"));
    QVERIFY(clickButton(m_register.get(), "searchButton")); // 查询显示
    QVERIFY(!print->isEnabled());
    // A click on the disabled button does nothing, so no job is recorded.
    QVERIFY(!clickButton(print));
    QVERIFY(m_preview->jobs().isEmpty());
    // Showing all rows again brings back a focused resident and turns the button on.
    QVERIFY(clickButton(m_register.get(), "showAllButton")); // 全部数据
    QVERIFY(print->isEnabled());
}

void PaperButtonsTest::slipOfTheCheckOutBeingEntered()
{
    CheckOutWindow window;
    // Hands the window resident 5's values as strings, in the order the window expects them, with
    // rent 300 and deposit 500 among them.
    window.setHandOver({"5", "张三", "A102", "G001", "一车间", "公", "2026-03-01", "300", "12.5", "", "", "", "", "",
                        "行政部", "500"});
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The check-out on the 25th with the settlement day 10: 15 days of rent. A charge typed
    // before printing is on the slip.
    QLineEdit* date = childOf<DBDateEdit>(&window, "checkOutDateEdit")->lineEdit();
    date->setFocus();
    date->selectAll();
    // The date is typed into the selected text as a user would enter it; the Tab then leaves the
    // field so the date is taken.
    typeText(date, QStringLiteral("2026-12-25"));
    QTest::keyClick(date, Qt::Key_Tab);
    auto* water = childOf<DBEdit>(&window, "charge1Edit");
    water->setFocus();
    water->selectAll();
    // The typed 20 is not committed by leaving the field, yet the slip shows it, so printing reads
    // the charge as it stands in the edit.
    typeText(water, QStringLiteral("20"));

    QVERIFY(clickButton(&window, "printSlipButton"));
    QCOMPARE(m_preview->jobs().size(), 1);
    const Paper& slip = m_preview->jobs().constFirst().papers.constFirst();
    QCOMPARE(slip.title, QStringLiteral("退房结算单"));
    QCOMPARE(slip.particulars.constFirst().value, QStringLiteral("张三"));
    // With settlement day 10 and check-out on 12-25, rent runs from 12-10: 25 − 10 = 15 days, and
    // 300 × 15 / 30 = 150.00.
    QCOMPARE(itemAmount(slip, QStringLiteral("房租")), QStringLiteral("标准月租 300.00 × 15/30 天 = 150.00|150.00"));
    QCOMPARE(itemAmount(slip, QStringLiteral("水费")), QStringLiteral("20.00"));
    QVERIFY(slip.total);
    // The sum is negative, so the label reads 应退 and the figure is printed without a sign.
    QCOMPARE(slip.total->label, QStringLiteral("合计（应退）"));
    QCOMPARE(slip.total->figures, QStringLiteral("¥330.00")); // 150 + 20 - 500
    // Printing records nothing: the check-out still waits for 确认退房.
    QCOMPARE(m_module->dm->checkOuts.state(), DatasetState::Insert);
    QCOMPARE(m_module->folder.scalar("select count(*) from tf1").toInt(), 0);
    QCOMPARE(m_module->folder.scalar("select count(*) from client_into where istrue=true").toInt(), 2);
}

void PaperButtonsTest::slipOfARecordedCheckOutInOneCall()
{
    // What the check-out browse calls for its focused row. The monthly rent of the working is
    // the ended stay's (李四, 280), found by name, bed and check-in day.
    m_module->folder.exec(QStringLiteral(
        "insert into tf1(xm, fwcode, rzrq, tfrq, zj, fields1, yj, hj, jsdh) values ('李四', 'A102', #2026-04-02#, "
        "#2026-06-25 15:00:00#, 140, 0, -100, 40, '20260625-002')"));
    // Ends 李四's stay, so the lookup has to find a stay that is no longer current.
    m_module->folder.exec(QStringLiteral("update client_into set istrue=false where id=6"));
    Dataset& checkOuts = m_module->dm->checkOuts;
    // Opens the dataset with no rows, to test the call on an empty dataset.
    checkOuts.setSql(QStringLiteral("select * from tf1 where 1=0"));
    checkOuts.open();
    // A null parent is accepted; the call takes the dataset's current row itself.
    Papers::previewSettlementSlip(nullptr, checkOuts);
    QVERIFY(m_preview->jobs().isEmpty()); // no row, no paper

    checkOuts.close();
    checkOuts.setSql(QStringLiteral("select * from tf1"));
    checkOuts.open();
    Papers::previewSettlementSlip(nullptr, checkOuts);
    QCOMPARE(m_preview->jobs().size(), 1);
    const Paper& slip = m_preview->jobs().constFirst().papers.constFirst();
    QCOMPARE(slip.particulars.constFirst().value, QStringLiteral("李四"));
    // Out on 06-25 with settlement day 10: 15 days, and 280 × 15 / 30 = 140.00. This equals the
    // stored zj of 140, so the working is shown.
    QCOMPARE(itemAmount(slip, QStringLiteral("房租")), QStringLiteral("标准月租 280.00 × 15/30 天 = 140.00|140.00"));
    // The stored hj of 40 is positive, so the total is one to receive, 应收.
    QCOMPARE(slip.total->label + slip.total->figures, QStringLiteral("合计（应收）¥40.00"));
    // The number given when the check-out was recorded, on every reprint.
    QCOMPARE(slip.number, QStringLiteral("20260625-002"));
    // A second print of the same row gives the same number, so printing does not hand out new
    // numbers.
    Papers::previewSettlementSlip(nullptr, checkOuts);
    QCOMPARE(m_preview->jobs().size(), 2);
    QCOMPARE(m_preview->jobs().constLast().papers.constFirst().number, QStringLiteral("20260625-002"));

    // One recorded before numbers were given prints none.
    m_module->folder.exec(QStringLiteral("update tf1 set jsdh=null"));
    // Closing and reopening reads the row again, now with a null jsdh.
    checkOuts.close();
    checkOuts.open();
    Papers::previewSettlementSlip(nullptr, checkOuts);
    QCOMPARE(m_preview->jobs().size(), 3);
    // A null jsdh gives an empty number, not a made-up one.
    QCOMPARE(m_preview->jobs().constLast().papers.constFirst().number, QString());
}

void PaperButtonsTest::previewSavesAPdf()
{
    // With no scripted preview the button opens the real QPrintPreviewDialog.
    m_preview.reset(); // Qt's own print preview
    ScriptedFileDialogs dialogs;
    const QString path = m_module->folder.file("登记表.pdf");
    // The next file dialog is answered with this path instead of waiting for a user.
    dialogs.answerNext(path);
    openRegister();
    bool saved = false;
    // The handler runs once the preview dialog is shown modally. It triggers the dialog's
    // save-as-PDF action and then rejects the dialog so the click can return.
    onModal<QPrintPreviewDialog>([&saved](QPrintPreviewDialog* dialog) {
        auto* save = dialog->findChild<QAction*>(QStringLiteral("savePdfAction"));
        saved = save && triggerAction(save);
        dialog->reject();
    });
    // The click returns only after the modal preview has closed, so saved is already set when it
    // is checked.
    QVERIFY(clickButton(m_register.get(), "printCardButton"));
    QVERIFY(saved);
    QCOMPARE(dialogs.asked().size(), 1);
    // The name suggested for saving starts with the title, the resident and the check-in date,
    // 20260301 for 张三.
    QVERIFY(dialogs.asked().constFirst().start.startsWith(QStringLiteral("入住登记表_张三_20260301")));
    // The saved PDF is read back as text and must carry the card's title, name, department and
    // check-in date.
    const QString text = pdfText(path);
    QVERIFY2(text.contains(QStringLiteral("入住登记表")) && text.contains(QStringLiteral("张三")) &&
                 text.contains(QStringLiteral("行政部")) && text.contains(QStringLiteral("2026-03-01")),
             qPrintable(text));
}

QTEST_MAIN(PaperButtonsTest)
#include "tst_paperbuttons.moc"
