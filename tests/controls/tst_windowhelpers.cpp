// The window helpers every window uses: first-show steps, the long-lived dialog, centring and
// field captions.
#include "common/ScriptedMessages.h"
#include "controls/WindowHelpers.h"
#include "support/SharedValues.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <stdexcept>

namespace {

// Test dialog whose private constructor counts instances, so the test can see how often
// longLivedDialog's factory actually ran.
class OneDialog : public QDialog {
public:
    static OneDialog& instance()
    {
        // The test below expects this to return the same object on every call until that object is
        // deleted, and then to call the factory again.
        return longLivedDialog<OneDialog>([] { return new OneDialog; });
    }
    // Starts at 0 and rises by one per construction, so it counts factory runs and not instance()
    // calls.
    static int created;

private:
    OneDialog() { ++created; }
};
int OneDialog::created = 0;

} // namespace

class WindowHelpersTest : public QObject {
    Q_OBJECT

private slots:
    void firstShowStepsRunOnceWhenShown()
    {
        QWidget window;
        int runs = 0;
        bool visibleDuringSteps = false;
        // The lambda captures the window by reference, so it can record whether the widget already
        // counts as visible when the steps run.
        runOnFirstShow(&window, [&] {
            ++runs;
            visibleDuringSteps = window.isVisible();
        });
        QCOMPARE(runs, 0); // not at construction
        window.show();
        // The steps must run synchronously inside show(), with the window already visible.
        QCOMPARE(runs, 1); // before show() returns
        QVERIFY(visibleDuringSteps);
        window.hide();
        window.show();
        // Hiding and showing again must not repeat the steps.
        QCOMPARE(runs, 1);
    }

    void afterPaintStepsWaitForTheEventLoop()
    {
        QWidget window;
        int runs = 0;
        runOnFirstShow(
            &window, [&] { ++runs; }, FirstShow::AfterPaint);
        window.show();
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
        window.hide();
        window.show();
        QCoreApplication::processEvents(); // a second zero-timer would have run by now
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }

    void anErrorInTheStepsIsShownNotThrown()
    {
        // Collects the texts of shown messages, so the test can check that the exception's text
        // reaches the user and show() returns normally.
        ScriptedMessages messages;
        QWidget window;
        runOnFirstShow(&window, [] { throw std::runtime_error("first show failed"); });
        window.show();
        QCOMPARE(messages.texts(), QStringList{"first show failed"});
    }

    void theCodeBeforeTheWindowComesBack()
    {
        // Starts from reset shared values so codes left by other tests cannot decide the outcome.
        resetSharedValues();
        Shared().previousFunctionCode = FunctionCode::HomePage;
        Shared().currentFunctionCode = FunctionCode::About;
        {
            // While the guard is alive the current code is untouched; its destruction sets the
            // current code back to the previous one, HomePage.
            RestoreFunctionCodeOnExit guard;
            QCOMPARE(Shared().currentFunctionCode, FunctionCode::About);
        }
        QCOMPARE(Shared().currentFunctionCode, FunctionCode::HomePage);
    }

    void longLivedDialogIsOneInstanceUntilDeleted()
    {
        OneDialog& first = OneDialog::instance();
        QCOMPARE(&OneDialog::instance(), &first);
        QCOMPARE(OneDialog::created, 1);
        delete &first; // freed behind its back: the next use makes a new one
        OneDialog::instance();
        QCOMPARE(OneDialog::created, 2);
    }

    void centreOverPutsTheMiddlesTogether()
    {
        QWidget big;
        big.setGeometry(100, 80, 600, 400);
        big.show();
        QWidget small;
        small.resize(200, 100);
        centreOver(&small, &big);
        // small is 200 by 100, so its half size is (100, 50); with big's frame centre at, say,
        // (400, 280), small's top-left must land at (300, 230).
        QCOMPARE(small.pos(), big.frameGeometry().center() - QPoint(100, 50));
        QWidget unsized; // no window to centre over: the middle of the screen
        // With no window to centre over, the widget's centre must fall inside the primary screen's
        // available area.
        centreOver(&unsized, nullptr);
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(unsized.geometry().center()));
    }

    void captionLabelIsRightAlignedWithItsBuddy()
    {
        QWidget parent;
        auto* edit = new QLineEdit(&parent);
        // The label must be parented to the given widget, keep the text as given, align right and
        // vertically centred, and take the edit as its buddy.
        QLabel* label = captionLabel(QStringLiteral("名称："), &parent, edit);
        QCOMPARE(label->parentWidget(), &parent);
        QCOMPARE(label->text(), QStringLiteral("名称："));
        QCOMPARE(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(label->buddy(), edit);
    }
};

QTEST_MAIN(WindowHelpersTest)
#include "tst_windowhelpers.moc"
