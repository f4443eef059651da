// 操作员管理 on real widgets: adding, renaming, disabling, demoting and resetting passwords, the
// marks written for a database that had none, the refusals that write nothing, and the logins
// that follow.
#include "app/StartUp.h"
#include "common/ConnectedModule.h"
#include "common/TestEngines.h"
#include "common/UserInput.h"
#include "common/WindowSteps.h"
#include "data/OperatorPassword.h"
#include "maintenance/OperatorsDialog.h"
#include "support/SharedValues.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// Each test function drives OperatorsDialog on real widgets against a fresh ConnectedModule that
// start builds. Checks go through two channels: the messages the window showed, and the operator
// rows read back from the folder with operatorRows.
class OperatorsTest : public QObject {
    Q_OBJECT

private slots:
    // Global data: every test function here runs once for each engine row that
    // TestEngines::addRows adds, and start builds its module for TestEngines::current().
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase() { initProgramResources(); }
    void init() { QITANG_ENGINE_OR_SKIP(); }
    // Dropping the module after each test means the next start begins from a fresh folder, never
    // from rows an earlier test wrote.
    void cleanup() { m_module.reset(); }

    // Each row: the operators besides "system" (SQLite statements; a new database marks
    // "system" an administrator, "unmark" takes every mark away as in an older file), the
    // operator selected, one step on the window, the message, and the operator rows after
    // it (code|name|role|state, by code).
    void changes_data()
    {
        QTest::addColumn<QStringList>("fixture");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QStringList>("step");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        // Takes the role marks off every operator row, as in a file that had none; the rows then
        // keep a blank third field unless a change writes marks.
        const QString unmark = "UPDATE baseinfo SET expand2 = NULL WHERE flag = 9";
        const QString wang = "INSERT INTO baseinfo(id, flag, code, name) VALUES (5, 9, 'wang', '王五')";
        const QString wangClerk =
            "INSERT INTO baseinfo(id, flag, code, name, expand2) VALUES (5, 9, 'wang', '王五', '操作员')";
        const QString wangAdmin =
            "INSERT INTO baseinfo(id, flag, code, name, expand2) VALUES (5, 9, 'wang', '王五', '管理员')";
        const QString wangDisabledAdmin = "INSERT INTO baseinfo(id, flag, code, name, expand2, expand3)"
                                          " VALUES (5, 9, 'wang', '王五', '管理员', '停用')";
        const QString wangDisabledClerk = "INSERT INTO baseinfo(id, flag, code, name, expand2, expand3)"
                                          " VALUES (5, 9, 'wang', '王五', '操作员', '停用')";
        // The row system stores when marked an administrator: code, name, role mark, and a blank
        // state because it is enabled.
        const QString system = "system|系统管理员|管理员|";
        const QString lastAdmin = QStringLiteral("系统中至少要有一个可以登录的管理员");

        // Adding to an unmarked database writes marks for everyone. The new clerk gets 操作员, and
        // system and wang, shown as administrators while unmarked, are stored as 管理员.
        QTest::newRow("unmarked: a clerk added, the others marked administrators")
            << QStringList{unmark, wang} << "" << QStringList{"add", "li", "李四", "pw", "pw", ""} << ""
            << QStringList{"li|李四|操作员|", system, "wang|王五|管理员|"};
        QTest::newRow("unmarked: an administrator added")
            << QStringList{unmark} << "" << QStringList{"add", "li", "李四", "", "", "admin"} << ""
            << QStringList{"li|李四|管理员|", system};
        // The code comparison ignores letter case, so "WANG" collides with "wang". Because the add
        // is refused, no marks are written and both rows keep a blank role.
        QTest::newRow("unmarked: a code taken in other letters, nothing written")
            << QStringList{unmark, wang} << "" << QStringList{"add", "WANG", "王六", "", "", ""}
            << QStringLiteral("此操作员编号已经存在，请输入其他操作员编号！")
            << QStringList{"system|系统管理员||", "wang|王五||"};
        // The typed code has blanks around it, and the match still finds the disabled row, so
        // disabled operators keep their codes reserved.
        QTest::newRow("a disabled operator's code is taken too")
            << QStringList{wangDisabledClerk} << "" << QStringList{"add", " wang ", "王六", "", "", ""}
            << QStringLiteral("此操作员编号已经存在，请输入其他操作员编号！")
            << QStringList{system, "wang|王五|操作员|停用"};
        QTest::newRow("empty code") << QStringList{} << "" << QStringList{"add", "  ", "李四", "", "", ""}
                                    << QStringLiteral("操作员编号不能为空！") << QStringList{system};
        QTest::newRow("empty name") << QStringList{} << "" << QStringList{"add", "li", " ", "", "", ""}
                                    << QStringLiteral("姓名不能为空！") << QStringList{system};
        // "abc" and "ABC" count as different, so the comparison of password and confirmation keeps
        // letter case.
        QTest::newRow("initial password and confirmation differ")
            << QStringList{} << "" << QStringList{"add", "li", "李四", "abc", "ABC", ""}
            << QStringLiteral("初始密码和确认密码不一致！") << QStringList{system};
        // Quotes and SQL comment characters in the code and name come back unchanged in the stored
        // row.
        QTest::newRow("quotes stored as typed")
            << QStringList{} << "" << QStringList{"add", "o'neil", "O'Neil'); --", "", "", ""} << ""
            << QStringList{"o'neil|O'Neil'); --|操作员|", system};
        // Unmarked, both operators count as administrators, so disabling wang leaves system as one
        // who can log in. The change also writes the 管理员 marks.
        QTest::newRow("unmarked: one of two administrators disabled")
            << QStringList{unmark, wang} << "wang" << QStringList{"toggleEnabled"} << ""
            << QStringList{system, "wang|王五|管理员|停用"};
        // With system the only operator, disabling it is refused and nothing is written, so its
        // role mark stays blank.
        QTest::newRow("unmarked: the only operator cannot be disabled")
            << QStringList{unmark} << "system" << QStringList{"toggleEnabled"}
            << QStringLiteral("不能停用最后一个管理员：") << QStringList{"system|系统管理员||"};
        QTest::newRow("the last administrator cannot be demoted")
            << QStringList{wangClerk} << "system" << QStringList{"toggleRole"}
            << QStringLiteral("不能取消最后一个管理员：") << QStringList{system, "wang|王五|操作员|"};
        // wang is marked 管理员 but is disabled, so system is the last administrator who can log in
        // and the refusal holds.
        QTest::newRow("a disabled administrator does not count")
            << QStringList{wangDisabledAdmin} << "system" << QStringList{"toggleEnabled"}
            << QStringLiteral("不能停用最后一个管理员：") << QStringList{system, "wang|王五|管理员|停用"};
        QTest::newRow("one of two administrators demoted")
            << QStringList{wangAdmin} << "wang" << QStringList{"toggleRole"} << ""
            << QStringList{system, "wang|王五|操作员|"};
        QTest::newRow("a clerk made administrator") << QStringList{wangClerk} << "wang" << QStringList{"toggleRole"}
                                                    << "" << QStringList{system, "wang|王五|管理员|"};
        QTest::newRow("a disabled clerk enabled")
            << QStringList{wangDisabledClerk} << "wang" << QStringList{"toggleEnabled"} << ""
            << QStringList{system, "wang|王五|操作员|"};
        QTest::newRow("renamed, blanks dropped")
            << QStringList{wangClerk} << "wang" << QStringList{"rename", " 王小五 "} << ""
            << QStringList{system, "wang|王小五|操作员|"};
        QTest::newRow("a blank name refused")
            << QStringList{wangClerk} << "wang" << QStringList{"rename", "  "} << QStringLiteral("姓名不能为空！")
            << QStringList{system, "wang|王五|操作员|"};
        // With every operator row deleted, even a first clerk is refused. The table stays empty
        // and the message is the lastAdmin text.
        QTest::newRow("no operators: the first must be an administrator")
            << QStringList{"DELETE FROM baseinfo WHERE flag = 9"} << "" << QStringList{"add", "li", "李四", "", "", ""}
            << lastAdmin << QStringList{};
    }
    void changes()
    {
        QFETCH(QStringList, fixture);
        QFETCH(QString, select);
        QFETCH(QStringList, step);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        // The fixture has to be in place before the window is built, so the window lists the
        // fixture's operators.
        start(fixture);
        OperatorsDialog window;
        window.show();
        // Add steps select no one, so select is empty for them.
        if (!select.isEmpty())
            selectOperator(&window, select);
        // After taking the action off the front, step holds its arguments. For add these are code,
        // name, password, confirmation and "admin" when the box is checked; for rename, the new
        // name.
        const QString action = step.takeFirst();
        if (action == "add") {
            typeAndLeave(&window, "codeEdit", step[0]);
            typeAndLeave(&window, "nameEdit", step[1]);
            typeAndLeave(&window, "passwordEdit", step[2]);
            typeAndLeave(&window, "confirmPasswordEdit", step[3]);
            childOf<QCheckBox>(&window, "administratorCheck")->setChecked(step[4] == "admin");
            QVERIFY(clickButton(&window, "addButton"));
        } else if (action == "rename") {
            typeAndLeave(&window, "newNameEdit", step[0]);
            QVERIFY(clickButton(&window, "renameButton"));
        } else {
            // Any action other than add or rename is one of the two toggles, chosen by name.
            QVERIFY(clickButton(&window, action == "toggleEnabled" ? "toggleEnabledButton" : "toggleRoleButton"));
        }
        if (message.isEmpty()) {
            QCOMPARE(messages().texts(), QStringList());
        } else {
            // Exactly one message is expected, matched with contains because refusals such as
            // "不能停用最后一个管理员：" carry more text after the colon.
            QCOMPARE(messages().shown().size(), 1);
            QVERIFY2(messages().lastText().contains(message), qPrintable(messages().lastText()));
        }
        QCOMPARE(operatorRows(), after);
        // The window lists what is stored.
        QCOMPARE(shownRows(&window).size(), after.size());
    }

    void anOldDatabaseShowsEveryOperatorAsAdministrator()
    {
        // system loses its mark and wang gets '经理', which is not one of the two marks. The window
        // still shows both as 管理员 and 正常.
        start({"UPDATE baseinfo SET expand2 = NULL WHERE flag = 9",
               "INSERT INTO baseinfo(id, flag, code, name, expand2) VALUES (5, 9, 'wang', '王五', '经理')"});
        OperatorsDialog window;
        window.show();
        QCOMPARE(shownRows(&window), (QStringList{"system|系统管理员|管理员|正常", "wang|王五|管理员|正常"}));
        // Opening the window writes nothing.
        QCOMPARE(operatorRows(), (QStringList{"system|系统管理员||", "wang|王五|经理|"}));
        saveScreenshot(&window, "operators");
    }

    void addedOperatorsLogInWithTheirRole_data()
    {
        QTest::addColumn<bool>("administrator");
        QTest::newRow("clerk") << false;
        QTest::newRow("administrator") << true;
    }
    void addedOperatorsLogInWithTheirRole()
    {
        QFETCH(bool, administrator);
        start({});
        OperatorsDialog window;
        window.show();
        typeAndLeave(&window, "codeEdit", "li");
        typeAndLeave(&window, "nameEdit", QStringLiteral("李四"));
        // The password has blanks around it and the confirmation does not, yet no message is
        // shown. Later checkLogin("LI", "chun") is expected to find this operator.
        typeAndLeave(&window, "passwordEdit", " Chun ");
        typeAndLeave(&window, "confirmPasswordEdit", "Chun");
        childOf<QCheckBox>(&window, "administratorCheck")->setChecked(administrator);
        QVERIFY(clickButton(&window, "addButton"));
        QCOMPARE(messages().texts(), QStringList());
        // The new operator is selected, and the entry boxes are empty for the next one.
        QCOMPARE(childOf<QLineEdit>(&window, "newNameEdit")->text(), QStringLiteral("李四"));
        QCOMPARE(childOf<QLineEdit>(&window, "codeEdit")->text(), QString());
        // The stored password is expected to be a hash, not the text typed.
        const QString stored =
            folder().scalar("select expand1 from baseinfo where flag = 9 and code = 'li'").toString();
        QVERIFY(OperatorPassword::isHashed(stored));
        // Its identifier is handed out like every other baseinfo row's.
        QCOMPARE(folder().scalar("select id from baseinfo where flag = 9 and code = 'li'").toInt(),
                 folder().scalar("select max(id) from maxvalue where tablename = 'baseinfo'").toInt());
        const DataModule::LoginCheck check = m_module->dm->checkLogin("LI", "chun");
        QCOMPARE(check.outcome, DataModule::LoginCheck::Outcome::Found);
        QCOMPARE(check.name, QStringLiteral("李四"));
        QCOMPARE(check.administrator, administrator);
    }

    void aResetPasswordOpensTheLogin()
    {
        start({"INSERT INTO baseinfo(id, flag, code, name, expand1, expand2) VALUES (5, 9, 'wang', '王五', 'old', "
               "'操作员')"});
        OperatorsDialog window;
        window.show();
        selectOperator(&window, "wang");
        typeAndLeave(&window, "newPasswordEdit", "new1");
        typeAndLeave(&window, "confirmNewPasswordEdit", "new2");
        QVERIFY(clickButton(&window, "resetPasswordButton"));
        // A mismatch is refused before anything is written, so expand1 keeps "old".
        QCOMPARE(messages().texts(), QStringList{QStringLiteral("新密码和确认密码不一致！")});
        QCOMPARE(folder().scalar("select expand1 from baseinfo where code = 'wang'").toString(), QStringLiteral("old"));
        typeAndLeave(&window, "confirmNewPasswordEdit", "new1");
        QVERIFY(clickButton(&window, "resetPasswordButton"));
        QCOMPARE(messages().lastText(), QStringLiteral("操作员 wang 的密码已重设！"));
        // Once the reset succeeds, the old password no longer logs in and the new one does.
        QCOMPARE(m_module->dm->checkLogin("wang", "old").outcome, DataModule::LoginCheck::Outcome::WrongPassword);
        QCOMPARE(m_module->dm->checkLogin("wang", "new1").outcome, DataModule::LoginCheck::Outcome::Found);
        // system's password is untouched.
        QCOMPARE(m_module->dm->checkLogin("system", "").outcome, DataModule::LoginCheck::Outcome::Found);
    }

private:
    void start(const QStringList& fixture)
    {
        // Each fixture statement runs as SQLite on the module's folder, for the engine of the
        // current data row.
        m_module = std::make_unique<ConnectedModule>(
            [&fixture](TestFolder& folder) {
                for (const QString& statement : fixture)
                    folder.execSqlite(statement);
            },
            TestEngines::current());
        // Each test drives the window with the shared flag set to administrator.
        Shared().operatorIsAdministrator = true;
    }

    // Finds the operator by its code in column 0 and clicks the centre of its name cell. It then
    // checks that newNameEdit took that name, to confirm the selection reached the window, and
    // fails the test if no row has the code.
    void selectOperator(OperatorsDialog* window, const QString& code)
    {
        auto* grid = childOf<QTableWidget>(window, "operatorsGrid");
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->item(row, 0)->text() == code) {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualItemRect(grid->item(row, 1)).center());
                QCOMPARE(childOf<QLineEdit>(window, "newNameEdit")->text(), grid->item(row, 1)->text());
                return;
            }
        }
        QFAIL(qPrintable("no operator " + code));
    }

    // Joins each grid row's cells with '|', the same form operatorRows uses, so the shown and
    // stored lists can be compared by size.
    QStringList shownRows(OperatorsDialog* window) const
    {
        auto* grid = childOf<QTableWidget>(window, "operatorsGrid");
        QStringList rows;
        for (int row = 0; row < grid->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < grid->columnCount(); ++column)
                cells << grid->item(row, column)->text();
            rows << cells.join('|');
        }
        return rows;
    }

    QStringList operatorRows() const
    {
        // The columns are code, name, role mark (expand2) and state (expand3), ordered by code,
        // matching the "after" column of changes_data.
        return folder().rows("select code, name, expand2, expand3 from baseinfo where flag = 9 order by code");
    }

    // Both accessors go through m_module, so they are only usable after start has built it.
    TestFolder& folder() const { return m_module->folder; }
    ScriptedMessages& messages() const { return m_module->messages; }

    std::unique_ptr<ConnectedModule> m_module;
};

QTEST_MAIN(OperatorsTest)
#include "tst_operators.moc"
