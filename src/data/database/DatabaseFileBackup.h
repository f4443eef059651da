// The copies of a database file that a backup and a restore make, each checked on the snapshot
// it copies.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class WorkControl;

namespace DatabaseFileCheck {
enum class Reading;
}

// The backup of a database file. It copies the file as it is, from a connection of its own
// that holds a read transaction begun on an emptied write-ahead log: every committed change is
// in the file, and the file cannot change while it is copied. The database is checked on the
// same snapshot meanwhile. Where the log cannot be emptied (another reader keeps it in use)
// SQLite's online backup API copies the pages instead, and the copy is checked after.
class DatabaseFileBackup {
public:
    // `busyDeadlineMs`: how long to wait for a database that another connection keeps locked.
    DatabaseFileBackup(const QString& database, int busyDeadlineMs);

    // Writes the database into `partial` (an empty file reserved for it), reporting progress
    // from 0 to 90 percent; the connection is closed again on return. Empty when done, else why
    // not.
    QString writeTo(const QString& partial, WorkControl& control);
    // The last writeTo copied the database file (true) or its pages through the backup API.
    bool copiedFile() const { return m_copiedFile; }

private:
    struct Source; // the connection on the database, opaque to the header's readers

    QString copyDatabase(Source& source, const QString& partial, WorkControl& control);
    QString copyPages(Source& source, const QString& partial, WorkControl& control);

    QString m_database;
    int m_busyDeadlineMs;
    bool m_copiedFile = false;
};

// The check of a database file in rollback-journal mode on a read transaction of a connection
// of its own, run on a thread while the caller copies the file: the transaction's shared lock
// keeps any database writer out of it until this object goes.
class DatabaseFileSnapshotCheck {
public:
    DatabaseFileSnapshotCheck();
    ~DatabaseFileSnapshotCheck();
    DatabaseFileSnapshotCheck(const DatabaseFileSnapshotCheck&) = delete;
    DatabaseFileSnapshotCheck& operator=(const DatabaseFileSnapshotCheck&) = delete;

    // Opens the file read-only and begins the read transaction; empty when done, else why not.
    QString begin(const QString& path);
    // Starts the check of the open file beside the caller's work.
    void start(qint64 fileSize, DatabaseFileCheck::Reading reading);
    int percent() const;
    // Waits for the check, calling `waiting` every 20 ms meanwhile; its verdict.
    QString finish(const std::function<void()>& waiting);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
