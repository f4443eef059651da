/*
 * Carries out the steps of the picture walk and ends the whole program at the first step that
 * fails. The output folder and the cleanup steps live in function-local statics: setOutputFolder
 * and setCleanup fill them in, and outputFile, savePixmap and stop read them, so the folder has to
 * be set before the first picture is saved. Every check goes through require, which calls stop.
 * Each saved picture prints its path on stdout.
 */
#include "PictureSteps.h"

#include "common/ScriptedMessages.h"
#include "common/WindowSteps.h"
#include "controls/DataGrid.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace PictureSteps {

namespace {

// Empty until setOutputFolder assigns it. outputFile reads it on every call, so changing it later
// redirects only the pictures saved after the change.
QString& folder()
{
    static QString path;
    return path;
}

// An empty std::function until setCleanup runs. stop tests it before calling it, so a stop with no
// cleanup set just exits.
std::function<void()>& cleanup()
{
    static std::function<void()> steps;
    return steps;
}

} // namespace

// Fails both for a null pixmap and for a save that cannot write. The null test comes first, so
// save is never tried on a null pixmap. The path is flushed at once because a later stop ends the
// process with _Exit, which flushes no stdio buffers.
void savePixmap(const QPixmap& picture, const QString& name)
{
    const QString path = outputFile(name);
    require(!picture.isNull() && picture.save(path), QStringLiteral("cannot write ") + path);
    std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);
}

void stop(const QString& what)
{
    std::fprintf(stderr, "screenshots: %s\n", qPrintable(what));
    std::fflush(stderr);
    // The cleanup runs before leaving because _Exit skips destructors and atexit handlers, so
    // nothing else would run it afterwards.
    if (cleanup())
        cleanup()();
    // Out at once: the walk may stand inside a window's modal loop.
    std::_Exit(1);
}

void require(bool condition, const QString& what)
{
    if (!condition)
        stop(what);
}

void setCleanup(std::function<void()> steps)
{
    cleanup() = std::move(steps);
}

void setOutputFolder(const QString& path)
{
    folder() = path;
}

QString outputFile(const QString& name)
{
    // For example, the folder "/tmp/pics" and the name "login" give "/tmp/pics/login.png". The '/'
    // is added here, so the folder is given without a trailing one.
    return folder() + u'/' + name + QStringLiteral(".png");
}

void settle(int ms)
{
    // QTest::qWait keeps processing events while it waits, so timers, layouts and deferred reads
    // run. A plain sleep would freeze them.
    QTest::qWait(ms);
}

void savePicture(QWidget* window, const QString& name, int settleMs)
{
    if (settleMs > 0)
        settle(settleMs);
    // QWidget::grab renders only the widget itself, so windows lying over it are left out.
    // saveScreen is the step that includes them.
    savePixmap(window->grab(), name);
}

void saveScreen(QWidget* window, const QString& name)
{
    settle(400);
    const QRect area = window->frameGeometry();
    // frameGeometry is in global coordinates and includes the frame. grabWindow(0, …) takes that
    // rectangle from the whole screen, so anything on top of the window shows in the picture.
    savePixmap(window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()), name);
}

void triggerOrStop(QAction* action)
{
    // The object name is read only when the action exists, so a null action is reported as
    // "(missing)" and is never dereferenced.
    require(action && triggerAction(action), QStringLiteral("the action %1 cannot be triggered")
                                                 .arg(action ? action->objectName() : QStringLiteral("(missing)")));
}

void clickOrStop(QWidget* window, const QString& button)
{
    require(clickButton(childOf<QAbstractButton>(window, button)),
            QStringLiteral("%1 of %2 cannot be clicked").arg(button, window->objectName()));
}

void clickRow(DataGrid* grid, const QString& columnName, const QString& text)
{
    const GridColumn* column = grid->column(columnName);
    require(column, QStringLiteral("no column %1 in %2").arg(columnName, grid->objectName()));
    int row = 0;
    // A linear search on the column's shown text. The first match wins, so when several rows show
    // the same text the topmost one is clicked.
    while (row < grid->totalRows() && grid->cellText(row, column) != text)
        ++row;
    require(row < grid->totalRows(), QStringLiteral("no row of %1 shows %2").arg(grid->objectName(), text));
    QTableView* view = grid->view();
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index, QAbstractItemView::PositionAtCenter);
    settle(50);
    // The click aims at the column under the middle of the viewport, not at column 0, so it lands
    // on a visible cell whatever the horizontal scroll.
    const QRect cell = view->visualRect(view->model()->index(row, view->columnAt(view->viewport()->width() / 2)));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    settle(50);
}

void scrollToRow(DataGrid* grid, int row)
{
    require(row >= 0 && row < grid->totalRows(), QStringLiteral("%1 has no row %2").arg(grid->objectName()).arg(row));
    // The rows are read as the grid scrolls down to them.
    QAbstractItemModel* rows = grid->view()->model();
    // totalRows, checked above, can exceed what the model holds so far. Rows are fetched until the
    // wanted one exists or nothing more can be fetched, because scrollTo needs a row that is
    // already in the model.
    while (rows->rowCount() <= row && rows->canFetchMore(QModelIndex()))
        rows->fetchMore(QModelIndex());
    settle(50); // the scroll bar takes in the rows read
    grid->view()->scrollTo(rows->index(row, 0), QAbstractItemView::PositionAtTop);
    settle(50);
}

void scrollToRightEnd(DataGrid* grid)
{
    QScrollBar* bar = grid->view()->horizontalScrollBar();
    bar->setValue(bar->maximum());
    settle(50);
}

void expectMessages(ScriptedMessages& messages, const QStringList& expected, const QString& step)
{
    const QStringList shown = messages.texts();
    // The whole list is compared in order, so an extra, missing or reordered message fails the
    // step.
    require(shown == expected, QStringLiteral("%1 showed the messages [%2] instead of [%3]")
                                   .arg(step, shown.join(QStringLiteral(" | ")), expected.join(QStringLiteral(" | "))));
    // Reached only when the messages matched, since a mismatch never returns from require.
    messages.clear();
}

} // namespace PictureSteps
