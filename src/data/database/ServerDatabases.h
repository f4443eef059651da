// The work on whole databases of a PostgreSQL server that a restore needs: reaching another
// database of the same server, the rights a role has there, creating, checking, renaming and
// dropping databases, and the sessions of the program connected to one.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class DatabaseEngine;
struct PostgresLogin;

namespace ServerDatabases {

// A libpq connection string for the database `database` on the server and with the settings
// (user, host, port, TLS ...) of `address` (a URI or a connection string); no password is ever
// added. Throws DatabaseError when the address cannot be read.
QString addressOf(const QString& address, const QString& database);

// Opens a connection to the server's maintenance database ("postgres", else "template1"),
// from which databases are created, renamed and dropped. Throws DatabaseError.
std::unique_ptr<DatabaseEngine> openMaintenance(const QString& address);
// The same as the role and with the password of `login` (an operator's own), when it names one.
std::unique_ptr<DatabaseEngine> openMaintenance(const PostgresLogin& login);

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

// A right that a role other than the owner holds on one of the program's tables (or on a
// column of one), sequences or functions (Schema::serverObjects()).
struct Privilege {
    QString kind;    // TABLE, SEQUENCE or FUNCTION
    QString object;  // the table's or sequence's name; a function as "name(argument types)"
    QString column;  // the column of a column's right, else empty
    QString grantee; // the role; empty for PUBLIC
    QString type;    // SELECT, INSERT, UPDATE, DELETE, USAGE, EXECUTE ...
    bool grantable = false;
};
struct Privileges {
    QStringList objects; // the program's objects the database holds, each as "kind name"
    QList<Privilege> granted;
};
// Every such right in the database, of roles that exist.
Privileges privilegesOn(DatabaseEngine& engine);
// Gives a database just filled, whose objects carry the rights they were made with (their
// owner's, and PUBLIC's EXECUTE of a function), the rights read from another with
// privilegesOn(), in one transaction: on each object of the same name both hold, PUBLIC's
// rights are taken away and then every role's granted, roles dropped meanwhile left out. Run by
// the objects' owner. Throws DatabaseError in Chinese.
void grantPrivileges(DatabaseEngine& engine, const Privileges& privileges);

// The first entry of a server archive's list (pg_restore --list) that is not one of the
// program's own objects (Schema::serverObjects()) or their data, defaults, sequence values,
// statistics and rights, written without its numbers ("FUNCTION public f() owner"); empty
// when there is none.
QString foreignArchiveEntry(const QString& listing);
// The entry of such a list without its numbers; empty for a comment or an empty line.
QString archiveEntry(const QString& line);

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
