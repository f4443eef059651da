#pragma once

#include <QString>
#include <functional>
#include <memory>

class Connection;
class QFile;
class QTemporaryDir;
class WorkControl;

// The backup and restore work of the maintenance dialog. Its run() is the part that runs on a
// worker thread (through LongWork): it touches files only, never the program's connection,
// whose database file it learns when it is made.
//
// A backup (mode 1) copies the database file as it is, from a connection of its own that
// holds a read transaction begun on an emptied write-ahead log: every committed change is in
// the file, and the file cannot change while it is copied. The database is checked on the
// same snapshot meanwhile. Where the log cannot be emptied (another reader keeps it in use)
// SQLite's online backup API copies the pages instead, and the copy is checked after (both in
// DatabaseFileBackup). Either goes into a temporary file beside the chosen name, is synced, and only then takes the
// ".jbk" name.
//
// A restore (mode 2) copies the chosen file (or extracts an archive's database member) into a
// temporary place in the database's folder; the file is checked while it is copied (an
// extracted member, or a write-ahead-log file copied with its log, as the copy, after); nothing
// of the database is touched. Once the program's connection is closed, install() keeps the
// database as a dated safety copy and moves the checked file into its place, each by a rename;
// any failure puts the old file back. Only the newest safety copies are kept.
class BackupWork {
public:
    enum { BackupMode = 1, RestoreMode = 2 };

    BackupWork(const Connection& connection, const QString& fileName, int mode, int useArchiver);
    ~BackupWork();
    BackupWork(const BackupWork&) = delete;
    BackupWork& operator=(const BackupWork&) = delete;

    QString fileName;
    int mode;
    const Connection* connection; // not owned; only its database file is used
    int useArchiver;

    // The work of the mode; false with failure() saying why. Reports progress in percent.
    bool run(WorkControl& control);
    // After a restore's run() and with the connection closed: safety copy, then the checked
    // file in the database's place. False with failure() when it could not be done; the
    // database is then the one it was before.
    bool install();

    QString failure() const { return m_failure; }
    const QString& databaseFile() const { return m_database; }
    // The backup file written (mode 1), the dated copy of the replaced database (mode 2).
    const QString& backupFile() const { return m_backup; }
    const QString& safetyCopy() const { return m_safetyCopy; }
    // The last backup copied the database file (true) or its pages through the backup API.
    bool copiedFile() const { return m_copiedFile; }

    // Tests make a step of install() fail with this: it is asked before each rename, by name
    // ("safety copy", "move into place"), and a true answer fails the step.
    static std::function<bool(const QString& step)> failStep;
    // How long a backup waits for a database that another connection keeps locked before it
    // gives up with a message (tests shorten it).
    static int busyDeadlineMs;

private:
    bool writeBackup(WorkControl& control);
    bool stageRestore(WorkControl& control);
    bool fail(const QString& reason);
    bool extractMember(WorkControl& control);
    // The restore of a file in write-ahead-log mode, `in` open on it, with its log beside it.
    bool restoreWithLog(QFile& in, const QString& folderTemplate, WorkControl& control);

    QString m_database;
    QString m_backup;
    QString m_staged;
    QString m_safetyCopy;
    QString m_failure;
    bool m_copiedFile = false;
    std::unique_ptr<QTemporaryDir> m_extractFolder;
};

// The backup file for a chosen name: its extension becomes ".jbk", or ".jbk" is appended
// when it has none.
QString backupFileName(const QString& chosen);
