#pragma once

#include <QString>
#include <QStringList>

class DatabaseEngine;

// Whether the tables of an opened database make it one of the program's: empty when they do,
// else the reason (the operators and the identifier counters, which every login needs, are
// missing). A missing table of another kind stops only the windows that use it.
QString missingProgramTables(const QStringList& lowerCaseTableNames);

// Brings a database made by an earlier version up to the current schema: the columns added
// since (the windows write them, so a database that cannot take one throws DatabaseError
// with the reason) and the indexes (they only speed reading up: where one cannot be made,
// the table missing or another connection writing, the database works without it). On a
// server only a role that owns the tables changes them; other logins leave them as they are.
void upgradeSchema(DatabaseEngine& engine);
