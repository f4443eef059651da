// The program's icon on its windows: the login dialog, the main window and a function window
// show the drawing that the package installs into the icon theme.
#include "app/LoginDialog.h"
#include "app/ProgramIdentity.h"
#include "app/StartUp.h"
#include "common/ConnectedModule.h"
#include "premises/BedRegisterWindow.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

// Each window's icon is compared pixel by pixel with the SVG the package installs.
class ProgramIdentityTest : public QObject {
    Q_OBJECT

private:
    // The SVG is rendered onto a transparent premultiplied ARGB image of the asked size, the
    // format every shown icon is converted to before the exact comparison.
    static QImage installedIcon(int size)
    {
        QSvgRenderer renderer(QStringLiteral(QITANG_INSTALL_DIR "/../src/app/icons/qitang.svg"));
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, size, size));
        return image;
    }

private slots:
    void initTestCase()
    {
        initProgramResources();
        // The identity is applied before any window is made in the test that follows.
        applyProgramIdentity();
    }

    void everyWindowShowsTheInstalledIcon()
    {
        ConnectedModule module;
        ProgramShell shell;
        LoginDialog login;
        BedRegisterWindow beds;
        for (int size : {16, 32, 48}) {
            const QImage expected = installedIcon(size);
            // The login dialog, the main window and one function window are each checked at 16, 32
            // and 48 pixels; a failure names the window and the size.
            for (QWidget* window : std::initializer_list<QWidget*>{&login, &shell.mainWindow(), &beds}) {
                const QImage shown = window->windowIcon()
                                         .pixmap(size, size)
                                         .toImage()
                                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
                QVERIFY2(shown == expected,
                         qPrintable(QStringLiteral("%1 at %2 px").arg(window->objectName()).arg(size)));
            }
        }
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("qitang"));
    }
};

QTEST_MAIN(ProgramIdentityTest)
#include "tst_programidentity.moc"
