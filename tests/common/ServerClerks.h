#pragma once

#include "common/ServerDatabase.h"
#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Tests of clerks on one server database: the database with the program's tables, a clerk's
// connection to it, and what a clerk's call was refused with.

// Creates the database with the program's tables and its first operator, and ends the test's
// own session on it; false with the reason in `error`.
bool openWithTables(ServerDatabase& database, QString* error);

// A clerk's connection to the database at `uri` (a libpq URI), connected.
std::unique_ptr<Connection> clerkConnection(const QString& uri);

// The DatabaseError the call throws; none when it throws none.
std::optional<DatabaseError> failureOf(const std::function<void()>& call);

// The message of the DatabaseError the call throws; empty when it throws none.
QString failureMessageOf(const std::function<void()>& call);
