// The data-aware edits on a real window: they show the current record, are read-only while
// browsing, write what is typed when left or before a post, and report refused values.

#include "ControlsWindow.h"
#include "common/WindowSteps.h"
#include "controls/EnterMovesFocus.h"
#include "data/engine/DatabaseError.h"

#include "data/QueryRunner.h"
#include "data/engine/ValueConversion.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// Qt Test case for the data-aware edits: init and cleanup run around every test slot, so each test
// starts from a fresh fixture and a newly shown window, and each slot ending in _data supplies the
// rows that QFETCH reads in the slot of the same name.
class TestDataEdits : public QObject {
    Q_OBJECT

private slots:
    // The fixture is built first because the window is constructed on its dm member; waiting for
    // the window to become active lets the focus changes and key clicks of the tests reach it.
    void init();
    // Destroys in reverse order of creation, so the window, built on *m_fixture->dm, never
    // outlives the data it shows.
    void cleanup();

    void editsFollowTheCurrentRecord();
    void browsingNeverChangesTheRecord();
    void editsFindTheirFieldsAfterAReopenWithOtherColumns();
    void typedValueIsWrittenWhenLeftAndPosted_data();
    void typedValueIsWrittenWhenLeftAndPosted();
    void valueSetByTheWindowIsWrittenBeforePost();
    void pickedValuesAreWrittenAtOnce();
    void refusedValueIsReportedNeverThrown_data();
    void refusedValueIsReportedNeverThrown();
    void cancelShowsTheStoredValuesAgain();
    void leavingAnEditSignalsExit();
    void enterMovesFocus_data();
    void enterMovesFocus();
    void screenshot();

private:
    // Clicks on the box of a check box (its middle may lie beyond its caption).
    static void clickCheckBox(QCheckBox* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    // Focuses the control, replaces its text by typing (Return between lines) and leaves it by Tab.
    void typeInto(QWidget* control, const QString& text);
    // Looks a control up by object name under the window through childOf; the _data rows name
    // controls this way, such as "bedNumberEdit" or "remarksMemo".
    QWidget* control(const QString& name) const { return childOf<QWidget>(m_window.get(), name); }
    // Reads the value from the database, not from the dataset, so a test can tell a value held
    // only in the record from one already posted; id 20 is the bed the tests edit at row 0 after
    // the open, and id 21 the one at row 1.
    QString stored(const QString& field, int id = 20) const
    {
        return ValueConversion::toText(
            m_fixture->folder.scalar(QStringLiteral("select %1 from baseinfo where id=%2").arg(field).arg(id)));
    }

    // Declared before the window, so even without cleanup the window would be destroyed first.
    std::unique_ptr<ControlsFixture> m_fixture;
    std::unique_ptr<ControlsWindow> m_window;
};

void TestDataEdits::init()
{
    m_fixture = std::make_unique<ControlsFixture>();
    m_window = std::make_unique<ControlsWindow>(*m_fixture->dm);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestDataEdits::cleanup()
{
    m_window.reset();
    m_fixture.reset();
}

// Leaving by Tab is what the tests rely on to have the edit write its text into the current
// record.
void TestDataEdits::typeInto(QWidget* target, const QString& text)
{
    QWidget* keys = target;
    // A date edit takes its keys through its inner line edit, so focus and keys go there instead
    // of the composite widget.
    if (auto* date = qobject_cast<DBDateEdit*>(target))
        keys = date->lineEdit();
    keys->setFocus(Qt::MouseFocusReason);
    // QTRY_VERIFY polls until focus has arrived; for a drop-down it is enough that the combo box
    // itself holds the focus.
    QTRY_VERIFY(keys->hasFocus() || (qobject_cast<QComboBox*>(target) && target->hasFocus()));
    // Keys go to whatever widget really holds the focus, which may be a child of the target rather
    // than the target itself.
    QWidget* receiver = QApplication::focusWidget();
    // Ctrl+A followed by Delete clears the old text, so the typed text replaces it instead of
    // being added to it.
    QTest::keyClick(receiver, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(receiver, Qt::Key_Delete);
    // "a\nb" gives two lines with one Return between them; an empty text gives a single empty
    // line, so the control is only cleared and then left.
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(receiver, Qt::Key_Return);
        typeText(receiver, lines[i]);
    }
    QTest::keyClick(receiver, Qt::Key_Tab);
    // Waits until the focus has really moved on, so the write on leaving has happened before the
    // caller checks the record.
    QTRY_VERIFY(!receiver->hasFocus());
}

void TestDataEdits::editsFollowTheCurrentRecord()
{
    Dataset& beds = m_fixture->dm->beds;
    // Row 1 is bed A102, with a deposit of 150, berth 下铺 and department 生产部.
    beds.moveTo(1);
    QCOMPARE(m_window->code->text(), QStringLiteral("A102"));
    QCOMPARE(m_window->deposit->text(), QStringLiteral("150"));
    // A money edit shows cents at once and on every row; texts are shown as they stand.
    m_window->deposit->setMoney(true);
    // Money is also switched on for the text edit to show that it changes only numeric fields: the
    // code keeps "A102".
    m_window->code->setMoney(true);
    QCOMPARE(m_window->deposit->text(), QStringLiteral("150.00"));
    QCOMPARE(m_window->deposit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // Moving away and back checks that the money format is applied on every record change, not
    // only to the first value shown.
    beds.moveTo(0);
    beds.moveTo(1);
    QCOMPARE(m_window->deposit->text(), QStringLiteral("150.00"));
    QCOMPARE(m_window->code->text(), QStringLiteral("A102"));
    // Typed into, it holds the plain number; left, it shows money again.
    beds.edit();
    m_window->deposit->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_window->deposit->text(), QStringLiteral("150"));
    m_window->code->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_window->deposit->text(), QStringLiteral("150.00"));
    // Cancel returns the dataset to browsing, and money is switched off so the remaining checks
    // see plain texts.
    beds.cancel();
    m_window->deposit->setMoney(false);
    m_window->code->setMoney(false);
    QCOMPARE(m_window->berth->text(), QStringLiteral("下铺"));
    QCOMPARE(m_window->date->text(), QStringLiteral("2024-04-01"));
    QCOMPARE(m_window->dept->text(), QStringLiteral("生产部"));
    QVERIFY(!m_window->occupied->isChecked());
    QCOMPARE(m_window->memo->text(), QString());

    beds.moveTo(0);
    QCOMPARE(m_window->code->text(), QStringLiteral("A101"));
    QCOMPARE(m_window->date->text(), QStringLiteral("2024-03-05")); // the time of day is not shown
    QCOMPARE(m_window->dept->text(), QStringLiteral("后勤部"));
    QVERIFY(m_window->occupied->isChecked());
    QCOMPARE(m_window->memo->text(), QStringLiteral("朝南"));

    beds.moveTo(3); // a department key that is null shows nothing
    QCOMPARE(m_window->dept->currentIndex(), -1);
    QCOMPARE(m_window->date->text(), QString());

    // Renaming a department in its own source shows the new name at once.
    m_fixture->dm->departments.locate(QStringLiteral("id"), 10);
    m_fixture->dm->departments.edit();
    m_fixture->dm->departments.fieldByName(QStringLiteral("name")).setAsString(QStringLiteral("总务部"));
    m_fixture->dm->departments.post();
    // The department drop-down of row 0 then shows the new name, so its text follows the
    // departments dataset.
    beds.moveTo(0);
    QCOMPARE(m_window->dept->text(), QStringLiteral("总务部"));
}

// The edits remember where their fields are; a new statement with the columns in another order
// (or some missing) must not leave them showing a neighbour's value.
void TestDataEdits::editsFindTheirFieldsAfterAReopenWithOtherColumns()
{
    Dataset& beds = m_fixture->dm->beds;
    beds.moveTo(0);
    QCOMPARE(m_window->code->text(), QStringLiteral("A101"));
    // The new statement lists only five columns in another order and sorts by id descending, so
    // row 0 becomes B202 and row 3 becomes A101.
    QueryRunner().openQuery(QStringLiteral("select expand30, expand12, id, expand1, code from baseinfo where flag=4 "
                                           "order by id desc"),
                            beds);
    beds.moveTo(0);
    QCOMPARE(m_window->code->text(), QStringLiteral("B202"));
    // Each edit shows its own column in the new order: B202's deposit reads "0", and row 3 again
    // shows A101 with 200 and its memo.
    QCOMPARE(m_window->deposit->text(), QStringLiteral("0"));
    QCOMPARE(m_window->berth->currentText(), QStringLiteral("上铺"));
    beds.moveTo(3);
    QCOMPARE(m_window->code->text(), QStringLiteral("A101"));
    QCOMPARE(m_window->deposit->text(), QStringLiteral("200"));
    QCOMPARE(m_window->memo->text(), QStringLiteral("朝南"));
}

void TestDataEdits::browsingNeverChangesTheRecord()
{
    // In Browse state every edit is read-only and the calendar button is disabled.
    QVERIFY(m_window->code->isReadOnly());
    QVERIFY(m_window->memo->isReadOnly());
    QVERIFY(m_window->berth->isReadOnly());
    QVERIFY(m_window->date->isReadOnly());
    QVERIFY(!m_window->date->calendarButton()->isEnabled());

    m_window->code->setFocus();
    // Typed keys, a click on the check box and Down on either drop-down must leave the values of
    // row 0 as they were.
    QTest::keyClicks(m_window->code, QStringLiteral("ZZ"));
    QCOMPARE(m_window->code->text(), QStringLiteral("A101"));
    clickCheckBox(m_window->occupied);
    QVERIFY(m_window->occupied->isChecked());
    m_window->berth->setFocus();
    QTest::keyClick(m_window->berth, Qt::Key_Down);
    QCOMPARE(m_window->berth->text(), QStringLiteral("上铺"));
    m_window->dept->setFocus();
    QTest::keyClick(m_window->dept, Qt::Key_Down);
    QCOMPARE(m_window->dept->text(), QStringLiteral("后勤部"));
    // Neither the berth list nor the calendar may open while browsing.
    m_window->berth->showPopup();
    QVERIFY(!m_window->berth->view()->isVisible());
    m_window->date->showCalendar();
    QVERIFY(!m_window->date->calendar()->isVisible());
    // Tab leaves the department drop-down, the moment a write on leaving would happen if browsing
    // allowed it.
    QTest::keyClick(m_window->dept, Qt::Key_Tab);

    // Nothing moved the dataset out of Browse, the database still holds the original codes and
    // occupied flag, and no message was shown.
    QCOMPARE(m_fixture->dm->beds.state(), DatasetState::Browse);
    QCOMPARE(m_fixture->column(QStringLiteral("code")), QStringList({"A101", "A102", "B201", "B202"}));
    QCOMPARE(stored(QStringLiteral("expand10")), QStringLiteral("True"));
    QVERIFY(m_fixture->messages.shown().isEmpty());

    // Entering edit state makes them editable.
    m_fixture->dm->beds.edit();
    QVERIFY(!m_window->code->isReadOnly());
    QVERIFY(!m_window->memo->isReadOnly());
    QVERIFY(m_window->date->calendarButton()->isEnabled());
}

void TestDataEdits::typedValueIsWrittenWhenLeftAndPosted_data()
{
    // Each row gives the control's object name, the text to type, the field behind it and the text
    // expected both from the record and from the database afterwards.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");

    // Leading and trailing blanks must survive unchanged into the stored value.
    QTest::newRow("text with blanks kept") << "bedNumberEdit"
                                           << " C301 "
                                           << "code"
                                           << " C301 ";
    QTest::newRow("number") << "depositEdit"
                            << "12.5"
                            << "expand12"
                            << "12.5";
    // An empty number is expected back as an empty text from both the record and the database.
    QTest::newRow("empty number is null") << "depositEdit"
                                          << ""
                                          << "expand12"
                                          << "";
    QTest::newRow("drop-down value outside its items") << "berthCombo"
                                                       << "中铺"
                                                       << "expand1"
                                                       << "中铺";
    // The date "2025-1-9" is accepted and comes back in full form as "2025-01-09".
    QTest::newRow("date typed loosely") << "registeredDateEdit"
                                        << "2025-1-9"
                                        << "expand9"
                                        << "2025-01-09";
    QTest::newRow("date emptied is null") << "registeredDateEdit"
                                          << ""
                                          << "expand9"
                                          << "";
    // typeInto sends Return for the line break, so the memo must store it as one value with a
    // newline.
    QTest::newRow("memo with a line break") << "remarksMemo"
                                            << "第一行\n第二行"
                                            << "expand30"
                                            << "第一行\n第二行";
}

void TestDataEdits::typedValueIsWrittenWhenLeftAndPosted()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QString, stored);

    Dataset& beds = m_fixture->dm->beds;
    // Without Edit state the controls are read-only and the typed text would be ignored.
    beds.edit();
    typeInto(this->control(control), typed);
    // Left: the record holds the value, the database not yet.
    QCOMPARE(beds.fieldByName(field).asString(), stored);
    // This holds for every row because each expected value differs from what bed 20 stores before
    // the test.
    QVERIFY(this->stored(field) != stored);

    // postQuery posts the record, after which the database holds the same text and no message was
    // shown.
    postQuery(beds);
    QCOMPARE(this->stored(field), stored);
    QVERIFY(m_fixture->messages.shown().isEmpty());
}

void TestDataEdits::valueSetByTheWindowIsWrittenBeforePost()
{
    // A window fills an edit itself (as the identity number check clears its edit) while the
    // focus stays where it is; the post still takes the value.
    Dataset& beds = m_fixture->dm->beds;
    // The values are set by code while focus stays elsewhere, so no edit is ever left before the
    // post.
    beds.edit();
    m_window->code->setText(QStringLiteral("A109"));
    m_window->memo->setText(QStringLiteral("备注"));
    // The date set as QDate(2026, 2, 3) is expected in the database as "2026-02-03".
    m_window->date->setDate(QDate(2026, 2, 3));
    postQuery(beds);
    QCOMPARE(stored(QStringLiteral("code")), QStringLiteral("A109"));
    QCOMPARE(stored(QStringLiteral("expand30")), QStringLiteral("备注"));
    QCOMPARE(stored(QStringLiteral("expand9")), QStringLiteral("2026-02-03"));
}

void TestDataEdits::pickedValuesAreWrittenAtOnce()
{
    Dataset& beds = m_fixture->dm->beds;
    // Row 1 (id 21) starts unoccupied, with berth 下铺 and department 生产部.
    beds.moveTo(1);
    beds.edit();

    // A click on the check box, a key in a drop-down or a date picked in the calendar goes into
    // the record at once, with no need to leave the control.
    clickCheckBox(m_window->occupied);
    QVERIFY(m_window->occupied->isChecked());
    QCOMPARE(beds.fieldByName(QStringLiteral("expand10")).asBoolean(), true);

    m_window->berth->setFocus();
    QTest::keyClick(m_window->berth, Qt::Key_Up); // 下铺 → 上铺
    QCOMPARE(beds.fieldByName(QStringLiteral("expand1")).asString(), QStringLiteral("上铺"));

    m_window->dept->setFocus();
    QTest::keyClick(m_window->dept, Qt::Key_Down); // the next department of the list
    const QString picked = m_window->dept->text();
    QVERIFY(!picked.isEmpty() && picked != QStringLiteral("生产部"));
    // The record stores the key of the picked department in bm_id, not its shown name.
    QCOMPARE(beds.fieldByName(QStringLiteral("bm_id")).asString(), m_window->dept->keyValue().toString());

    QTest::mouseClick(m_window->date->calendarButton(), Qt::LeftButton);
    QTRY_VERIFY(m_window->date->calendar()->isVisible());
    m_window->date->calendar()->setSelectedDate(QDate(2025, 12, 24));
    // Return is sent to the calendar's focused child if it has one, otherwise to the calendar; it
    // takes the selected date and closes the popup.
    QTest::keyClick(m_window->date->calendar()->focusWidget() ? m_window->date->calendar()->focusWidget()
                                                              : m_window->date->calendar(),
                    Qt::Key_Return);
    QTRY_VERIFY(!m_window->date->calendar()->isVisible());
    QCOMPARE(m_window->date->text(), QStringLiteral("2025-12-24"));
    // A picked date is stored with a time of midnight.
    QCOMPARE(beds.fieldByName(QStringLiteral("expand9")).asDateTime(), QDateTime(QDate(2025, 12, 24), QTime(0, 0)));

    postQuery(beds);
    QCOMPARE(stored(QStringLiteral("expand10"), 21), QStringLiteral("True"));
    QCOMPARE(stored(QStringLiteral("expand1"), 21), QStringLiteral("上铺"));
    QCOMPARE(stored(QStringLiteral("expand9"), 21), QStringLiteral("2025-12-24"));
}

void TestDataEdits::refusedValueIsReportedNeverThrown_data()
{
    // Both rows expect no message before the post: a refused value is neither shown nor raised
    // while typing or leaving.
    QTest::addColumn<bool>("leaveFirst");
    QTest::addColumn<int>("messagesBeforePost");
    QTest::newRow("edit left before the post") << true << 0;
    QTest::newRow("posted while still typing") << false << 0;
}

void TestDataEdits::refusedValueIsReportedNeverThrown()
{
    QFETCH(bool, leaveFirst);
    QFETCH(int, messagesBeforePost);

    Dataset& beds = m_fixture->dm->beds;
    beds.edit();
    if (leaveFirst) {
        // In the first row "12x" is typed and the edit left; in the second an x is only added to
        // the focused text, so nothing is written before the post.
        typeInto(m_window->deposit, QStringLiteral("12x"));
    } else {
        m_window->deposit->setFocus();
        QTest::keyClicks(m_window->deposit, QStringLiteral("x"));
    }
    QCOMPARE(m_fixture->messages.shown().size(), messagesBeforePost);
    QVERIFY(m_window->deposit->text().endsWith('x')); // the typed text stays for correcting

    QString refused;
    // The refusal reaches the caller as a DatabaseError from post, whose message names the refused
    // text, so the test catches it.
    try {
        beds.post();
    } catch (const DatabaseError& error) {
        refused = error.message();
    }
    QVERIFY2(refused.contains('x'), qPrintable(refused));
    // After the refusal the record stays in Edit and the database keeps the old deposit of 200.
    QCOMPARE(beds.state(), DatasetState::Edit);
    QCOMPARE(stored(QStringLiteral("expand12")), QStringLiteral("200"));

    // Corrected, it goes through.
    typeInto(m_window->deposit, QStringLiteral("210"));
    postQuery(beds);
    QCOMPARE(stored(QStringLiteral("expand12")), QStringLiteral("210"));
}

void TestDataEdits::cancelShowsTheStoredValuesAgain()
{
    Dataset& beds = m_fixture->dm->beds;
    beds.edit();
    typeInto(m_window->code, QStringLiteral("X9"));
    typeInto(m_window->memo, QStringLiteral("改了"));
    // Cancel drops the values that typeInto had already written into the record; the edits show
    // the stored values and are read-only again.
    beds.cancel();
    QCOMPARE(m_window->code->text(), QStringLiteral("A101"));
    QCOMPARE(m_window->memo->text(), QStringLiteral("朝南"));
    QVERIFY(m_window->code->isReadOnly());

    // An inserted record starts empty, takes what is typed and is stored with it.
    beds.insert();
    QCOMPARE(m_window->code->text(), QString());
    QVERIFY(!m_window->occupied->isChecked());
    typeInto(m_window->code, QStringLiteral("C1"));
    // No edit on the window shows id or flag, so they are set on the fields directly; flag 4
    // matches the filter of the beds statement, so the new bed is listed after the reopen.
    beds.fieldByName(QStringLiteral("id")).setAsInteger(30);
    beds.fieldByName(QStringLiteral("flag")).setAsInteger(4);
    postAndReopen(beds);
    QCOMPARE(m_fixture->column(QStringLiteral("code")), QStringList({"A101", "A102", "B201", "B202", "C1"}));
}

void TestDataEdits::leavingAnEditSignalsExit()
{
    QSignalSpy exited(m_window->code, &DBEdit::exited);
    m_window->code->setFocus();
    QTRY_VERIFY(m_window->code->hasFocus());
    QTest::keyClick(m_window->code, Qt::Key_Tab);
    // The signal comes on Tab even though the dataset is still browsing.
    QTRY_COMPARE(exited.size(), 1); // in browse state too

    // A context menu taking the focus for a moment is not leaving.
    m_window->code->setFocus();
    QTRY_VERIFY(m_window->code->hasFocus());
    // Counts from focusing again are discarded, so only the menu's effect is measured.
    exited.clear();
    QMenu menu;
    menu.addAction(QStringLiteral("菜单"));
    menu.popup(m_window->code->mapToGlobal(QPoint(2, 2)));
    QTRY_VERIFY(menu.isVisible());
    menu.close();
    // Focus must come back to the edit after the menu closes, and no exit may have been signalled.
    QTRY_VERIFY(m_window->code->hasFocus());
    QCOMPARE(exited.size(), 0);
}

void TestDataEdits::enterMovesFocus_data()
{
    // Each row names the starting control, whether the memo takes part in Enter moving the focus,
    // the control expected to hold the focus afterwards and the memo text expected at the end.
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("includeMemo");
    QTest::addColumn<QString>("expectedFocus");
    QTest::addColumn<QString>("memoText");

    QTest::newRow("edit to the next edit") << "bedNumberEdit" << false << "depositEdit"
                                           << "朝南";
    QTest::newRow("drop-down to the date") << "berthCombo" << false << "registeredDateEdit"
                                           << "朝南";
    // With the memo left out, Return in the memo adds a line break ("朝南\n") and the focus stays
    // there.
    QTest::newRow("memo makes a new line") << "remarksMemo" << false << "remarksMemo"
                                           << "朝南\n";
    QTest::newRow("memo included moves on") << "remarksMemo" << true << "addButton"
                                            << "朝南";
}

void TestDataEdits::enterMovesFocus()
{
    QFETCH(QString, from);
    QFETCH(bool, includeMemo);
    QFETCH(QString, expectedFocus);
    QFETCH(QString, memoText);

    // Installed before entering Edit state, with includeMemo choosing whether Return in the memo
    // also moves the focus.
    installEnterMovesFocus(m_window.get(), includeMemo);
    m_fixture->dm->beds.edit();
    QWidget* start = control(from);
    start->setFocus();
    // The cursor goes to the end so a line break, if one is inserted, comes after the existing
    // text.
    if (auto* memo = qobject_cast<DBMemo*>(start))
        memo->moveCursor(QTextCursor::End);
    QTRY_VERIFY(start->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QWidget* expected = control(expectedFocus);
    // An inner child of the expected control holding the focus also counts; on failure the message
    // names the widget that has the focus.
    QTRY_VERIFY2(expected->hasFocus() || expected->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none"));
    // Checks that Return inserted a line break into the memo only where the row expects one.
    QCOMPARE(m_window->memo->toPlainText(), memoText);
}

void TestDataEdits::screenshot()
{
    // Here the memo choice is left to the default of installEnterMovesFocus.
    installEnterMovesFocus(m_window.get());
    QSignalSpy pressed(m_window->addButton, &QPushButton::clicked);
    m_window->addButton->setFocus();
    QTRY_VERIFY(m_window->addButton->hasFocus());
    // With Enter moving the focus installed, Return on a focused button still presses it exactly
    // once.
    QTest::keyClick(m_window->addButton, Qt::Key_Return); // Enter on a button presses it
    QCOMPARE(pressed.size(), 1);

    m_fixture->dm->beds.moveTo(1);
    m_window->grid->setFocus();
    // Focusing the grid puts the focus on its inner table view, so the current row is drawn as it
    // looks in use.
    QTRY_VERIFY(m_window->grid->view()->hasFocus());
    const QString path = saveScreenshot(m_window.get(), QStringLiteral("controls_window"));
    QVERIFY(QFile::exists(path));
}

// QTEST_MAIN supplies main(), and the moc include is needed because a Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestDataEdits)
#include "tst_dataedits.moc"
