// 调宿 through its window on either engine: the beds offered (free first, the occupied marked,
// not the resident's own), the new bed's rent and charges filled in, the move confirmed and read
// back from the database with its 调宿单, an occupied bed asked about, and a refusal said with
// the window kept open and nothing written.
#include "app/StartUp.h"
#include "common/ConnectedModule.h"
#include "common/ScriptedPreview.h"
#include "common/TestEngines.h"
#include "common/WindowSteps.h"
#include "papers/PaperPreview.h"
#include "residents/MoveDialog.h"
#include "residents/MoveHistoryDialog.h"
#include "support/SharedValues.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// Every slot runs once for each engine row from TestEngines::addRows. The module and its database
// are rebuilt in init and dropped in cleanup, so a move written by one test is gone before the
// next test starts.
class MoveDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase() { initProgramResources(); }
    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        m_module = std::make_unique<ConnectedModule>(
            [](TestFolder& folder) {
                // The charge names in fields.ini are what the printed 调宿单 uses for its items:
                // field1 is 水费, which is why the paper's second amount row is expected to be named
                // 水费.
                folder.writeGbk("fields.ini", QStringLiteral("[Ffield]\r\nfield1=水费\r\nfield2=电费\r\n"));
                folder.writeGbk("login_sd.ini", QStringLiteral("[login1]\r\nip=\r\njsr=25\r\n"));
                // There are four beds with flag 4. A101 and B202 carry expand10 true and are held
                // by residents 5 and 6; C303 and B201 carry false. expand13 and field1 are the
                // terms the dialog copies into rentEdit and chargeEdit1, so picking C303 gives 500
                // and 30. The bed list expects B201 before C303, the reverse of their ids.
                for (const char* bed : {"(1, 4, 'A101', true, 300, 20)", "(2, 4, 'B202', true, 450, 25)",
                                        "(3, 4, 'C303', false, 500, 30)", "(4, 4, 'B201', false, 400, 10)"})
                    folder.exec(
                        QStringLiteral("insert into baseinfo(id, flag, code, expand10, expand13, field1) values ") +
                        QLatin1String(bed));
                // 张三 is the resident every test moves. His rzrq of 2025-10-03 is the date the
                // refusal test's 2025-10-01 falls before, and his zj 300 and zdy1 20 become the
                // old values in the moves row.
                folder.exec(QStringLiteral("insert into client_into(id, istrue, fwcode, xm, yj, zj, zdy1, rzrq) values"
                                           " (5, true, 'A101', '张三', 200, 300, 20, #2025-10-03#)"));
                // 李四 holds B202, so B202 is offered with the 已有人住 mark. After the forced move in
                // anOccupiedBedIsAskedAbout, two current rows sit on it.
                folder.exec(QStringLiteral("insert into client_into(id, istrue, fwcode, xm, yj, zj, zdy1, rzrq) values"
                                           " (6, true, 'B202', '李四', 200, 450, 25, #2025-10-03#)"));
            },
            TestEngines::current());
    }
    void cleanup() { m_module.reset(); }

    void theFreeBedsComeFirstAndFillTheirTerms();
    void aConfirmedMoveIsWrittenAndPrinted();
    void anOccupiedBedIsAskedAbout();
    void aRefusalKeepsTheWindowAndWritesNothing();

private:
    // Builds the dialog for resident 5 with A101 as the current bed, which matches his database
    // row. The dialog is shown so that the isVisible checks after a refusal mean the window stayed
    // open.
    std::unique_ptr<MoveDialog> open()
    {
        auto dialog = std::make_unique<MoveDialog>(
            MoveDialog::Resident{5, QStringLiteral("张三"), QStringLiteral("A101"), QStringLiteral("G001"),
                                 QStringLiteral("一车间"), QStringLiteral("行政部")});
        dialog->show();
        return dialog;
    }
    // Matches by prefix, so "B202" finds the marked entry "B202（已有人住）". When no entry matches, the
    // failure message names the bed that was asked for.
    static void pick(MoveDialog& dialog, const QString& bed)
    {
        auto* combo = childOf<QComboBox>(&dialog, "bedCombo");
        const int index = combo->findText(bed, Qt::MatchStartsWith);
        QVERIFY2(index >= 0, qPrintable(bed));
        combo->setCurrentIndex(index);
    }
    // folder.rows gives one string per row with columns joined by '|'; joining the rows with '/'
    // makes the whole result one comparable string, such as "A101|False/B201|True".
    QString row(const QString& sql) const { return m_module->folder.rows(sql).join(u'/'); }

    std::unique_ptr<ConnectedModule> m_module;
};

// The expected list has the free B201 and C303 first, then the occupied B202 with its mark. A101
// is left out because it is the resident's own bed.
void MoveDialogTest::theFreeBedsComeFirstAndFillTheirTerms()
{
    auto dialog = open();
    auto* combo = childOf<QComboBox>(dialog.get(), "bedCombo");
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemText(i);
    QCOMPARE(offered, (QStringList{"B201", "C303", "B202（已有人住）"}));
    pick(*dialog, QStringLiteral("C303"));
    QCOMPARE(childOf<QLineEdit>(dialog.get(), "rentEdit")->text().toDouble(), 500.0);
    QCOMPARE(childOf<QLineEdit>(dialog.get(), "chargeEdit1")->text().toDouble(), 30.0);
}

void MoveDialogTest::aConfirmedMoveIsWrittenAndPrinted()
{
    ScriptedPreview preview;
    auto dialog = open();
    pick(*dialog, QStringLiteral("B201"));
    auto* rent = childOf<QLineEdit>(dialog.get(), "rentEdit");
    // The rent is cleared and typed key by key, so the stored zj of 380 is what a user typed over
    // B201's expand13 of 400.
    rent->clear();
    QTest::keyClicks(rent, QStringLiteral("380"));
    // The move date 2025-12-05 lies after the 2025-10-03 check-in, so the move is accepted, and
    // this date comes back as the first cell of the history row.
    childOf<QDateEdit>(dialog.get(), "dateEdit")->setDate(QDate(2025, 12, 5));
    // B201 is free, so the print question is the only one asked here. No answer is queued for an
    // occupied-bed question.
    m_module->messages.answerNext(MsgAnswer::Yes); // print the 调宿单
    childOf<QPushButton>(dialog.get(), "confirmButton")->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // zj takes the typed 380, zdy1 takes B201's field1 of 10, and the deposit yj stays at 200.
    QCOMPARE(row(QStringLiteral("select fwcode, zj, zdy1, yj from client_into where id = 5")),
             QStringLiteral("B201|380|10|200"));
    // The move frees the old bed and marks the new one in the same save.
    QCOMPARE(row(QStringLiteral("select code, expand10 from baseinfo where flag = 4 and code in ('A101', 'B201')"
                                " order by code")),
             QStringLiteral("A101|False/B201|True"));
    // The moves row keeps the old and new values side by side: rent 300 to 380, first charge 20 to
    // 10.
    QCOMPARE(row(QStringLiteral("select fromcode, tocode, oldzj, newzj, oldzdy1, newzdy1 from moves")),
             QStringLiteral("A101|B201|300|380|20|10"));
    QCOMPARE(preview.jobs().size(), 1);
    const Papers::Paper& paper = preview.jobs().first().papers.first();
    QCOMPARE(paper.title, QStringLiteral("调宿单"));
    // The first amount row pairs the old rent as working with the new rent as amount, both with
    // two decimals.
    QCOMPARE(paper.amounts.first().working, QStringLiteral("300.00"));
    QCOMPARE(paper.amounts.first().amount, QStringLiteral("380.00"));
    QCOMPARE(paper.amounts.value(1).item, QStringLiteral("水费"));

    // 调宿记录 lists it.
    MoveHistoryDialog history(5, QStringLiteral("张三"));
    // The history window reads the moves written above for resident 5. Its first five columns are
    // date, from-bed, to-bed, old rent and new rent.
    auto* table = childOf<QTableWidget>(&history, "movesTable");
    QCOMPARE(table->rowCount(), 1);
    QStringList cells;
    for (int column = 0; column < 5; ++column)
        cells << table->item(0, column)->text();
    QCOMPARE(cells, (QStringList{"2025-12-05", "A101", "B201", "300.00", "380.00"}));
}

// The first No answers the occupied-bed question. The dialog stays open and no moves row is
// written, which shows the question comes before any write.
void MoveDialogTest::anOccupiedBedIsAskedAbout()
{
    auto dialog = open();
    pick(*dialog, QStringLiteral("B202"));
    m_module->messages.answerNext(MsgAnswer::No);
    childOf<QPushButton>(dialog.get(), "confirmButton")->click();
    QVERIFY(m_module->messages.lastText().contains(QStringLiteral("已有人住")));
    QVERIFY(dialog->isVisible());
    QCOMPARE(row(QStringLiteral("select count(*) from moves")), QStringLiteral("0"));

    // The two answers are used in order: Yes to moving onto the occupied bed, then No to printing.
    m_module->messages.answerNext(MsgAnswer::Yes); // move in all the same
    m_module->messages.answerNext(MsgAnswer::No);  // no 调宿单
    childOf<QPushButton>(dialog.get(), "confirmButton")->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // Both 张三 and 李四 are now current on B202; the move does not take the other resident off the
    // bed.
    QCOMPARE(row(QStringLiteral("select count(*) from client_into where fwcode = 'B202' and istrue <> 0")),
             QStringLiteral("2"));
}

// Two refusals in a row on the same open dialog. The first comes from the move's own date check
// against rzrq; the second comes from the rent field before the database is asked. Neither writes
// a moves row or changes fwcode.
void MoveDialogTest::aRefusalKeepsTheWindowAndWritesNothing()
{
    auto dialog = open();
    pick(*dialog, QStringLiteral("C303"));
    // Before the check-in: refused by the move itself.
    childOf<QDateEdit>(dialog.get(), "dateEdit")->setDate(QDate(2025, 10, 1));
    childOf<QPushButton>(dialog.get(), "confirmButton")->click();
    QVERIFY2(m_module->messages.lastText().contains(QStringLiteral("早于入住日期")),
             qPrintable(m_module->messages.lastText()));
    // A rent that is no number: said before anything is asked of the database.
    childOf<QDateEdit>(dialog.get(), "dateEdit")->setDate(QDate(2025, 12, 1));
    childOf<QLineEdit>(dialog.get(), "rentEdit")->setText(QStringLiteral("五百"));
    childOf<QPushButton>(dialog.get(), "confirmButton")->click();
    QVERIFY(m_module->messages.lastText().contains(QStringLiteral("不是数字")));
    QVERIFY(dialog->isVisible());
    QCOMPARE(row(QStringLiteral("select count(*) from moves")), QStringLiteral("0"));
    QCOMPARE(row(QStringLiteral("select fwcode from client_into where id = 5")), QStringLiteral("A101"));
}

QTEST_MAIN(MoveDialogTest)
#include "tst_movedialog.moc"
