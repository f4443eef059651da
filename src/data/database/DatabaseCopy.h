#pragma once

#include "data/database/DatabaseFileCopy.h"

class DatabaseEngine;

// Whether the database holds records an office works with: beds, residents or check-outs.
// A copy or an import never lands on such a database.
bool holdsOfficeRecords(DatabaseEngine& engine);

// Copies every row of the program's tables from one open database into another that has the
// tables but no office records, whatever engine each is: the columns both have, each row under
// its own key (so rows keep their order), all in one transaction of the target, which is
// undone on any failure. Returns the rows copied per table. Throws DatabaseError in Chinese,
// naming the table.
QList<TableRows> copyRows(DatabaseEngine& from, DatabaseEngine& to);
