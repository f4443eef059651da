/*
 * Keeps the operator code in one mutex-guarded string shared by all threads, and the host name
 * read once, on the first call.
 */
#include "data/engine/WorkingOperator.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSysInfo>

namespace WorkingOperator {

namespace {
QMutex guard;
QString current;
} // namespace

void setCode(const QString& code)
{
    const QMutexLocker lock(&guard);
    current = code;
}

QString code()
{
    const QMutexLocker lock(&guard);
    return current;
}

QString computer()
{
    static const QString name = QSysInfo::machineHostName();
    return name;
}

} // namespace WorkingOperator
