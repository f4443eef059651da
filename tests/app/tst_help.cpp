// The manual in the program: F1 in the main window, the login and a modal function window, the
// "帮助" function, a page for every function, and the message when the manual is missing.
#include "app/FunctionTable.h"
#include "app/HelpPages.h"
#include "app/HelpWindow.h"
#include "app/LoginDialog.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "common/ModalDriver.h"
#include "common/ScriptedMessages.h"
#include "common/TestFolder.h"
#include "common/WindowSteps.h"
#include "data/DataModule.h"
#include "premises/BedRegisterWindow.h"
#include "support/SharedValues.h"

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QtTest>

namespace {

// The help window over `window`, when one is open.
HelpWindow* helpOver(const QWidget* window)
{
    // Tests the in-program manual through the main window and the dialogs over it. A page must
    // exist for each function, F1 must open the right page over the login dialog, a modal function
    // window and the main window, and the help function must log a row and reuse a single help
    // window. A missing manual must give one message naming the folders searched. init gives each
    // test fresh shared values, a test folder and a DataModule; login or startShell then builds a
    // ProgramShell whose help points at the built manual, and each onModal callback is set up
    // before the step that opens its dialog. helpOver looks only at a window's direct children and
    // returns the first visible help window.
    for (HelpWindow* help : window->findChildren<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly))
        if (help->isVisible())
            return help;
    return nullptr;
}

QString pageShown(const HelpWindow* help)
{
    // completeBaseName drops the folder and the .html suffix, so a source ending in beds.html
    // gives beds.
    return QFileInfo(help->browser()->source().toLocalFile()).completeBaseName();
}

// Clicks the first link of the page to `href` as the window system delivers a click, which a
// window blocked by a modal one never gets; false when the page has no such link.
bool clickLink(HelpWindow* help, const QString& href)
{
    QTextBrowser* browser = help->browser();
    // Walks every fragment of every block for one whose anchor href matches exactly.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser->document());
            // Aiming at the middle keeps the click inside the link text; for example, a fragment
            // at position 40 with length 6 puts the cursor at 43.
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            browser->setTextCursor(cursor);
            // The link is scrolled into view first, or its rectangle could lie outside the
            // viewport and the click would miss.
            browser->ensureCursorVisible();
            // The cursor rectangle is in viewport coordinates and is mapped to the help window,
            // because the click is sent to that window's handle.
            const QPoint point = browser->viewport()->mapTo(help, browser->cursorRect(cursor).center());
            QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, point);
            return true;
        }
    }
    return false;
}

} // namespace

class HelpTest : public QObject {
    Q_OBJECT

private slots:
    // Program resources are set up once for all the tests.
    void initTestCase() { initProgramResources(); }
    void init()
    {
        // Clears the shared values a previous test left behind.
        resetSharedValues();
        m_folder = std::make_unique<TestFolder>();
        m_dm = std::make_unique<DataModule>(m_folder->path(), m_folder->path());
    }
    void cleanup()
    {
        // Torn down in the reverse order of creation.
        m_shell.reset();
        m_dm.reset();
        m_folder.reset();
    }

    void everyFunctionHasAPageInTheManual()
    {
        // FunctionCode::None is included so the page used when no function applies is also
        // checked.
        QStringList pages = {helpPage(FunctionCode::None)};
        for (const FunctionEntry& entry : FunctionTable::entries())
            pages << helpPage(entry.code);
        // The windows with pages of their own.
        pages << QStringLiteral("first-use") << QStringLiteral("checkout") << QStringLiteral("batch-beds");
        for (const QString& page : pages) {
            // Each page must exist both as a markdown source and as built HTML.
            QVERIFY2(QFileInfo::exists(QStringLiteral(QITANG_MANUAL_SOURCE "/") + page + QStringLiteral(".md")),
                     qPrintable(page));
            QVERIFY2(QFileInfo::exists(QStringLiteral(QITANG_MANUAL_DIR "/") + page + QStringLiteral(".html")),
                     qPrintable(page));
        }
        // Functions with windows of their own are not sent to the index.
        for (const FunctionEntry& entry : FunctionTable::entries())
            if (entry.code != FunctionCode::HomePage && entry.code != FunctionCode::Exit &&
                entry.code != FunctionCode::Help)
                QVERIFY2(helpPage(entry.code) != QStringLiteral("index"), qPrintable(entry.caption));
    }

    void f1InTheLoginOpensTheFirstUsePage()
    {
        QString shown;
        onModal<LoginDialog>([&shown](LoginDialog* form) {
            QTest::keyClick(childOf<QLineEdit>(form, "passwordEdit"), Qt::Key_F1);
            // When no help window opens, shown stays empty and the comparison after startup fails.
            if (HelpWindow* help = helpOver(form)) {
                shown = pageShown(help);
                help->close();
            }
            // The login still goes through, so the shell comes up and the test can finish.
            QVERIFY(clickButton(form, "loginButton"));
        });
        // The shell starts only after the callback is set, so the login dialog it opens finds the
        // callback there.
        startShell();
        QTRY_VERIFY(frame()->currentChild());
        QCOMPARE(shown, QStringLiteral("first-use"));
    }

    void f1InAModalFunctionWindowOpensItsPageThere()
    {
        login();
        QPointer<HelpWindow> seen;
        QString shown;
        bool usable = false;
        onModal<BedRegisterWindow>([&](BedRegisterWindow* beds) {
            // F1 is sent to whatever has the focus, so the window must be active first.
            QVERIFY(QTest::qWaitForWindowActive(beds));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            seen = helpOver(beds);
            if (seen) {
                shown = pageShown(seen);
                // The modal window does not block it: its links answer a click.
                usable = clickLink(seen, "index.html") &&
                         QTest::qWaitFor([&] { return pageShown(seen) == QStringLiteral("index"); }, 2000);
            }
            // Closing the bed window ends its modal run, so the test continues after the button
            // click.
            beds->close();
        });
        QVERIFY(clickButton(frame(), "bedsButton"));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(shown, QStringLiteral("beds"));
        QVERIFY(usable);
        // The QPointer turns null once the help window is deleted.
        QTRY_VERIFY(seen.isNull()); // it went with the window it belonged to
    }

    void helpFunctionAndF1InTheMainWindowOpenTheIndex()
    {
        login();
        QVERIFY(clickButton(frame(), "helpButton"));
        // The help window is looked for at once after the click, with no wait.
        HelpWindow* help = helpOver(frame());
        QVERIFY(help);
        QCOMPARE(pageShown(help), QStringLiteral("index"));
        QCOMPARE(help->windowTitle(), QStringLiteral("帮助：栖棠居务使用手册"));
        QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("第一次使用")));
        QVERIFY(!help->isModal());
        // A link of the page leads to the next page; the main window keeps one help window.
        QVERIFY(clickLink(help, "beds.html"));
        QTRY_COMPARE(pageShown(help), QStringLiteral("beds"));
        QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("空铺查看")));
        // The screenshot call must return a non-empty result.
        QVERIFY(!saveScreenshot(help, QStringLiteral("help-beds")).isEmpty());
        // The main window is made active again first, because the help window took the activation.
        frame()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame()));
        QTest::keyClick(frame(), Qt::Key_F1);
        // A second F1 reuses the open help window and sends it back to the index instead of making
        // another.
        QCOMPARE(frame()->findChildren<HelpWindow*>().size(), 1);
        QCOMPARE(pageShown(help), QStringLiteral("index"));
        // The help function writes a log row whose gn names it.
        QCOMPARE(m_folder->rows("select gn from log").last(), QStringLiteral("帮助"));
    }

    void missingManualNamesWhereItWasLookedFor()
    {
        login();
        // The program folder is pointed at an empty test folder, so the manual is found in neither
        // place looked at.
        TestFolder empty(false);
        m_shell->help().setProgramFolder(empty.path());
        ScriptedMessages messages;
        QVERIFY(clickButton(frame(), "helpButton"));
        // No help window opens; exactly one message is shown instead.
        QVERIFY(!helpOver(frame()));
        QCOMPARE(messages.shown().size(), 1);
        const QString text = messages.lastText();
        QVERIFY2(text.startsWith(QStringLiteral("没有找到使用手册")), qPrintable(text));
        // The message names both places looked at, manual/ inside the program folder and
        // ../share/qitang/manual from it, in native separators.
        QVERIFY(text.contains(QDir::toNativeSeparators(empty.file(QStringLiteral("manual/")))));
        QVERIFY(text.contains(
            QDir::toNativeSeparators(QDir::cleanPath(empty.file(QStringLiteral("../share/qitang/manual"))))));
    }

private:
    void startShell()
    {
        m_shell = std::make_unique<ProgramShell>();
        // The help is given the parent of the built manual folder, from which it finds manual/ the
        // way it does in the missing-manual case.
        m_shell->help().setProgramFolder(QStringLiteral(QITANG_MANUAL_DIR "/.."));
        frame()->resize(1280, 800);
        frame()->show();
    }
    void login()
    {
        // Logs in with whatever the dialog shows, typing nothing.
        onModal<LoginDialog>([](LoginDialog* form) { QVERIFY(clickButton(form, "loginButton")); });
        startShell();
        QTRY_VERIFY(frame()->currentChild());
    }
    // Valid only after startShell has built the shell.
    MainWindow* frame() const { return &m_shell->mainWindow(); }

    // Created in init and destroyed in reverse order in cleanup.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<DataModule> m_dm;
    std::unique_ptr<ProgramShell> m_shell;
};

QTEST_MAIN(HelpTest)
#include "tst_help.moc"
