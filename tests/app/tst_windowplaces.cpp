// Windows come back where they were left: a resizable window with its size, a fixed one with
// its position only, the main window maximised or not, and never onto a place off the screens.
#include "app/AboutDialog.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "common/TestFolder.h"
#include "controls/WindowPlaces.h"
#include "support/SharedValues.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QtTest>

// Each test gets a fresh TestFolder and a WindowPlaces bound to that folder's windows.ini, so
// places stored by one test never reach the next; stored() reads the same file back to check what
// the windows wrote.
class WindowPlacesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initProgramResources(); }
    void init()
    {
        resetSharedValues();
        m_folder = std::make_unique<TestFolder>(false);
        // The WindowPlaces object is made after the folder because it is given a path inside it;
        // cleanup() releases the two in the opposite order.
        m_places = std::make_unique<WindowPlaces>(m_folder->file(QStringLiteral("windows.ini")));
    }
    void cleanup()
    {
        // The places object goes before the folder that holds its file.
        m_places.reset();
        m_folder.reset();
    }

    void resizableWindowComesBackWithItsSize()
    {
        QPointer<HelpWindow> help = new HelpWindow(m_folder->path(), nullptr);
        help->show();
        QVERIFY(QTest::qWaitForWindowExposed(help));
        // The window is moved and resized only after it is exposed, so the stored place is the one
        // set here and not the place it first opened at.
        help->move(40, 30);
        help->resize(500, 380);
        help->close(); // freed on close
        // The stored width is read only once the QPointer has turned null, that is after the
        // window has been deleted.
        QTRY_VERIFY(help.isNull());
        QCOMPARE(stored(QStringLiteral("HelpWindow/width")), QVariant(500));

        auto* again = new HelpWindow(m_folder->path(), nullptr);
        again->show();
        QVERIFY(QTest::qWaitForWindowExposed(again));
        // A second window of the same class opens where the first was left: at 40,30 and 500×380.
        QCOMPARE(again->pos(), QPoint(40, 30));
        QCOMPARE(again->size(), QSize(500, 380));
        delete again;
    }

    void fixedWindowKeepsOnlyItsPosition()
    {
        {
            AboutDialog about;
            about.show();
            QVERIFY(QTest::qWaitForWindowExposed(&about));
            about.move(60, 50);
            about.close();
        }
        QCOMPARE(stored(QStringLiteral("AboutDialog/x")), QVariant(60));
        // No width key is written for the fixed dialog, so its size can never be taken from the
        // file.
        QVERIFY(!stored(QStringLiteral("AboutDialog/width")).isValid());
        AboutDialog about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.pos(), QPoint(60, 50));
        // The size comes from the dialog itself, 360×180, while the position comes from the file.
        QCOMPARE(about.size(), QSize(360, 180));
    }

    void mainWindowKeepsItsState()
    {
        {
            MainWindow frame;
            frame.showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            // Shown maximised, then returned to normal and given a geometry, so on close the
            // normal geometry is stored and the window is stored as not maximised.
            frame.showNormal();
            frame.setGeometry(20, 10, 640, 420);
            frame.close();
        }
        {
            // The program starts it maximised; it was left in a window of its own.
            MainWindow frame;
            frame.showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            // The stored state wins over showMaximized(): the window comes back unmaximised, at
            // the geometry stored before.
            QVERIFY(!frame.isMaximized());
            QCOMPARE(frame.geometry(), QRect(20, 10, 640, 420));
            frame.showMaximized();
            QTRY_VERIFY(frame.isMaximized());
            frame.close();
        }
        // Closed while maximised, the window stores the flag as true but keeps the normal
        // geometry, with its width of 640.
        QCOMPARE(stored(QStringLiteral("MainWindow/maximized")), QVariant(true));
        QCOMPARE(stored(QStringLiteral("MainWindow/width")), QVariant(640)); // where it goes back to
        MainWindow frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // A plain show() still ends maximised because of the stored flag; QTRY waits in case the
        // state changes after exposure.
        QTRY_VERIFY(frame.isMaximized());
    }

    void placeOffTheScreensIsIgnored_data()
    {
        // Each place is built from the primary screen's available area, so it lies off the screen
        // whatever its size; with a screen running from x 0 to 1919 the first row starts at x
        // 2019, and the third spans 1719 to 2118, only partly off.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::addColumn<QRect>("place");
        QTest::newRow("right of every screen") << QRect(screen.right() + 100, 40, 400, 300);
        QTest::newRow("above the screen") << QRect(40, screen.top() - 500, 400, 300);
        QTest::newRow("right end off the screen") << QRect(screen.right() - 200, 40, 400, 300);
        QTest::newRow("left of the screen") << QRect(screen.left() - 420, 40, 400, 300);
    }
    void placeOffTheScreensIsIgnored()
    {
        QFETCH(QRect, place);
        {
            // The place is written straight into windows.ini inside its own scope, so the
            // QSettings is destroyed, and its values written, before the window reads them.
            QSettings settings(m_folder->file(QStringLiteral("windows.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("HelpWindow/x"), place.x());
            settings.setValue(QStringLiteral("HelpWindow/y"), place.y());
            settings.setValue(QStringLiteral("HelpWindow/width"), place.width());
            settings.setValue(QStringLiteral("HelpWindow/height"), place.height());
        }
        HelpWindow help(m_folder->path(), nullptr);
        // The window is a stack object, so it must not delete itself when it closes.
        help.setAttribute(Qt::WA_DeleteOnClose, false);
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        // Neither the stored position nor the stored size may be used, and the top-left corner
        // must land on some screen.
        QVERIFY(help.pos() != place.topLeft());
        QVERIFY(help.size() != place.size());
        QVERIFY(QGuiApplication::screenAt(help.pos()));
    }

    void qtOwnDialogsPlaceThemselves()
    {
        AboutDialog about;
        // remembers() is true for the program's own dialog and false for Qt's message box, Qt's
        // file dialog and a plain widget.
        QVERIFY(WindowPlaces::remembers(&about));
        QMessageBox box;
        QVERIFY(!WindowPlaces::remembers(&box));
        QFileDialog files;
        QVERIFY(!WindowPlaces::remembers(&files));
        QWidget plain;
        QVERIFY(!WindowPlaces::remembers(&plain));
    }

private:
    QVariant stored(const QString& key) const
    {
        return QSettings(m_folder->file(QStringLiteral("windows.ini")), QSettings::IniFormat).value(key);
    }

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<WindowPlaces> m_places;
};

QTEST_MAIN(WindowPlacesTest)
#include "tst_windowplaces.moc"
