#pragma once

#include "support/FunctionCodes.h"

#include <QDialog>
#include <QHash>
#include <QObject>
#include <functional>
#include <memory>

class QAction;

// The dispatcher of the main window's actions: logs the function, makes it current and opens
// its window. What the main window itself shows (the status text, the home page, closing)
// it is told through the signals; the dispatcher knows no main window.
class FunctionDispatcher : public QObject {
    Q_OBJECT
public:
    using WindowFactory = std::function<std::unique_ptr<QDialog>()>;

    // Runs the function of the action (its object name counts).
    void dispatch(QAction* action);
    void dispatch(const QString& actionName);
    // True when the function of the action can be run: its window is part of the program and
    // the operator logged in has the right to it (FunctionRights).
    bool canRun(const QString& actionName) const;

    // The window of a function code, registered by the program at start.
    void registerWindow(FunctionCode code, WindowFactory factory) { m_windows.insert(code, std::move(factory)); }

signals:
    // A function became current; caption as in the name table.
    void functionStarted(const QString& caption);
    // The home page is to be the one child window, under the caption.
    void homePageRequested(const QString& caption);
    // Every child window and then the main window close, which ends the program.
    void closeAllRequested();
    // The manual is to be shown beside the main window (it is no modal function window).
    void helpRequested();

private:
    void openHomePage();

    QHash<FunctionCode, WindowFactory> m_windows;
};
