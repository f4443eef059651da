/*
 * Wraps every event delivery in a try block. A DatabaseError or standard exception thrown in a
 * handler is then shown in an error message box instead of unwinding through the event loop.
 */
#include "controls/GuardedApplication.h"

#include "data/engine/DatabaseError.h"
#include "support/MessageService.h"

#include <exception>

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void showEscapedError(const QString& message)
{
    Messages().show(message, QStringLiteral("栖棠居务"), MsgButtons::Ok, MsgIcon::Error);
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DatabaseError& error) {
        showEscapedError(error.message());
    } catch (const std::exception& error) {
        showEscapedError(QString::fromLocal8Bit(error.what()));
    }
    // An event whose handler threw is reported as not handled.
    return false;
}
