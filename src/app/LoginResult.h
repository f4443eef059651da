#pragma once

#include <QDateTime>
#include <QString>

// Who logged in, for the main window's status bar.
struct LoginResult {
    QString operatorName;
    QString serverName;
    QDateTime when;
};
