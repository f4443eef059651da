// The work on whole databases of a PostgreSQL server that a restore needs: reaching another
// database of the same server, the rights a role has there, creating, checking, renaming and
// dropping databases, and the sessions of the program connected to one.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class DatabaseEngine;

namespace ServerDatabases {

// A libpq connection string for the database `database` on the server and with the settings
// (user, host, port, TLS ...) of `address` (a URI or a connection string); no password is ever
// added. Throws DatabaseError when the address cannot be read.
QString addressOf(const QString& address, const QString& database);

// Opens a connection to the server's maintenance database ("postgres", else "template1"),
// from which databases are created, renamed and dropped. Throws DatabaseError.
std::unique_ptr<DatabaseEngine> openMaintenance(const QString& address);

// What the connected role may do with the database it is connected to.
struct Rights {
    QString role;                   // the connected role
    QString database;               // the database connected to
    QString databaseOwner;          // the role owning it
    QString tablesOwner;            // the role owning the program's tables (empty without them)
    bool mayCreate = false;         // may create databases (CREATEDB or superuser)
    bool mayRename = false;         // may rename this database (owns it and may create, or superuser)
    bool actsAsTablesOwner = false; // is, or is a member of, the tables' owner
    int serverMajor = 0;            // the server's major version (15 for 15.4)
};
Rights rightsOn(DatabaseEngine& engine);

// The roles besides the owner that may use the program's tables (granted to clerks).
QStringList tableUsers(DatabaseEngine& engine);

// A name for a new database made of `base` and `suffix`, within the server's 63 bytes, that no
// database of the server has yet ("_2", "_3" ... added when taken).
QString freeName(DatabaseEngine& maintenance, const QString& base, const QString& suffix);

// Creates an empty database in the program's character type, owned by `owner`.
void createDatabase(DatabaseEngine& maintenance, const QString& name, const QString& owner);
// Drops a database, ending any session still on it (only ever one this program created).
void dropDatabase(DatabaseEngine& maintenance, const QString& name);
void renameDatabase(DatabaseEngine& maintenance, const QString& from, const QString& to);

// The program's sessions on the database other than the backend `exceptBackend` (0: none
// excepted), each as "角色 clerk，来自 192.168.1.20，自 2024-05-07 08:30:12 起".
QStringList programSessions(DatabaseEngine& maintenance, const QString& database, qint64 exceptBackend = 0);
// Whether any session (the program's or another's) is on the database, apart from `exceptBackend`.
bool anySession(DatabaseEngine& maintenance, const QString& database, qint64 exceptBackend = 0);

// Why an opened database cannot take the live one's place, empty when it can: the program's
// tables present and every table's rows readable.
QString restoredProblem(DatabaseEngine& restored);

} // namespace ServerDatabases
