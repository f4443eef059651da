#pragma once

#include "data/engine/DatabaseEngine.h"
#include "data/engine/SqlDialect.h"

#include <QList>
#include <QString>
#include <QStringList>

// The tables of ss.mdb. Text columns compare without regard to letter case (as the
// statements of the windows expect), yes/no columns are never null, date-times are
// stored as text "yyyy-MM-dd hh:mm:ss".
// What each table, column and baseinfo kind holds: data/schema/SchemaGlossary.h.
namespace Schema {

// The program's tables, in the order they are created.
QStringList tableNames();
// The tables of the first program's databases, which every older file, backup and old
// installation's database holds; those added since are made at connecting (upgradeStatements()).
QStringList firstTableNames();

// The monthly charge sheets posted (月度收费, 确认入账): a row per month posted, and the lines
// as posted with the adjustments made since. Rows are only added, never changed.
QString chargeMonthsTable();
QString chargeLinesTable();
// Moves of residents between beds (调宿) and cash payments (收款); only added to as well.
QString movesTable();
QString paymentsTable();
// The tables whose rows are only ever added: the program never changes or deletes them, a file
// refuses it, and on a server the groups may only read and add.
QStringList keptTables();
// The tables added since the first databases (the record of changes, the charge sheets) with
// their indexes; "IF NOT EXISTS" ones for upgrading an older database.
QStringList addedTableStatements(bool ifMissing);

// The record of changes (操作记录): who changed which row of a recorded table, when and from
// which computer, and for an update the columns changed with their old and new values.
QString changesTable();
// The tables whose rows' inserts, updates and deletes are recorded.
QStringList recordedTables();
// The record's table and indexes; "IF NOT EXISTS" ones for upgrading an older database.
QStringList changesStatements(bool ifMissing);
// What makes every write of a recorded table record itself, in the dialect: on a file a
// trigger per table and kind of write (each named, as the file's schema keeps it, so that one
// whose text changed is made again); on the server the recording functions and a trigger per
// table. The file's triggers ask the connection's functions qitang_operator(),
// qitang_computer() and qitang_recording() (SqliteEngine); the server's read session_user.
// The server's operators as roles of their own (SchemaRoles.cpp): the database's two groups,
// the row security that keeps the clerks' group off the operators' rows, the functions through
// which operators and their roles are managed ("name(argument declarations)", as
// operatorFunctionNames() lists them), and the groups' rights. Made by the tables' owner where
// it may make roles; nothing changes for a database without the groups.
QStringList serverRoleStatements();
QStringList operatorFunctionNames();
struct RecordingTrigger {
    QString name;
    QString statement;
};
QList<RecordingTrigger> fileRecordingTriggers();
QStringList serverRecordingStatements();

// The statements that create every table and index of a new database (on a file the recording
// triggers come after them: createStatements(SqlDialect::Sqlite)).
QStringList createStatements();
// The same in a dialect. On the server every table has the hidden key column serverRowKey(),
// text columns are citext in the "C" collation, which compares as SQLite's NOCASE only in a
// database whose character type is C (serverDatabaseOptions()), the Jet functions the
// translator calls are created first, and every table tells of its writes (changeChannel()).
QStringList createStatements(SqlDialect dialect);

// Statements that bring a database made by an earlier version up to the current indexes;
// each does nothing when its index is already there. On the server they also bring the Jet
// functions up to date.
QStringList upgradeStatements();
QStringList upgradeStatements(SqlDialect dialect);

// A table of the connection's own, gone when it closes, from a "CREATE TABLE t (...)" as
// createStatements() writes them; made only when missing. Nobody else sees its rows.
QString temporaryTableStatement(const QString& createTable, SqlDialect dialect);

// The server's channel on which each write names the table it changed (LISTEN/NOTIFY).
QString changeChannel();

// The server's hidden key column, where SQLite has the rowid.
QString serverRowKey();
// What CREATE DATABASE needs for the server's database: UTF-8, and the C locale, under which
// citext folds only ASCII letters and texts sort by their characters' codes, as SQLite's NOCASE.
QString serverDatabaseOptions();

// The columns of one of the program's tables as createStatements() declares them (empty for
// another name), letter case of the name ignored.
QList<TableColumn> columnsOf(const QString& table);

// A column's declaration (type, collation, default) as the server writes it.
QString serverDeclaration(const QString& declaration);

// A column added to a table since the first databases, with its declaration as in
// createStatements(); added at connecting to a database that lacks it.
struct AddedColumn {
    QString table;
    QString column;
    QString declaration;
};
QList<AddedColumn> addedColumns();

// An index of earlier versions whose lookups another now serves: a wider one it begins with,
// or a partial one under the condition the statements now say. Each write it cost is saved
// once it is gone.
struct SupersededIndex {
    QString name;
    QString replacedBy;
};
// Dropped at connecting, each only once the index that replaces it is there.
QList<SupersededIndex> supersededIndexes();

// Whether the table has that column and it holds date-times (letter case ignored).
bool isDateColumn(const QString& table, const QString& column);
// Whether the table has that column and it holds yes/no values (letter case ignored).
bool isYesNoColumn(const QString& table, const QString& column);

// The rows a new database starts with: the operator "system", an administrator with an empty
// password, its identifier handed out through maxvalue like every other baseinfo row.
QStringList initialRowStatements();

// The Jet functions for the server (CREATE OR REPLACE, so that running them again updates them).
QStringList serverFunctionStatements();

// What a server's database built or brought up to date by this version of the program says of
// itself: a function whose text names a digest of every statement that makes or upgrades the
// schema. A login of the tables' owner that finds it (and every index) in place has nothing to
// bring up to date. The last of createStatements() and upgradeStatements() on a server.
QString serverSchemaVersion();
// The function recording the version, and with it the digest of the functions' texts as the
// server then holds them (empty in the statements that make a new database).
QString schemaVersionStatement(const QString& functionsDigest = {});

// The objects the program makes in a server's database (schema public), read from
// createStatements() and upgradeStatements() on the server and named as the server's archive
// lists them: all that a restore accepts from an archive, and whose rights it carries over.
struct ServerObjects {
    QStringList tables;
    QStringList sequences;   // each table's key sequence
    QStringList constraints; // "table constraint": each table's primary key
    QStringList indexes;     // those made now and those superseded since, which older databases hold
    QStringList functions;   // "name(argument types)", the types as the server writes them
    QStringList triggers;    // "table trigger"
    QStringList policies;    // "table policy": the row security of the operators' rows
    QStringList rowSecurity; // the tables whose rows the policies guard
    QStringList extensions;
};
const ServerObjects& serverObjects();

} // namespace Schema
