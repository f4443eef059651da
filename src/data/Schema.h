#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The tables of ss.mdb. Text columns compare without regard to letter case (as the
// statements of the windows expect), yes/no columns are never null, date-times are
// stored as text "yyyy-MM-dd hh:mm:ss".
namespace Schema {

// The program's tables, in the order they are created.
QStringList tableNames();

// The statements that create every table and index of a new database.
QStringList createStatements();

// Statements that bring a database made by an earlier version up to the current indexes;
// each does nothing when its index is already there.
QStringList upgradeStatements();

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

} // namespace Schema
