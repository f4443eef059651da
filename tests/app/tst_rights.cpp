// The rights of administrators and clerks in the running shell: which functions the toolbar
// offers after a login, and that a clerk cannot reach the administrators' windows by a
// shortcut or by asking the dispatcher.
#include "app/LoginDialog.h"
#include "app/StartUp.h"
#include "common/ModalDriver.h"
#include "common/ScriptedMessages.h"
#include "common/ServerDatabase.h"
#include "common/TestFolder.h"
#include "common/WindowSteps.h"
#include "data/DataModule.h"
#include "data/database/SchemaCreation.h"
#include "data/postgres/PostgresEngine.h"
#include "maintenance/ImportDialog.h"
#include "maintenance/MaintenanceDialog.h"
#include "maintenance/OperatorsDialog.h"
#include "support/SharedValues.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QtTest>

namespace {

// Only administrators may use these four actions; the clerk test assigns them shortcuts F6 to F9
// in this order.
const QStringList kAdministratorsOnly = {"restoreAction", "importAction", "settingsAction", "operatorsAction"};
// These actions must be enabled for every operator, clerk or administrator.
const QStringList kEveryones = {"passwordAction", "backupAction", "residentsAction", "bedsAction",
                                "checkInBrowseAction"};

} // namespace

class RightsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initProgramResources(); }
    void init()
    {
        // No data module is made here: startWithLogin makes it, so each row's SQL reaches the
        // database first.
        resetSharedValues();
        m_folder = std::make_unique<TestFolder>();
        QFile::copy(QStringLiteral(QITANG_INSTALL_DIR "/regioncode.dat"), m_folder->file("regioncode.dat"));
    }
    void cleanup()
    {
        m_shell.reset();
        m_dm.reset();
        m_folder.reset();
    }

    // Each row: operators added to a new database (where "system" is an administrator), and
    // the code that logs in.
    void toolbarAfterLogin_data()
    {
        QTest::addColumn<QStringList>("fixture");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("administrator");
        const QString wangClerk =
            "INSERT INTO baseinfo(id, flag, code, name, expand2) VALUES (5, 9, 'wang', '王五', '操作员')";
        QTest::newRow("a clerk") << QStringList{wangClerk} << "wang" << false;
        QTest::newRow("an administrator") << QStringList{wangClerk} << "system" << true;
        // An old database without marks: clearing expand2 on every operator (flag 9) makes the
        // added operator an administrator.
        QTest::newRow("an operator of an old database without marks")
            << QStringList{"UPDATE baseinfo SET expand2 = NULL WHERE flag = 9",
                           "INSERT INTO baseinfo(id, flag, code, name) VALUES (5, 9, 'wang', '王五')"}
            << "wang" << true;
        // In a database that has marks, an operator added without one logs in as a clerk.
        QTest::newRow("an operator added by hand to a marked database")
            << QStringList{"INSERT INTO baseinfo(id, flag, code, name) VALUES (5, 9, 'wang', '王五')"} << "wang"
            << false;
        // With every operator deleted, any code logs in as an administrator.
        QTest::newRow("a database without operators")
            << QStringList{"DELETE FROM baseinfo WHERE flag = 9"} << "anyone" << true;
    }
    void toolbarAfterLogin()
    {
        QFETCH(QStringList, fixture);
        QFETCH(QString, code);
        QFETCH(bool, administrator);
        for (const QString& statement : fixture)
            m_folder->execSqlite(statement);
        startWithLogin(code);
        QTRY_VERIFY(frame()->currentChild());
        QCOMPARE(Shared().operatorIsAdministrator, administrator);
        for (const QString& name : kEveryones)
            QVERIFY2(frame()->action(name)->isEnabled(), qPrintable(name));
        // The settings action is only required to be disabled for non-administrators; for
        // administrators its state is not checked.
        QVERIFY(!frame()->action("settingsAction")->isEnabled() || administrator);
        QCOMPARE(frame()->action("restoreAction")->isEnabled(), administrator);
        QCOMPARE(frame()->action("operatorsAction")->isEnabled(), administrator);
        QCOMPARE(frame()->action("importAction")->isEnabled(), administrator);
    }

    void aClerkCannotOpenTheAdministratorsWindows()
    {
        m_folder->execSqlite(
            "INSERT INTO baseinfo(id, flag, code, name, expand2) VALUES (5, 9, 'wang', '王五', '操作员')");
        ScriptedMessages messages;
        startWithLogin("wang");
        QTRY_VERIFY(frame()->currentChild());
        // The log count after login is kept so that the refusals below can be shown to add no
        // rows.
        const int logRows = countLogRows();
        // Any administrator's window that opens anyway is counted and closed.
        int opened = 0;
        QTimer closer;
        // Every 5 ms the timer looks for visible operator, maintenance or import dialogs, counts
        // them and rejects them, so a wrongly opened window is seen and does not block the test.
        closer.setInterval(5);
        connect(&closer, &QTimer::timeout, this, [&opened] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible() &&
                    (qobject_cast<OperatorsDialog*>(widget) || qobject_cast<MaintenanceDialog*>(widget) ||
                     qobject_cast<ImportDialog*>(widget))) {
                    ++opened;
                    static_cast<QDialog*>(widget)->reject();
                }
            }
        });
        closer.start();
        // A shortcut on an administrator's action does nothing for a clerk.
        frame()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame()));
        const QList<int> keys = {Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9};
        for (int i = 0; i < kAdministratorsOnly.size(); ++i) {
            QAction* act = frame()->action(kAdministratorsOnly[i]);
            // Each administrator's action gets a plain function key, so the key click would open
            // its window if the action were enabled; triggerAction must then also fail.
            act->setShortcut(QKeySequence(keys[i]));
            QTest::keyClick(frame(), Qt::Key(keys[i]));
            QVERIFY(!triggerAction(act));
        }
        QTest::qWait(50);
        QCOMPARE(opened, 0);
        QVERIFY(messages.shown().isEmpty());
        // Asked directly, the dispatcher refuses with a message and logs nothing.
        for (const QString& name : kAdministratorsOnly)
            shell().dispatcher().dispatch(name);
        QTest::qWait(50);
        QCOMPARE(opened, 0);
        QCOMPARE(messages.texts(),
                 QStringList(kAdministratorsOnly.size(), QStringLiteral("只有管理员才能使用此功能！")));
        QCOMPARE(countLogRows(), logRows);
        QCOMPARE(Shared().currentFunctionCode, FunctionCode::HomePage);
        closer.stop();
        // The backup is everyone's.
        bool backupOpened = false;
        // The backup opens the maintenance dialog titled "数据备份", and the clerk may open it even
        // though the restore uses the same dialog class.
        onModal<MaintenanceDialog>([&backupOpened](MaintenanceDialog* form) {
            backupOpened = form->windowTitle() == QStringLiteral("数据备份");
            QVERIFY(clickButton(form, "cancelButton"));
        });
        QVERIFY(triggerAction(frame()->action("backupAction")));
        QTRY_VERIFY(backupOpened);
    }

    void anAdministratorOpensOperatorManagement()
    {
        startWithLogin("system");
        QTRY_VERIFY(frame()->currentChild());
        bool seen = false;
        onModal<OperatorsDialog>([&seen](OperatorsDialog* window) {
            seen = window->windowTitle() == QStringLiteral("操作员管理") &&
                   Shared().currentFunctionCode == FunctionCode::Operators;
            QVERIFY(clickButton(window, "closeButton"));
        });
        QVERIFY(clickButton(frame(), "operatorsButton"));
        QTRY_VERIFY(seen);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(m_folder->rows("select code, gn from log").last(), QStringLiteral("系统管理员|操作员管理"));
    }

    // On a server the import into a database file is not offered, no automatic backup runs, and
    // the status bar counts the clerks connected; backup and restore work on the server.
    void onAServerEveryFunctionIsOfferedButTheFileBackups()
    {
        // The test is skipped when no database server is available.
        QITANG_SERVER_OR_SKIP();
        ServerDatabase database;
        QString error;
        QVERIFY2(database.open(&error), qPrintable(error));
        {
            PostgresEngine server(database.uri());
            // The schema is made on the server with an initial operator row, and the engine is
            // closed before the program connects.
            createSchema(server, InitialRows::Operator);
        }
        // A [database] url in the login file sends the connection to the server, whose dialect is
        // checked as Postgres after login.
        m_folder->writeGbk("login_sd.ini", QStringLiteral("[login1]\r\nip=宿舍服务器\r\njsr=25\r\n[database]\r\nurl=") +
                                               database.uri() + QStringLiteral("\r\n"));
        ScriptedMessages messages;
        startWithLogin("system");
        QTRY_VERIFY(frame()->currentChild());
        QCOMPARE(m_dm->connection.dialect(), SqlDialect::Postgres);
        for (const char* name : {"importAction", "backupAction", "restoreAction", "settingsAction", "operatorsAction",
                                 "residentsAction", "checkInBrowseAction"})
            QVERIFY2(frame()->action(name)->isEnabled(), name);
        // One operator is online, the one this test logged in.
        QCOMPARE(frame()->panelText(3), QStringLiteral("服务器：宿舍服务器（1 人在线）"));
        QVERIFY(!childOf<QLabel>(frame(), "backupAgeLabel")->isVisible());
        saveScreenshot(frame(), QStringLiteral("server-main"));
        QCOMPARE(messages.texts(), QStringList());
        // No backup folder is made on a server start.
        QVERIFY(!QFileInfo::exists(Shared().backupFolder()));
    }

private:
    void startWithLogin(const QString& code)
    {
        // The data module is made only after the fixture's SQL has run against the folder's
        // database.
        m_dm = std::make_unique<DataModule>(m_folder->path(), m_folder->path());
        onModal<LoginDialog>([code](LoginDialog* form) {
            childOf<QLineEdit>(form, "operatorCodeEdit")->setText(code);
            QVERIFY(clickButton(form, "loginButton"));
        });
        m_shell = std::make_unique<ProgramShell>();
        frame()->resize(1280, 800);
        frame()->show();
    }
    ProgramShell& shell() const { return *m_shell; }
    MainWindow* frame() const { return &m_shell->mainWindow(); }
    int countLogRows() const { return m_folder->scalar("select count(*) from log").toInt(); }

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<DataModule> m_dm;
    std::unique_ptr<ProgramShell> m_shell;
};

QTEST_MAIN(RightsTest)
#include "tst_rights.moc"
