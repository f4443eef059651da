#pragma once

#include <QObject>

// Tells whoever shows the age of the newest backup (the main window's status bar) that a
// backup was written, by hand or automatically. The windows that write backups know nothing of
// the main window.
class BackupNotices : public QObject {
    Q_OBJECT
signals:
    void backupWritten();
};

BackupNotices& backupNotices();
