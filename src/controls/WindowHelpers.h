#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class QWidget;

// When a window's first-show steps run: as it is shown, or once it has painted (a dialog that
// opens from the steps then comes over a painted window).
enum class FirstShow { WhenShown, AfterPaint };

// Runs the steps once, the first time the window is shown, guarded: an error shows in a message
// box. Call it in the window's constructor.
void runOnFirstShow(QWidget* window, std::function<void()> steps, FirstShow timing = FirstShow::WhenShown);

// Puts the window in the middle of another (of the primary screen when there is none); a window
// not sized yet takes its preferred size first.
void centreOver(QWidget* window, const QWidget* over);

// The caption of an entry field: right-aligned, and its buddy takes the focus for its shortcut.
QLabel* captionLabel(const QString& text, QWidget* parent, QWidget* buddy = nullptr);

// A dialog that serves the whole run: created by `make` on first use, so what was typed stays
// for the next use, and freed before the application object goes (a widget must not outlive it).
//     BatchBedsDialog& BatchBedsDialog::instance() { return longLivedDialog<BatchBedsDialog>([] { return new
//     BatchBedsDialog; }); }
template <class Dialog, class Make> Dialog& longLivedDialog(Make make)
{
    static QPointer<Dialog> instance;
    if (!instance) {
        instance = make();
        // Registered with each new instance: the application runs and forgets its routines.
        qAddPostRoutine([] { delete instance.data(); });
    }
    return *instance;
}
