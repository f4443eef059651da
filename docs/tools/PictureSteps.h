#pragma once

#include "common/ModalDriver.h"

#include <QAction>
#include <QString>
#include <QStringList>
#include <functional>

class DataGrid;
class QPixmap;
class QWidget;
class ScriptedMessages;

// The steps of the walk that takes the documentation's pictures. Every step that cannot be done
// as a user would do it stops the walk with a message naming it: a window renamed or rearranged
// since the last walk shows up here, not as a wrong picture.
namespace PictureSteps {

[[noreturn]] void stop(const QString& what);
void require(bool condition, const QString& what);
// What stop() does before it ends the program (removing the temporary folder).
void setCleanup(std::function<void()> steps);

// Where the pictures go; set once before the first picture.
void setOutputFolder(const QString& folder);
QString outputFile(const QString& name);

// Lets the window finish what it does after being shown (first-show steps, layouts, reads of
// the rows it shows) before it is pictured.
void settle(int ms = 150);

// Saves the window as it paints itself, without the frame a window manager would draw, as
// <name>.png in the output folder, after letting it settle for that long.
void savePicture(QWidget* window, const QString& name, int settleMs = 150);
// Saves a picture taken earlier.
void savePixmap(const QPixmap& picture, const QString& name);
// Saves the part of the screen the window covers, with whatever lies over it (a dialog over
// the main window).
void saveScreen(QWidget* window, const QString& name);

// Triggers the main window's action as a user would and runs the step on the window of type T
// it opens; returns when that window has closed. The step must close it.
template <class T> void runFunction(QAction* action, std::function<void(T*)> step);
void triggerOrStop(QAction* action);

// Opens a modal window of type T from a button of the window that is open now.
template <class T> void openFrom(QWidget* window, const QString& button, std::function<void(T*)> step);
void clickOrStop(QWidget* window, const QString& button);

// Clicks the grid's row whose named column shows the text, scrolling it into view first.
void clickRow(DataGrid* grid, const QString& columnName, const QString& text);
// Scrolls the grid so that the row is the first one shown.
void scrollToRow(DataGrid* grid, int row);
// Scrolls the grid as far to the right as it goes.
void scrollToRightEnd(DataGrid* grid);

// Stops the walk when the program showed a message since the last call other than those
// expected, then forgets them.
void expectMessages(ScriptedMessages& messages, const QStringList& expected, const QString& step);

template <class T> void runFunction(QAction* action, std::function<void(T*)> step)
{
    bool ran = false;
    onModal<T>([&ran, step](T* window) {
        ran = true;
        settle();
        step(window);
    });
    triggerOrStop(action);
    require(ran, QStringLiteral("the window of %1 did not open").arg(action->text()));
}

template <class T> void openFrom(QWidget* window, const QString& button, std::function<void(T*)> step)
{
    bool ran = false;
    onModal<T>([&ran, step](T* opened) {
        ran = true;
        settle();
        step(opened);
    });
    clickOrStop(window, button);
    require(ran, QStringLiteral("%1 opened no window").arg(button));
}

} // namespace PictureSteps
