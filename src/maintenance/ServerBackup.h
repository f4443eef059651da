#pragma once

#include "data/postgres/PostgresEngine.h"

#include <QString>
#include <QStringList>
#include <functional>

class WorkControl;

// The backup and restore of the maintenance dialog when the database is on a PostgreSQL server.
// Its run() works on a worker thread (through LongWork) with connections of its own; the program's
// connection is never touched, only its address is known.
//
// A backup (mode 1) is the server's own archive (pg_dump's custom format) written into a
// temporary file beside the chosen name, read back whole with pg_restore --list, synced, and
// only then renamed to its ".jbk" name.
//
// A restore (mode 2) builds a new database beside the live one: a server archive is restored
// into it with pg_restore, a backup of a database file (".jbk", an archive ".Jbk") has its rows
// copied into it; every role gets the rights it had on the live database's tables, sequences
// and functions, and it is checked. An archive holding anything the program does not make is
// refused before anything is built. Nothing of the live database is changed meanwhile, and a
// failure drops only the new one. Once no other copy of the program is connected and the
// program's own connection is closed, install() renames the live database to a dated name and
// the new one to the live name; a failure between the two renames puts the first back.
class ServerBackup {
public:
    enum { BackupMode = 1, RestoreMode = 2 };

    // `address`: the program's own connection URI (no password in it).
    // `user` and `password`: the operator's own role on the server, as logged in (empty: the
    // address's user).
    ServerBackup(const QString& address, const QString& fileName, int mode, const QString& user = {},
                 const QString& password = {});
    // Drops a new database that did not take the live one's place.
    ~ServerBackup();
    ServerBackup(const ServerBackup&) = delete;
    ServerBackup& operator=(const ServerBackup&) = delete;

    // The work of the mode; false with failure() saying why. Reports progress in percent.
    bool run(WorkControl& control);
    // After a restore's run(): the other copies of the program connected to the live
    // database (not the session `ownBackend`), one line each; empty when there are none.
    QStringList otherOperators(qint64 ownBackend);
    // After a restore's run() and with the program's connection closed: the switch. False
    // with failure() when it could not be done; the live database is then the one it was.
    bool install();

    QString failure() const { return m_failure; }
    // The backup file written (mode 1).
    const QString& backupFile() const { return m_backup; }
    // The name the replaced database keeps on the server (mode 2).
    const QString& keptDatabase() const { return m_kept; }
    // The name of the database the restore built, while it is not in place (for tests).
    const QString& newDatabase() const { return m_new; }

    // Tests make a step of install() fail with this: it is asked before each rename ("keep the
    // live database", "put the new one in place"), and a true answer fails the step.
    static std::function<bool(const QString& step)> failStep;

private:
    bool writeBackup(WorkControl& control);
    bool stageRestore(WorkControl& control);
    bool listArchive(const QString& pgRestore, QStringList& entries, WorkControl& control);
    bool restoreArchive(const QString& pgRestore, const QStringList& entries, const QString& target,
                        const QString& role, WorkControl& control);
    bool copyLocalBackup(const QString& target, const QString& role, WorkControl& control);
    bool fail(const QString& reason);
    void dropNew();

    QString m_address;
    QString m_user;
    QString m_password;
    // A session's target as this work logs in.
    PostgresLogin login(const QString& uri) const { return {uri, m_user, m_password}; }
    QString m_fileName;
    int m_mode;
    QString m_live;
    QString m_new;
    QString m_kept;
    QString m_backup;
    QString m_failure;
    bool m_switched = false;
};
