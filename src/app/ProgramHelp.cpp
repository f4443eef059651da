/*
 * Opens the user manual in a help window. An application-wide event filter turns a plain F1 in any
 * ordinary window or dialog into open() with that window's page. open() finds the manual folder,
 * reuses a visible help window of that window or makes a new one as its child, then brings it to
 * the front.
 */
#include "app/ProgramHelp.h"

#include "app/HelpPages.h"
#include "app/HelpWindow.h"
#include "controls/Guarded.h"
#include "support/DataFolder.h"
#include "support/MessageService.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QWidget>

ProgramHelp::ProgramHelp(const QString& programFolder) : m_programFolder(programFolder)
{
    // Filtering on the application sees every widget's key presses before the widget itself does.
    qApp->installEventFilter(this);
}

ProgramHelp::~ProgramHelp()
{
    qApp->removeEventFilter(this);
}

HelpWindow* ProgramHelp::open(QWidget* from, const QString& page)
{
    QStringList searched;
    const QString folder = DataFolder::manualFolder(m_programFolder, &searched);
    if (folder.isEmpty()) {
        QStringList places;
        for (const QString& place : searched)
            places << QDir::toNativeSeparators(place);
        showInfo(QStringLiteral("没有找到使用手册。找过这些文件夹：\n") + places.join(QLatin1Char('\n')));
        return nullptr;
    }
    // Parented to the top-level window, the help window is destroyed along with it.
    QWidget* owner = from ? from->window() : nullptr;
    HelpWindow* help = nullptr;
    // One help window for each window; a closed one is on its way out.
    if (owner)
        for (HelpWindow* open : owner->findChildren<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly))
            if (open->isVisible())
                help = open;
    if (!help)
        help = new HelpWindow(folder, owner);
    help->showPage(page);
    help->show();
    help->raise();
    help->activateWindow();
    return help;
}

bool ProgramHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !widget)
        return false;
    QWidget* window = widget->window();
    const Qt::WindowType type = window->windowType();
    // Menus and other pop-ups, and the help window itself, keep their keys.
    if ((type != Qt::Window && type != Qt::Dialog) || qobject_cast<HelpWindow*>(window))
        return false;
    runGuarded([&] { open(window, helpPageFor(window)); });
    // The key is consumed even when the manual is missing, so the widget never also receives this
    // F1.
    return true;
}
