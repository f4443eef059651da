// The main window end to end: login at first show, the home page, the dispatcher's log rows
// and status bar, the about window, the exit, and the toolbar of functions.
#include "app/AboutDialog.h"
#include "app/LoginDialog.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "common/ModalDriver.h"
#include "common/ScriptedMessages.h"
#include "common/TestFolder.h"
#include "common/WindowSteps.h"
#include "data/DataModule.h"
#include "premises/BedRegisterWindow.h"
#include "support/IdentityNumbers.h"
#include "support/SharedValues.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initProgramResources(); }
    void init()
    {
        resetSharedValues();
        regionTable().clear();
        m_folder = std::make_unique<TestFolder>();
        // The region code file is copied from the installed files into the test folder; the region
        // table cleared just above stays empty until a login succeeds, which the first two tests
        // check from both sides.
        QFile::copy(QStringLiteral(QITANG_INSTALL_DIR "/regioncode.dat"), m_folder->file("regioncode.dat"));
        // The login file is written in GBK with CRLF line ends; its ip value is what the status
        // bar shows as the server, as "服务器：宿舍服务器" in the first test.
        m_folder->writeGbk("login_sd.ini", QStringLiteral("[login1]\r\nip=宿舍服务器\r\njsr=25\r\n"));
        // The data module works in the test folder, so the log rows that logRows reads come from
        // this folder's database.
        m_dm = std::make_unique<DataModule>(m_folder->path(), m_folder->path());
    }
    void cleanup()
    {
        // Teardown runs in the reverse of the order the objects are made: the shell first, then
        // the data module, then the folder they work in.
        m_shell.reset();
        m_dm.reset();
        m_folder.reset();
    }

    // An empty password logs in as the system administrator, and the dispatcher writes two log
    // rows: one for going online and one for the home page.
    void loginOpensTheHomePageAndLogsBothSteps()
    {
        ScriptedMessages messages;
        startWithLogin(QString());
        // QTRY is needed because the login dialog is modal and is answered from the event loop by
        // the handler registered in startWithLogin.
        QTRY_VERIFY(frame()->currentChild());
        QVERIFY(messages.shown().isEmpty());
        QCOMPARE(frame()->panelText(0), QStringLiteral("当前窗体：主页..."));
        QCOMPARE(frame()->panelText(1), QStringLiteral("操作员：系统管理员"));
        // Only the prefix is compared: the login date is followed by more text, which would make
        // an exact match depend on the clock.
        QVERIFY(frame()->panelText(2).startsWith(QStringLiteral("登录日期：") +
                                                 QDate::currentDate().toString("yyyy-MM-dd")));
        QCOMPARE(frame()->panelText(3), QStringLiteral("服务器：宿舍服务器"));
        QCOMPARE(Shared().currentFunctionCode, FunctionCode::HomePage);
        QCOMPARE(frame()->currentChild()->windowTitle(), QStringLiteral("主页..."));
        // Exactly one MDI child exists after login; the end of this test checks that this count
        // survives a second home page request.
        QCOMPARE(frame()->mdiArea()->subWindowList().size(), 1);
        QCOMPARE(logRows(), (QStringList{QStringLiteral("系统管理员|用户上线"), QStringLiteral("系统管理员|主页...")}));
        QVERIFY(regionTable().size() > 3000); // loaded after the login
        QCOMPARE(regionNameOf(u"110101"), QStringLiteral("北京市东城区"));

        // The home page again replaces the child instead of adding one.
        QVERIFY(triggerAction(frame()->action("homePageAction")));
        // The action may be handled only after the event loop runs, so the count is polled rather
        // than read once.
        QTRY_COMPARE(frame()->mdiArea()->subWindowList().size(), 1);
    }

    void cancelledLoginOpensNothing()
    {
        ScriptedMessages messages;
        // Cancel is pressed instead of login, so the shell must show no child, no operator and no
        // region data, and must open no connection.
        onModal<LoginDialog>([](LoginDialog* form) { QVERIFY(clickButton(form, "cancelButton")); });
        m_shell = std::make_unique<ProgramShell>();
        frame()->show();
        // Both conditions are awaited together: the flag alone could be set before the modal
        // dialog has gone.
        QTRY_VERIFY(Shared().loginCancelled && !QApplication::activeModalWidget());
        QVERIFY(!frame()->currentChild());
        QCOMPARE(frame()->panelText(1), QStringLiteral("操作员："));
        QVERIFY(regionTable().isEmpty());
        QVERIFY(!m_dm->connection.connected());
        // A QPointer turns null when the window is deleted, which proves that destroying the shell
        // also destroys the frame.
        QPointer<MainWindow> watched = frame();
        m_shell.reset(); // destroying the frame writes nothing without a connection
        QVERIFY(watched.isNull());
        QVERIFY(logRows().isEmpty());
        QVERIFY(messages.shown().isEmpty());
    }

    void aboutWindowGivesTheFunctionCodeBack()
    {
        startWithLogin(QString());
        QTRY_VERIFY(frame()->currentChild());
        bool seen = false;
        QString version;
        QString release;
        // The texts are read while the dialog is open, because it is only reachable inside this
        // handler; during that time the current function code must be About.
        onModal<AboutDialog>([&](AboutDialog* about) {
            seen = about->windowTitle() == QStringLiteral("关于...") &&
                   Shared().currentFunctionCode == FunctionCode::About;
            version = childOf<QLabel>(about, "versionLabel")->text();
            release = childOf<QLabel>(about, "releaseLabel")->text();
            about->accept();
        });
        QVERIFY(clickButton(frame(), "aboutButton"));
        QTRY_VERIFY(seen);
        // The old text stays, and the release built (the project's version) stands beside it.
        QCOMPARE(version, QStringLiteral("Version 2010.8"));
        QCOMPARE(release, QStringLiteral("版本 " QITANG_PROJECT_VERSION));
        // After the dialog closes, the current code returns to the home page and the previous code
        // stays HomePage, yet the status bar keeps "关于...".
        QTRY_COMPARE(Shared().currentFunctionCode, FunctionCode::HomePage);
        QCOMPARE(Shared().previousFunctionCode, FunctionCode::HomePage);
        QCOMPARE(frame()->panelText(0), QStringLiteral("当前窗体：关于..."));
        QCOMPARE(logRows().last(), QStringLiteral("系统管理员|关于..."));
    }

    void shortcutOpensTheSameWindowAsItsButton()
    {
        startWithLogin(QString());
        QTRY_VERIFY(frame()->currentChild());
        int opened = 0;
        // Each opening of the bed register counts one when its title and function code are right,
        // then the window is rejected and closed so the next opening can be seen.
        auto closeRegister = [&opened](BedRegisterWindow* beds) {
            opened +=
                beds->windowTitle() == QStringLiteral("铺位信息") && Shared().currentFunctionCode == FunctionCode::Beds;
            beds->reject();
            beds->close();
        };
        onModal<BedRegisterWindow>(closeRegister);
        // A key click reaches the frame's shortcuts only when the frame is the active window.
        frame()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame()));
        // Ctrl+F is the beds action's shortcut, the same one the toolbar test checks.
        QTest::keyClick(frame(), Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(opened, 1);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        onModal<BedRegisterWindow>(closeRegister);
        QVERIFY(clickButton(frame(), "bedsButton"));
        QTRY_COMPARE(opened, 2);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // mid(2) skips the two rows written by the login, leaving one row for each of the two
        // openings.
        QCOMPARE(logRows().mid(2),
                 (QStringList{QStringLiteral("系统管理员|铺位信息"), QStringLiteral("系统管理员|铺位信息")}));
        QCOMPARE(frame()->panelText(0), QStringLiteral("当前窗体：铺位信息"));
        QCOMPARE(Shared().previousFunctionCode, FunctionCode::Beds);
    }

    void exitLogsTheExitThenTheLogout()
    {
        startWithLogin(QString());
        QTRY_VERIFY(frame()->currentChild());
        // Exit hides the frame and removes its child and logs "退出"; the logout row is written only
        // when the shell is destroyed below.
        QVERIFY(clickButton(frame(), "exitButton"));
        QTRY_VERIFY(!frame()->isVisible());
        QTRY_VERIFY(!frame()->currentChild());
        m_shell.reset();
        QCOMPARE(logRows().mid(2),
                 (QStringList{QStringLiteral("系统管理员|退出"), QStringLiteral("系统管理员|用户下线")}));
    }

    void toolbarShowsEveryFunctionInOrder()
    {
        // No login is run here: the frame is never shown, so the status panels keep their bare
        // labels, with "登录时间：" in place of the "登录日期：" text a login writes.
        m_shell = std::make_unique<ProgramShell>();
        QCOMPARE(frame()->windowTitle(), QStringLiteral("栖棠居务"));
        auto* toolbar = childOf<QToolBar>(frame(), "toolBar");
        QStringList seen;
        for (QAction* action : toolbar->actions()) {
            // Separators are recorded as "|" and the home page button's action is skipped after
            // checking it is hidden, so the joined string lists only the visible functions.
            if (action->isSeparator())
                seen << "|";
            else if (QWidget* widget = toolbar->widgetForAction(action);
                     widget && widget->objectName() == "homePageButton")
                QVERIFY(!action->isVisible());
            else
                seen << action->text();
        }
        QCOMPARE(
            seen.join(' '),
            QStringLiteral("更改密码 部门设置 | 铺位信息 人员管理 | 事件记录 联系表 | 入住查看 退房浏览 "
                           "入住概况 月度收费 收款 欠费 | 数据备份 数据恢复 导入数据 系统设置 操作员管理 操作记录 | "
                           "帮助 供应商信息 退出"));
        QCOMPARE(frame()->action("bedsAction")->shortcut(), QKeySequence("Ctrl+F"));
        QCOMPARE(frame()->action("residentsAction")->shortcut(), QKeySequence("Ctrl+R"));
        QCOMPARE(frame()->action("backupAction")->shortcut(), QKeySequence("Ctrl+B"));
        // Only the beds action's category property is checked, and it must read "client".
        QCOMPARE(frame()->action("bedsAction")->property("category").toString(), QStringLiteral("client"));
        QVERIFY(frame()->action("aboutAction")->isEnabled());
        QVERIFY(frame()->action("exitAction")->isEnabled());
        QVERIFY(frame()->action("bedsAction")->isEnabled());
        QVERIFY(frame()->action("passwordAction")->isEnabled());
        QVERIFY(frame()->action("checkInBrowseAction")->isEnabled());
        QVERIFY(frame()->action("checkOutBrowseAction")->isEnabled());
        QStringList panels;
        for (int i = 0; i < 4; ++i)
            panels << frame()->panelText(i);
        QCOMPARE(panels, (QStringList{QStringLiteral("当前窗体："), QStringLiteral("操作员："),
                                      QStringLiteral("登录时间："), QStringLiteral("服务器：")}));
    }

    void qtOwnTextsSpeakChinese()
    {
        // Qt's own translations must load for Qt's built-in button and menu texts to appear in
        // Chinese.
        QVERIFY(loadQtTranslations());
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("复制(&C)"));
    }

private:
    // The login handler is registered before the shell is made, because the shell raises the login
    // dialog when the frame is first shown.
    void startWithLogin(const QString& password)
    {
        onModal<LoginDialog>([password](LoginDialog* form) {
            childOf<QLineEdit>(form, "passwordEdit")->setText(password);
            QVERIFY(clickButton(form, "loginButton"));
        });
        m_shell = std::make_unique<ProgramShell>();
        frame()->resize(1280, 800); // room for every toolbar button
        frame()->show();
    }
    MainWindow* frame() const { return &m_shell->mainWindow(); }
    // Each log row is read as code and gn joined by "|", in the order the rows were written.
    QStringList logRows() const { return m_folder->rows("select code, gn from log"); }

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<DataModule> m_dm;
    std::unique_ptr<ProgramShell> m_shell;
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
