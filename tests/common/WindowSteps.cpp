/*
 * The steps a test takes on a window. requiredChild() finds a named child of a given class or ends
 * the program, and childOf() casts its result. The click and trigger helpers act only when a user
 * could and warn otherwise, and saveScreenshot() writes a PNG of a widget into the build's test
 * output folder.
 */
#include "common/WindowSteps.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QWidget>
#include <QtTest>

QObject* requiredChild(const QObject* parent, const QString& name, const QMetaObject& type)
{
    if (!parent)
        qFatal("no window to look for %s in", qPrintable(name));
    // The search is recursive by object name, and the first child whose class is the type or
    // derives from it is returned, so children that share a name but differ in class can be told
    // apart.
    for (QObject* child : parent->findChildren<QObject*>(name))
        if (type.cast(child))
            return child;
    // qFatal ends the program, so control never leaves this function without a child.
    qFatal("no %s named %s in %s", type.className(), qPrintable(name), parent->metaObject()->className());
}

bool clickButton(QAbstractButton* button)
{
    // The checks run in the order missing, hidden, disabled, and the warning names the first one
    // that fails.
    if (!button || !button->isVisible() || !button->isEnabled()) {
        qWarning("button %s cannot be clicked: %s", button ? qPrintable(button->objectName()) : "(none)",
                 !button                ? "missing"
                 : !button->isVisible() ? "hidden"
                                        : "disabled");
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

bool clickButton(const QObject* parent, const QString& name)
{
    return clickButton(childOf<QAbstractButton>(parent, name));
}

bool triggerAction(QAction* action)
{
    if (!action || !action->isEnabled()) {
        qWarning("action %s cannot be triggered: %s", action ? qPrintable(action->objectName()) : "(none)",
                 action ? "disabled" : "missing");
        return false;
    }
    action->trigger();
    return true;
}

QString saveScreenshot(QWidget* widget, const QString& name)
{
    const QString folder = QStringLiteral(QITANG_TEST_OUTPUT);
    const QString path = folder + '/' + name + QStringLiteral(".png");
    // The path is empty when there is no widget, when the folder cannot be made, or when the grab
    // cannot be saved; the folder is created when needed.
    if (!widget || !QDir().mkpath(folder) || !widget->grab().save(path))
        return {};
    return path;
}
