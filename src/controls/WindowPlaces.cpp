#include "controls/WindowPlaces.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {

bool fixedSize(const QWidget* window)
{
    return window->minimumSize() == window->maximumSize();
}

// A place is still on a screen when both ends of its top edge are: the title bar can be
// reached and the window dragged back, also across two screens side by side.
bool onScreen(const QRect& place)
{
    return QGuiApplication::screenAt(place.topLeft()) && QGuiApplication::screenAt(place.topRight());
}

} // namespace

WindowPlaces::WindowPlaces(const QString& settingsFile) : m_file(settingsFile)
{
    qApp->installEventFilter(this);
}

WindowPlaces::~WindowPlaces()
{
    qApp->removeEventFilter(this);
}

bool WindowPlaces::remembers(const QWidget* window)
{
    if (!window || !window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    // The program's windows have classes of their own; a bare one is a window being destroyed
    // (its class is then the base's) or a stand-in of a test.
    const QMetaObject* kind = window->metaObject();
    if (kind == &QWidget::staticMetaObject || kind == &QDialog::staticMetaObject ||
        kind == &QMainWindow::staticMetaObject)
        return false;
    for (const char* standard : {"QMessageBox", "QFileDialog", "QAbstractPrintDialog", "QPageSetupDialog",
                                 "QProgressDialog", "QInputDialog", "QColorDialog", "QFontDialog", "QErrorMessage"})
        if (window->inherits(standard))
            return false;
    return true;
}

void WindowPlaces::restore(QWidget* window) const
{
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(QString::fromLatin1(window->metaObject()->className()));
    if (!settings.contains(QStringLiteral("x")) || !settings.contains(QStringLiteral("y")))
        return;
    const QPoint position(settings.value(QStringLiteral("x")).toInt(), settings.value(QStringLiteral("y")).toInt());
    QSize size = window->size();
    const bool resizable = !fixedSize(window);
    if (resizable) {
        const QSize saved(settings.value(QStringLiteral("width")).toInt(),
                          settings.value(QStringLiteral("height")).toInt());
        if (saved.isValid())
            size = saved.expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
    }
    if (!onScreen(QRect(position, size)))
        return;
    const bool maximised = settings.value(QStringLiteral("maximized")).toBool();
    if (resizable) {
        if (window->isMaximized() && !maximised)
            window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
        window->resize(size);
    }
    window->move(position);
    if (resizable && maximised)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void WindowPlaces::save(const QWidget* window) const
{
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(QString::fromLatin1(window->metaObject()->className()));
    // A maximised window keeps the place it goes back to (its frame's, as for the others).
    const bool maximised = window->isMaximized();
    const QPoint frameOffset = window->geometry().topLeft() - window->pos();
    const QRect place =
        maximised ? window->normalGeometry().translated(-frameOffset) : QRect(window->pos(), window->size());
    settings.setValue(QStringLiteral("x"), place.x());
    settings.setValue(QStringLiteral("y"), place.y());
    if (!fixedSize(window)) {
        settings.setValue(QStringLiteral("width"), place.width());
        settings.setValue(QStringLiteral("height"), place.height());
        settings.setValue(QStringLiteral("maximized"), maximised);
    }
    settings.endGroup();
    settings.sync();
}

bool WindowPlaces::eventFilter(QObject* watched, QEvent* event)
{
    // Only what the program does (show, close) counts: a window minimised or covered by the
    // desktop gets spontaneous events.
    if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || event->spontaneous())
        return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !remembers(window))
        return false;
    if (event->type() == QEvent::Show)
        restore(window);
    else
        save(window);
    return false;
}
