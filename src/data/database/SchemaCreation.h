#pragma once

#include "data/connection/Connection.h"

#include <QString>

class DatabaseEngine;

// Creates the program's tables, indexes and (on a server) functions in an open database that
// has none of the program's tables, with the initial operator unless told otherwise, in one
// transaction. A database holding any of the tables is refused and left as it is; so is a
// server database whose character type would fold more letters than the program compares
// (its message says how to create a suitable one). Throws DatabaseError in Chinese.
void createSchema(DatabaseEngine& engine, InitialRows rows);

// Lets a role read and write the rows of the program's tables (and draw and read their keys):
// what the program's own login and its backup need on a server whose tables another role owns.
void grantUse(DatabaseEngine& engine, const QString& role);
