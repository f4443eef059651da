#pragma once

#include <QString>

struct sqlite3;

// What a failed SQLite call means, in the words the user reads: what happened, for the
// failures a clerk can act on (disk full, file in use, no right to write, damaged file, disk
// error), with SQLite's own words in brackets for whoever helps them.
// `rc` is the call's result code; without one, the connection's last failure is told.
QString sqliteReason(sqlite3* db, int rc);
QString sqliteReason(sqlite3* db);
