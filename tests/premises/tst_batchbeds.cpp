// Batch creation of beds: the forms a list of bed numbers takes, the creation routine with its
// skipped numbers and failures, and the dialog on its real widgets, opened from the register.

#include "common/ConnectedModule.h"
#include "common/ModalDriver.h"
#include "common/WindowSteps.h"
#include "controls/DataGrid.h"
#include "premises/BatchBeds.h"
#include "premises/BatchBedsDialog.h"
#include "premises/BedRegisterWindow.h"
#include "support/LongWork.h"
#include "support/SharedValues.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// Chinese text arrives as the committed text of an input method.
void commitText(QWidget* widget, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    // Sent straight to the widget rather than typed key by key.
    QApplication::sendEvent(widget, &commit);
}

} // namespace

class BatchBedsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parse_data();
    void parse();
    void existingAndRepeatedNumbersAreSkipped();
    void aFailingBed_data();
    void aFailingBed();
    void aStoppedBatchCreatesNothing();

    void dialogFromTheRegisterCreatesBedsAndReports();
    void chargeThatIsNotANumberCreatesNothing_data();
    void chargeThatIsNotANumberCreatesNothing();
    void emptyOrBlankList_data();
    void emptyOrBlankList();
    void typedValuesStayForTheNextOpening();
    void enterMovesOnAlsoFromTheList();

private:
    // One dialog instance serves every case; init resets its boxes and cleanup hides it.
    BatchBedsDialog& dialog() const { return BatchBedsDialog::instance(); }
    template <class T = QWidget> T* field(const QString& name) const { return childOf<T>(&dialog(), name); }
    // One string per bed, in identifier order. Flag 4 marks beds, so the department row with flag
    // 3 never appears.
    QStringList beds(const QString& columns = QStringLiteral("code")) const
    {
        return m_folder->rows(QStringLiteral("select %1 from baseinfo where flag=4 order by id").arg(columns));
    }
    // Identifiers that maxvalue has recorded for baseinfo. A created bed adds one row here; an
    // undone one leaves none.
    QStringList maxvalueIds() const
    {
        return m_folder->rows(QStringLiteral("select id from maxvalue where tablename='baseinfo' order by id"));
    }
    // Opens the dialog with the register's button and runs the step in it.
    void throughTheRegister(const std::function<void(BatchBedsDialog*)>& step);
    void showDialog();

    // m_folder, m_messages and m_dm point into this module and are valid only until cleanup resets
    // it.
    std::unique_ptr<ConnectedModule> m_module;
    TestFolder* m_folder = nullptr;
    ScriptedMessages* m_messages = nullptr;
    DataModule* m_dm = nullptr;
};

void BatchBedsTest::init()
{
    // fields.ini is written in GBK with CRLF line ends. Its captions give the custom charge
    // labels, with the second left blank.
    m_module = std::make_unique<ConnectedModule>([](TestFolder& folder) {
        folder.writeGbk("fields.ini",
                        QStringLiteral("[Ffield]\r\nfield1=水费\r\nfield2=\r\nfield3=电费\r\nfield4=卫生费\r\n"));
    });
    m_folder = &m_module->folder;
    m_messages = &m_module->messages;
    m_dm = m_module->dm.get();
    // Bed 101 (id 2, flag 4) already exists; 105 has flag 3 and is a department, not a bed.
    m_dm->connection.execute(
        QStringLiteral("INSERT INTO baseinfo(id, flag, code) VALUES (2, 4, '101'), (3, 3, '105')"));
    // Together with the row the module starts with, maxvalue then holds 1, 2 and 3, so new beds
    // start at 4.
    m_dm->connection.execute(
        QStringLiteral("INSERT INTO maxvalue(tablename, id) VALUES ('baseinfo', 2), ('baseinfo', 3)"));
    Shared().currentFunctionCode = FunctionCode::Beds;
    // The one dialog lives on between cases: every case starts from the dialog's first state.
    field<QPlainTextEdit>("bedNumbersMemo")->clear();
    // Every charge box goes back to "0", the dialog's first state.
    for (const char* box : {"depositEdit", "rentEdit", "charge1Edit", "charge2Edit", "charge3Edit", "charge4Edit"})
        field<QLineEdit>(box)->setText(QStringLiteral("0"));
    field<QLineEdit>("descriptionEdit")->clear();
}

void BatchBedsTest::cleanup()
{
    // The dialog is hidden before the module it writes through goes away.
    dialog().hide();
    m_module.reset();
}

void BatchBedsTest::throughTheRegister(const std::function<void(BatchBedsDialog*)>& step)
{
    // The register window lives only for this call; its button opens the dialog modally.
    BedRegisterWindow window;
    window.show();
    bool ran = false;
    onModal<BatchBedsDialog>([&](BatchBedsDialog* opened) {
        ran = true;
        step(opened);
        // A step that leaves the dialog open has it rejected, so the modal call returns and the
        // button click below can finish.
        if (opened->isVisible())
            opened->reject();
    });
    QVERIFY(clickButton(&window, "batchAddButton"));
    // Proves the dialog actually opened.
    QVERIFY(ran);
    // Closing the dialog shows every bed again.
    QCOMPARE(childOf<DataGrid>(&window, "bedsGrid")->model()->totalRows(), beds().size());
}

void BatchBedsTest::showDialog()
{
    // Shown without the register, for cases that check the dialog itself.
    dialog().show();
    dialog().activateWindow();
    // Waiting for activation lets focus and key clicks reach the dialog.
    QVERIFY(QTest::qWaitForWindowActive(&dialog()));
}

void BatchBedsTest::parse_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("numbers");
    // A trailing separator yields no empty number.
    QTest::newRow("trailing comma adds nothing") << "101,102,103," << QStringList{"101", "102", "103"};
    QTest::newRow("blanks around the numbers") << "  101 ,  102,103  " << QStringList{"101", "102", "103"};
    QTest::newRow("two commas in a row") << "101,,102" << QStringList{"101", "102"};
    QTest::newRow("one number without comma") << "101" << QStringList{"101"};
    // Blanks only give an empty list, which the dialog later turns into zero beds rather than a
    // refusal.
    QTest::newRow("blanks only") << " \t  " << QStringList{};
    QTest::newRow("one number a line") << "101\r\n102\n103\n" << QStringList{"101", "102", "103"};
    // Line breaks separate like commas and can be mixed with them.
    QTest::newRow("commas and line breaks") << "101,\r\n102,\r\n,103" << QStringList{"101", "102", "103"};
    // The full-width comma separates too.
    QTest::newRow("full-width comma") << QStringLiteral("101，102， 103") << QStringList{"101", "102", "103"};
    // Only blanks at the ends are trimmed; one inside a number stays.
    QTest::newRow("blank inside a number kept") << "A 1, B2" << QStringList{"A 1", "B2"};
    // The leading \x01 and \x02 are dropped, while the trailing \x7f stays part of the number.
    QTest::newRow("control characters around") << QStringLiteral("\x01"
                                                                 "101\x7f,\x02"
                                                                 "102")
                                               << QStringList{"101\x7f", "102"};
    // Parsing keeps duplicates; createBeds reports them as repeated.
    QTest::newRow("repeats kept for the routine to skip") << "101,101" << QStringList{"101", "101"};
}

void BatchBedsTest::parse()
{
    QFETCH(QString, list);
    QFETCH(QStringList, numbers);
    QCOMPARE(parseBedNumbers(list), numbers);
}

void BatchBedsTest::existingAndRepeatedNumbersAreSkipped()
{
    BedCharges charges;
    // Deposit 150, rent 280.5, and 1 to 4 in the four custom charges.
    charges.deposit = 150;
    charges.rent = 280.5;
    charges.custom[0] = 1;
    charges.custom[1] = 2;
    charges.custom[2] = 3;
    charges.custom[3] = 4;
    // The apostrophe must reach the stored row unchanged.
    charges.description = QStringLiteral("朝南'双人间");
    // "105" is a department, not a bed: it does not count as taken.
    const BatchOutcome outcome = createBeds(m_dm->connection, {"100", "101", "100", "a1", "A1", "105"}, charges);
    // Each number is created under its first spelling. A second 100, and A1 after a1, count as
    // repeats, so repeats are found without regard to case.
    QCOMPARE(outcome.created, (QStringList{"100", "a1", "105"}));
    // 101 is already a bed and is reported as existing rather than repeated.
    QCOMPARE(outcome.existing, QStringList{"101"});
    QCOMPARE(outcome.repeated, (QStringList{"100", "A1"}));
    QVERIFY(outcome.failed.isEmpty());

    // Identifiers continue where maxvalue stands, one row each, as allocateId hands them out.
    QCOMPARE(beds("id, code, expand12, expand13, field1, field2, field3, field4, expand30, expand10"),
             (QStringList{"2|101||||||||False", "4|100|150|280.5|1|2|3|4|朝南'双人间|False",
                          "5|a1|150|280.5|1|2|3|4|朝南'双人间|False", "6|105|150|280.5|1|2|3|4|朝南'双人间|False"}));
    // One maxvalue row is added per new bed.
    QCOMPARE(maxvalueIds(), (QStringList{"1", "2", "3", "4", "5", "6"}));
    // The next identifier is 7, so no identifier was skipped.
    QCOMPARE(m_dm->allocateId("baseinfo"), 7);

    // The summary counts the created beds, then lists existing numbers, then repeats joined with
    // 、.
    QCOMPARE(batchSummary(outcome), QStringLiteral("铺位批量增加完毕！\n共增加铺位 3 个。\n已经存在，未再增加：101\n"
                                                   "在列表中重复，已略过：100、A1"));
}

void BatchBedsTest::aFailingBed_data()
{
    QTest::addColumn<QString>("raise");
    QTest::addColumn<QStringList>("created");
    QTest::addColumn<QStringList>("failed");
    QTest::addColumn<QStringList>("ids");
    // The database refuses one statement: only that bed is missing, its identifier is not spent.
    QTest::newRow("one bed refused") << "ABORT" << QStringList{"201", "203"} << QStringList{"202"}
                                     << QStringList{"1", "2", "3", "4", "5"};
    // The database gives up the whole transaction: nothing of the run is kept, all of it is told.
    QTest::newRow("transaction lost") << "ROLLBACK" << QStringList{} << QStringList{"201", "202", "203"}
                                      << QStringList{"1", "2", "3"};
}

void BatchBedsTest::aFailingBed()
{
    QFETCH(QString, raise);
    QFETCH(QStringList, created);
    QFETCH(QStringList, failed);
    QFETCH(QStringList, ids);
    // The trigger fires only for code 202 and raises the given action with the text 磁盘已满, which
    // each failure's reason must carry.
    m_dm->connection.execute(QStringLiteral("CREATE TRIGGER refuse_202 BEFORE INSERT ON baseinfo WHEN NEW.code = '202'"
                                            " BEGIN SELECT RAISE(%1, '磁盘已满'); END")
                                 .arg(raise));
    const BatchOutcome outcome = createBeds(m_dm->connection, {"201", "202", "203"}, BedCharges());
    QCOMPARE(outcome.created, created);
    QStringList failedNumbers;
    for (const BatchOutcome::Failure& failure : outcome.failed) {
        failedNumbers << failure.number;
        QVERIFY2(failure.reason.contains(QStringLiteral("磁盘已满")), qPrintable(failure.reason));
    }
    QCOMPARE(failedNumbers, failed);
    // The beds are 101 plus exactly the created ones.
    QCOMPARE(beds(), QStringList{"101"} + created);
    QCOMPARE(maxvalueIds(), ids);
    // The summary words a failure with the bed number and the database's own text.
    QVERIFY(batchSummary(outcome).contains(QStringLiteral("未能增加 202：数据不符合数据库的要求（磁盘已满）")));
    // Nothing is left open on the connection.
    m_dm->connection.begin();
    m_dm->connection.rollback();
}

void BatchBedsTest::aStoppedBatchCreatesNothing()
{
    // 取消 while the beds are written: the batch is undone and its identifiers go back.
    QStringList numbers;
    // 450 numbers, 1001 to 1450.
    for (int i = 1; i <= 450; ++i)
        numbers << QString::number(1000 + i);
    WorkControl* running = nullptr;
    // The callback calls stop whenever progress is reported. running is set after construction
    // because the callback needs the control it belongs to.
    WorkControl control([&](int) { running->stop(); });
    running = &control;
    const BatchOutcome outcome = createBeds(m_dm->connection, numbers, BedCharges(), &control);
    QVERIFY(outcome.cancelled);
    QVERIFY(outcome.created.isEmpty());
    QCOMPARE(batchSummary(outcome), QStringLiteral("批量增加已取消，没有增加铺位。"));
    QCOMPARE(beds(), QStringList{"101"});
    // The stopped batch leaves maxvalue at 1, 2, 3: its identifiers are given back.
    QCOMPARE(maxvalueIds(), (QStringList{"1", "2", "3"}));
}

void BatchBedsTest::dialogFromTheRegisterCreatesBedsAndReports()
{
    QString title;
    QStringList labels;
    throughTheRegister([&](BatchBedsDialog* opened) {
        title = opened->windowTitle();
        for (const char* name : {"charge1Label", "charge2Label", "charge3Label", "charge4Label"})
            labels << childOf<QLabel>(opened, name)->text();
        auto* list = childOf<QPlainTextEdit>(opened, "bedNumbersMemo");
        // Typed with blanks, a doubled comma and a trailing comma.
        QTest::keyClicks(list, " 101, 102 ,,103,");
        list->insertPlainText(QStringLiteral("\n102")); // pasted
        const std::pair<const char*, const char*> typed[] = {
            {"depositEdit", "100"}, {"rentEdit", "280.5"}, {"charge1Edit", "10"}, {"charge4Edit", ""}};
        // selectAll and then typing replaces the "0" that init left. For an empty text, Delete
        // removes the selection and leaves the box empty.
        for (auto [box, text] : typed) {
            auto* edit = childOf<QLineEdit>(opened, box);
            edit->selectAll();
            QTest::keyClicks(edit, text);
            if (QString(text).isEmpty())
                QTest::keyClick(edit, Qt::Key_Delete);
        }
        // The Chinese description arrives as committed input-method text.
        commitText(childOf<QLineEdit>(opened, "descriptionEdit"), QStringLiteral("新楼"));
        QVERIFY(clickButton(opened, "okButton"));
        // OK closes the dialog after creating the beds.
        QVERIFY(!opened->isVisible());
    });
    QCOMPARE(title, QStringLiteral("批量增加铺位信息"));
    // Captions come from fields.ini; the blank second one falls back to 自定义费2.
    QCOMPARE(labels, (QStringList{"水费：", "自定义费2：", "电费：", "卫生费："})); // the second is blank
    // 101 already exists and the pasted 102 repeats the typed one, so only 102 and 103 are
    // created.
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("铺位批量增加完毕！\n共增加铺位 2 个。\n"
                                                             "已经存在，未再增加：101\n在列表中重复，已略过：102")});
    QCOMPARE(m_messages->shown().first().title, QStringLiteral("提示信息"));
    // An empty box counts as 0.
    QCOMPARE(beds("code, expand12, expand13, field1, field2, field3, field4, expand30"),
             (QStringList{"101|||||||", "102|100|280.5|10|0|0|0|新楼", "103|100|280.5|10|0|0|0|新楼"}));
}

void BatchBedsTest::chargeThatIsNotANumberCreatesNothing_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    // Each row puts a non-number in one box while the other boxes stay 0.
    QTest::newRow("deposit with a letter") << "depositEdit"
                                           << "12a";
    QTest::newRow("rent with a thousands comma") << "rentEdit"
                                                 << "1,200";
    QTest::newRow("third custom charge a word") << "charge3Edit"
                                                << "免费";
    QTest::newRow("last custom charge a quote") << "charge4Edit"
                                                << "0)--";
}

void BatchBedsTest::chargeThatIsNotANumberCreatesNothing()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    showDialog();
    field<QPlainTextEdit>("bedNumbersMemo")->setPlainText("301,302");
    field<QLineEdit>(box)->setText(text);
    QVERIFY(clickButton(field<QPushButton>("okButton")));
    // One message names the problem, and no summary follows.
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("输入不正确，请输入数值型！")});
    QVERIFY(dialog().isVisible());
    // The dialog stays open with focus on the offending box.
    QCOMPARE(dialog().focusWidget(), field(box));
    QCOMPARE(beds(), QStringList{"101"});
    // Nothing is created and no identifier is spent.
    QCOMPARE(maxvalueIds(), (QStringList{"1", "2", "3"}));
}

void BatchBedsTest::emptyOrBlankList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closes");
    // An empty list is refused and keeps the dialog open. A list of separators only parses to
    // nothing, runs, and closes with zero beds.
    QTest::newRow("empty list") << QString() << QStringLiteral("铺位编号不能为空！") << false;
    QTest::newRow("blanks and commas only")
        << QStringLiteral("  ,\n , ") << QStringLiteral("铺位批量增加完毕！\n共增加铺位 0 个。") << true;
}

void BatchBedsTest::emptyOrBlankList()
{
    QFETCH(QString, list);
    QFETCH(QString, message);
    QFETCH(bool, closes);
    showDialog();
    field<QPlainTextEdit>("bedNumbersMemo")->setPlainText(list);
    QVERIFY(clickButton(field<QPushButton>("okButton")));
    QCOMPARE(m_messages->texts(), QStringList{message});
    // The dialog stays open exactly when the row says it does not close.
    QCOMPARE(dialog().isVisible(), !closes);
    QCOMPARE(beds(), QStringList{"101"});
}

void BatchBedsTest::typedValuesStayForTheNextOpening()
{
    // Kept to prove that the second opening reuses the same dialog.
    BatchBedsDialog* first = nullptr;
    throughTheRegister([&](BatchBedsDialog* opened) {
        first = opened;
        QTest::keyClicks(childOf<QPlainTextEdit>(opened, "bedNumbersMemo"), "401,402");
        auto* deposit = childOf<QLineEdit>(opened, "depositEdit");
        deposit->selectAll();
        QTest::keyClicks(deposit, "50");
        QTest::keyClick(deposit, Qt::Key_Escape); // closes without creating
    });
    // Escape created nothing.
    QCOMPARE(beds(), QStringList{"101"});

    // A caption changed between openings shows on the next one, while typed values stay as they
    // were left.
    Shared().chargeCaption2 = QStringLiteral("网费");
    QString list;
    QString deposit;
    QString label;
    throughTheRegister([&](BatchBedsDialog* opened) {
        // The same instance as the first opening.
        QCOMPARE(opened, first);
        list = childOf<QPlainTextEdit>(opened, "bedNumbersMemo")->toPlainText();
        deposit = childOf<QLineEdit>(opened, "depositEdit")->text();
        label = childOf<QLabel>(opened, "charge2Label")->text();
    });
    QCOMPARE(list, QStringLiteral("401,402"));
    QCOMPARE(deposit, QStringLiteral("50"));
    QCOMPARE(label, QStringLiteral("网费："));
}

void BatchBedsTest::enterMovesOnAlsoFromTheList()
{
    showDialog();
    auto* memo = field<QPlainTextEdit>("bedNumbersMemo");
    // The list has focus when the dialog shows.
    QCOMPARE(QApplication::focusWidget(), memo);
    QTest::keyClicks(memo, "101,");
    QStringList visited;
    // Eight presses of Return, each sent to whatever has focus, recording where focus lands.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, (QStringList{"depositEdit", "rentEdit", "charge1Edit", "charge2Edit", "charge3Edit",
                                   "charge4Edit", "descriptionEdit", "okButton"}));
    // Return in the list moved focus on instead of adding a line, so its text is unchanged.
    QCOMPARE(memo->toPlainText(), QStringLiteral("101,"));
    // Focus reaching OK does not press it, so no bed is created.
    QCOMPARE(beds(), QStringList{"101"});
}

QTEST_MAIN(BatchBedsTest)
#include "tst_batchbeds.moc"
