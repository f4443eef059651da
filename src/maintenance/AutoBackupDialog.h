#pragma once

#include "maintenance/AutoBackup.h"

#include <QDialog>
#include <memory>

class BackupAnimation;
class QProgressBar;
class QPushButton;
class WorkControl;

// The small window over the program while an automatic backup runs: the moving picture, how
// far the backup is, and 跳过本次备份, which ends it without a backup (a program that closes
// never waits longer than the operator wants: a backup stuck on a backup folder that hangs is
// left behind a few seconds after the skip). It cannot be closed otherwise meanwhile and keeps
// the other windows waiting.
class AutoBackupDialog : public QDialog {
    Q_OBJECT
public:
    explicit AutoBackupDialog(QWidget* parent = nullptr);

    // Writes an automatic backup of the connected database into the office's backup folder,
    // records the outcome (a failure or a skipped backup for the next login, or clears them)
    // and tells the status bar. Nothing is written without a connection.
    AutoBackup::Outcome run();

    void reject() override;

    // How long a skipped backup that does not end is waited for before it is left behind.
    static int stuckGraceMs;

private:
    struct Job;

    void skip();

    BackupAnimation* backupAnimation;
    QProgressBar* workProgress;
    QPushButton* skipButton;
    bool m_running = false;
    std::shared_ptr<Job> m_job;
};

// When the program writes automatic backups.
namespace AutomaticBackups {
// After a login: a failure recorded since the last success is shown, then a backup is made
// when the newest one is more than a day old (its own failure is shown at once).
void atLogin(QWidget* over);
// The program closes: a backup of the database as committed (a window still open keeps its
// unsaved entries to itself). Its failure waits for the next login.
void atClose(QWidget* over);
} // namespace AutomaticBackups

// Makes an automatic backup when the watched window (the main window) is closed, once a login
// has armed it; the window closes when the backup has ended.
class BackupOnClose : public QObject {
    Q_OBJECT
public:
    explicit BackupOnClose(QWidget* window);
    void arm() { m_armed = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    bool m_armed = false;
    bool m_running = false;
};
