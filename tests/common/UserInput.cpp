/*
 * Imitates a user's typing. ASCII characters are sent as key clicks, and every other character as
 * one committed input method event. typeAndLeave() finds the named edit, or the line edit directly
 * inside it, replaces its whole text and leaves it with Tab.
 */
#include "common/UserInput.h"

#include "common/WindowSteps.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QtTest>

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        // For "A1床", 'A' and '1' go as key clicks and "床" as one commit event.
        if (ch.unicode() < 0x80) {
            QTest::keyClick(widget, ch.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QApplication::sendEvent(widget, &commit);
        }
    }
}

void typeAndLeave(QWidget* window, const QString& editName, const QString& text)
{
    auto* named = childOf<QWidget>(window, editName);
    auto* line = qobject_cast<QLineEdit*>(named);
    if (!line)
        line = named->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    // When no line edit is found, QVERIFY2 fails the test and returns from this function.
    QVERIFY2(line, qPrintable(editName + QStringLiteral(" takes no typing")));
    line->setFocus();
    line->selectAll();
    if (text.isEmpty())
        QTest::keyClick(line, Qt::Key_Delete);
    else
        typeText(line, text);
    QTest::keyClick(line, Qt::Key_Tab);
    QCoreApplication::processEvents(); // a focus put back arrives after the move
}
