// A whole database file copied into a new one, for moving an office's records between folders.
#pragma once

#include <QList>
#include <QString>

struct TableRows {
    QString table;
    qint64 rows = 0;
};

// Copies the database `from` into the new file `to` through SQLite's online backup (so the
// transactions still in its write-ahead log come along), proves the copy with quick_check and
// the program's tables, syncs it and only then gives it its name. Refuses an existing `to`;
// leaves nothing behind on failure. Returns the rows of each of the program's tables in the
// copy. Throws DatabaseError with the reason in Chinese.
QList<TableRows> copyDatabaseFile(const QString& from, const QString& to);
