#pragma once

#include <QObject>
#include <QString>

class QAbstractButton;
class QAction;
class QWidget;

// The steps a test takes on a window as a user would, each refusing what a user could not do.

// The named child of a window. A missing child stops the test program: every later step would
// only crash on it.
QObject* requiredChild(const QObject* parent, const QString& name, const QMetaObject& type);
template <class T = QWidget> T* childOf(const QObject* parent, const QString& name)
{
    return static_cast<T*>(requiredChild(parent, name, T::staticMetaObject));
}

// Clicks the button with the mouse when a user could: it is shown and enabled. False (with a
// warning naming it) otherwise; call as QVERIFY(clickButton(...)).
bool clickButton(QAbstractButton* button);
bool clickButton(const QObject* parent, const QString& name);

// Triggers the action when a user could (it is enabled); false with a warning otherwise.
bool triggerAction(QAction* action);

// Saves a picture of the widget as <name>.png in the build's test output folder (never the
// source tree) and returns its path; empty when it could not be written.
QString saveScreenshot(QWidget* widget, const QString& name);
