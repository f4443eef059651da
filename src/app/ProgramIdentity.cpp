/*
 * Loads the program icon from resources and sets it, with the desktop name, application-wide.
 */
#include "app/ProgramIdentity.h"

#include <QGuiApplication>

QIcon programIcon()
{
    return QIcon(QStringLiteral(":/icons/qitang.svg"));
}

void applyProgramIdentity()
{
    QGuiApplication::setWindowIcon(programIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("qitang"));
}
