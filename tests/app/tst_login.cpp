// The login dialog on real widgets: typed codes and passwords, the messages, the log row,
// cancelling, and the remembered operator code.
#include "app/LoginDialog.h"
#include "app/StartUp.h"
#include "common/ScriptedMessages.h"
#include "common/ServerDatabase.h"
#include "common/TestFolder.h"
#include "common/WindowSteps.h"
#include "data/DataModule.h"
#include "data/database/SchemaCreation.h"
#include "data/postgres/PostgresEngine.h"
#include "support/SharedValues.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Drives LoginDialog with typed keys and button clicks against a test folder's file database, and
// against a PostgreSQL server when one is configured. It checks which messages appear, whether the
// dialog closes, and what the dialog leaves behind: the shared operator name, the login result,
// the log row and the remembered-code file. init resets shared values and makes a fresh folder and
// DataModule before each test, and each test inserts its own operator row into baseinfo with flag
// 9 when it needs one. ScriptedMessages collects the messages shown so their texts and titles can
// be compared. The type helper clears both edits before typing, so the remembered code never mixes
// with the typed one.
class LoginTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initProgramResources(); }
    void init()
    {
        // Clears the operator name, database URL and cancel flag that a previous test set through
        // Shared().
        resetSharedValues();
        m_folder = std::make_unique<TestFolder>();
        // Later tests inspect m_dm->connection after the dialog has run.
        m_dm = std::make_unique<DataModule>(m_folder->path(), m_folder->path());
    }
    void cleanup()
    {
        // Torn down in the reverse order of creation.
        m_dm.reset();
        m_folder.reset();
    }

    void typedCodeAndPassword_data()
    {
        QTest::addColumn<QString>("stored"); // password of operator "wang" (NULL for none)
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty when the login succeeds
        QTest::newRow("right password") << "mima"
                                        << "wang"
                                        << "mima"
                                        << "";
        QTest::newRow("wrong password") << "mima"
                                        << "wang"
                                        << "mimb" << QStringLiteral("密码错误，请重新登录！");
        // Blanks around both the code and the password are ignored when comparing.
        QTest::newRow("blanks around the code") << "mima"
                                                << "  wang "
                                                << " mima "
                                                << "";
        // Neither the code nor the password is matched case-sensitively.
        QTest::newRow("code and password in other case") << "MiMa"
                                                         << "WANG"
                                                         << "mima"
                                                         << "";
        // A null stored password accepts an empty typed one.
        QTest::newRow("null password, nothing typed") << "NULL"
                                                      << "wang"
                                                      << ""
                                                      << "";
        // Only a truly empty code gets this message.
        QTest::newRow("empty code") << "mima"
                                    << ""
                                    << "mima" << QStringLiteral("请选择登录用户！");
        // Unlike an empty code, a code of blanks only gets the wrong-password message.
        QTest::newRow("code of blanks only") << "mima"
                                             << "   "
                                             << "mima" << QStringLiteral("密码错误，请重新登录！");
        QTest::newRow("unknown code") << "mima"
                                      << "li"
                                      << "mima" << QStringLiteral("密码错误，请重新登录！");
        // A quote in the stored and the typed password must still match.
        QTest::newRow("password with a quote") << "it's"
                                               << "wang"
                                               << "it's"
                                               << "";
        // Text made of quotes and an always-true comparison is refused like any other wrong
        // password.
        QTest::newRow("always-true text as password") << "mima"
                                                      << "wang"
                                                      << "' or '1'='1" << QStringLiteral("密码错误，请重新登录！");
        // A quote in the code finds no operator and gets the wrong-password message.
        QTest::newRow("quote in the code") << "mima"
                                           << "wa'ng"
                                           << "mima" << QStringLiteral("密码错误，请重新登录！");
    }
    void typedCodeAndPassword()
    {
        QFETCH(QString, stored);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, message);
        // Turns the stored value into an SQL literal: NULL gives null, and otherwise quotes are
        // doubled, so it's becomes 'it''s'.
        const QString value = stored == "NULL" ? "null" : "'" + QString(stored).replace("'", "''") + "'";
        // Operator wang with id 5, name 王五 and the password in expand1.
        m_folder->exec("insert into baseinfo(id, flag, code, name, expand1) values(5, 9, 'wang', '王五', " + value +
                       ")");
        ScriptedMessages messages;
        LoginDialog form;
        form.show();
        type(form, code, password);
        QVERIFY(clickButton(&form, "loginButton"));
        // An empty expected message means success: no message, the dialog accepted, the name
        // shared and one log row written.
        if (message.isEmpty()) {
            QVERIFY(messages.shown().isEmpty());
            QTRY_VERIFY(!form.isVisible());
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QCOMPARE(Shared().operatorName, QStringLiteral("王五"));
            QVERIFY(form.loginResult());
            QCOMPARE(form.loginResult()->operatorName, QStringLiteral("王五"));
            // The log row's code column holds the operator's name, not the code that was typed.
            QCOMPARE(m_folder->rows("select code, gn from log"), QStringList{QStringLiteral("王五|用户上线")});
        } else {
            // On failure exactly one message is shown, under the 提示信息 title, and nothing is
            // logged.
            QCOMPARE(messages.texts(), QStringList{message});
            QCOMPARE(messages.shown().first().title, QStringLiteral("提示信息"));
            QVERIFY(form.isVisible());
            QCOMPARE(childOf<QLineEdit>(&form, "operatorCodeEdit")->text(), code); // both edits as they were
            QCOMPARE(childOf<QLineEdit>(&form, "passwordEdit")->text(), password);
            QVERIFY(m_folder->rows("select * from log").isEmpty());
        }
    }

    void aDatabaseWithoutOperatorsLetsAnyoneIn()
    {
        // Deleting every flag 9 row leaves no operators, so any code gets in without a password.
        m_folder->exec("delete from baseinfo where flag = 9");
        ScriptedMessages messages;
        LoginDialog form;
        form.show();
        type(form, "anyone", "");
        QVERIFY(clickButton(&form, "loginButton"));
        QTRY_VERIFY(!form.isVisible());
        QVERIFY(messages.shown().isEmpty());
        // No name is shared and no log row is written, since there is no operator to record.
        QCOMPARE(Shared().operatorName, QString());
        QVERIFY(!form.loginResult()); // nobody to show in the status bar
        QVERIFY(m_folder->rows("select * from log").isEmpty());
    }

    // A disabled operator learns so only with the right password, and nothing changes: no log
    // row, no name, the plain password not rehashed, the last code not written yet.
    void aDisabledOperatorIsRefused_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("right password") << "mima" << QStringLiteral("该操作员已停用，不能登录！");
        QTest::newRow("wrong password") << "mimb" << QStringLiteral("密码错误，请重新登录！");
    }
    void aDisabledOperatorIsRefused()
    {
        QFETCH(QString, password);
        QFETCH(QString, message);
        // expand2 and expand3 give the operator a role and the value in expand3 that makes the
        // operator disabled.
        m_folder->exec("insert into baseinfo(id, flag, code, name, expand1, expand2, expand3)"
                       " values(5, 9, 'wang', '王五', 'mima', '管理员', '停用')");
        ScriptedMessages messages;
        LoginDialog form;
        form.show();
        type(form, "wang", password);
        QVERIFY(clickButton(&form, "loginButton"));
        QCOMPARE(messages.texts(), QStringList{message});
        QVERIFY(form.isVisible());
        QVERIFY(!form.loginResult());
        QCOMPARE(Shared().operatorName, QString());
        QVERIFY(!Shared().operatorIsAdministrator);
        QVERIFY(m_folder->rows("select * from log").isEmpty());
        // The plain password stays as stored, so nothing was rewritten on this path.
        QCOMPARE(m_folder->scalar("select expand1 from baseinfo where code = 'wang'").toString(),
                 QStringLiteral("mima"));
        // The remembered-code file is not written for a refused login.
        QVERIFY(!QFile::exists(m_folder->file("zedud_.ini")));
    }

    void noDatabaseGivesTheConnectionMessageAtEveryTry()
    {
        // With ss.mdb removed, the file database cannot be opened.
        QFile::remove(m_folder->file("ss.mdb"));
        ScriptedMessages messages;
        LoginDialog form;
        form.show();
        QVERIFY(clickButton(&form, "loginButton"));
        // A second click must repeat the message, so a failed connection is not remembered between
        // tries.
        QVERIFY(clickButton(&form, "loginButton"));
        QCOMPARE(messages.texts(), QStringList(2, QStringLiteral("连接不上数据库！")));
        QVERIFY(form.isVisible());
        // The failed tries do not create the database file anew.
        QVERIFY(!QFile::exists(m_folder->file("ss.mdb")));
    }

    // With a server named in the settings the clerk logs in as on the file: the operators are the
    // server's, and so is the log row.
    void logsInOnAServer()
    {
        // Skips the test unless a test server is configured.
        QITANG_SERVER_OR_SKIP();
        ServerDatabase database;
        QString error;
        QVERIFY2(database.open(&error), qPrintable(error));
        {
            // The schema and its initial operator are made in a scope of their own, so this engine
            // is gone before the dialog connects.
            PostgresEngine server(database.uri());
            createSchema(server, InitialRows::Operator);
        }
        // With a server URL set, the dialog connects there instead of to the folder's file.
        Shared().databaseUrl = database.uri();
        ScriptedMessages messages;
        LoginDialog form;
        form.show();
        // system with an empty password is the operator that createSchema adds for
        // InitialRows::Operator.
        type(form, "system", "");
        QVERIFY(clickButton(&form, "loginButton"));
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(m_dm->connection.dialect(), SqlDialect::Postgres);
        QCOMPARE(Shared().operatorName, QStringLiteral("系统管理员"));
        QCOMPARE(database.run("select code, gn from log").rows,
                 (QList<QStringList>{{QStringLiteral("系统管理员"), QStringLiteral("用户上线")}}));
        QVERIFY(m_folder->rows("select * from log").isEmpty()); // not the file beside
    }

    // A server the program cannot use is told with its reason, and nothing is made on it.
    void aServerItCannotUseGivesTheReason_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("reason");
        // The reason for a database that has no program tables names both missing tables.
        QTest::newRow("a database without the program's tables") << true << "缺少表 baseinfo、maxvalue";
        QTest::newRow("no server at that address") << false << "服务器";
    }

    void aServerItCannotUseGivesTheReason()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, reason);
        QITANG_SERVER_OR_SKIP();
        ServerDatabase database;
        QString error;
        QVERIFY2(database.open(&error), qPrintable(error));
        // The unreachable case points libpq at an empty socket folder, on port 1, with a
        // two-second timeout, so the attempt fails quickly.
        const QTemporaryDir nowhere;
        Shared().databaseUrl =
            reachable
                ? database.uri()
                : QStringLiteral("postgresql://qitang@/qitang?host=%1&port=1&connect_timeout=2").arg(nowhere.path());
        ScriptedMessages messages;
        LoginDialog form;
        form.show();
        type(form, "system", "");
        QVERIFY(clickButton(&form, "loginButton"));
        QCOMPARE(messages.shown().size(), 1);
        const QString text = messages.lastText();
        // The reason follows the connection message, after a newline.
        QVERIFY2(text.startsWith(QStringLiteral("连接不上数据库！\n")) && text.contains(reason), qPrintable(text));
        QVERIFY(form.isVisible());
        // The public schema still has no tables, so a failed login creates nothing on the server.
        QCOMPARE(database.run("select count(*) from pg_tables where schemaname = 'public'").rows,
                 (QList<QStringList>{{QStringLiteral("0")}}));
    }

    void escapeCancelsWithoutConnecting()
    {
        ScriptedMessages messages;
        LoginDialog form;
        form.show();
        // Escape closes the dialog, marks the login as cancelled and never opens a connection.
        QTest::keyClick(&form, Qt::Key_Escape);
        QTRY_VERIFY(!form.isVisible());
        QVERIFY(Shared().loginCancelled);
        QVERIFY(!m_dm->connection.connected());
        QVERIFY(messages.shown().isEmpty());
    }

    void titleBarHasNoButtons()
    {
        LoginDialog form;
        const Qt::WindowFlags flags = form.windowFlags();
        // Only a title: it is left through its two buttons (Enter, Esc), never maximised.
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(flags & Qt::WindowTitleHint);
        // On failure, the hex value of the offending flag is printed.
        for (const Qt::WindowType button :
             {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
              Qt::WindowCloseButtonHint, Qt::WindowContextHelpButtonHint})
            QVERIFY2(!(flags & button), qPrintable(QString::number(button, 16)));
        // Equal minimum and maximum sizes keep the dialog at one size.
        QCOMPARE(form.minimumSize(), form.maximumSize());
    }

    void passwordHasTheFocusAndTheCodeIsRemembered()
    {
        {
            // By the time this first dialog is destroyed, the code it showed has been written to
            // zedud_.ini, and the next dialog reads it back.
            LoginDialog form;
            // With no remembered code, the dialog offers system.
            QCOMPARE(childOf<QLineEdit>(&form, "operatorCodeEdit")->text(), QStringLiteral("system"));
            form.show();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            QCOMPARE(QApplication::focusWidget(), childOf<QLineEdit>(&form, "passwordEdit"));
            QCOMPARE(childOf<QLineEdit>(&form, "passwordEdit")->echoMode(), QLineEdit::Password);
            // The code is set directly; no login is needed for it to be remembered.
            childOf<QLineEdit>(&form, "operatorCodeEdit")->setText(QStringLiteral("王五"));
        }
        QVERIFY(QFile::exists(m_folder->file("zedud_.ini")));
        LoginDialog again;
        QCOMPARE(childOf<QLineEdit>(&again, "operatorCodeEdit")->text(), QStringLiteral("王五"));
    }

    void rememberedOperatorCode_data()
    {
        QTest::addColumn<QString>("file"); // contents of zedud_.ini, "none" for no file
        QTest::addColumn<QString>("shown");
        QTest::newRow("no file") << "none" << QStringLiteral("system");
        // The code is read from key code9_Text in section TLoadForm, and a file without that key
        // falls back to system.
        QTest::newRow("file without the key") << "[TLoadForm]\r\nother=1\r\n" << QStringLiteral("system");
        QTest::newRow("empty file") << "" << QStringLiteral("system");
        QTest::newRow("remembered code") << QStringLiteral("[TLoadForm]\r\ncode9_Text=王五\r\n")
                                         << QStringLiteral("王五");
    }
    void rememberedOperatorCode()
    {
        QFETCH(QString, file);
        QFETCH(QString, shown);
        // The file is written in GBK, and the name in it must still come back as 王五.
        if (file != "none")
            m_folder->writeGbk("zedud_.ini", file);
        LoginDialog form;
        QCOMPARE(form.findChild<QLineEdit*>("operatorCodeEdit")->text(), shown);
    }

private:
    static void type(LoginDialog& form, const QString& code, const QString& password)
    {
        auto* codeEdit = childOf<QLineEdit>(&form, "operatorCodeEdit");
        auto* passwordEdit = childOf<QLineEdit>(&form, "passwordEdit");
        // Clearing first matters, because the code edit starts out holding the remembered code,
        // and keyClicks would append to it.
        codeEdit->clear();
        QTest::keyClicks(codeEdit, code);
        passwordEdit->clear();
        QTest::keyClicks(passwordEdit, password);
    }

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<DataModule> m_dm;
};

QTEST_MAIN(LoginTest)
#include "tst_login.moc"
