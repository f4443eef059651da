#pragma once

#include "data/engine/DatabaseError.h"

#include <QString>

struct pg_conn;
struct pg_result;

// What a failure of the database server means, in the words the user reads: what happened,
// told by the SQLSTATE's class (connection lost, login refused, a duplicate or missing value,
// another clerk's change in the way, a timeout, a missing table or column, a read-only or full
// server), with the server's own words in brackets for whoever helps them.
QString postgresReason(const QByteArray& sqlState, const QString& words);
// The reason of a failed result; without one (the connection broke), the connection's.
QString postgresReason(pg_conn* connection, const pg_result* result);

// Why a connection could not be opened: the server unreachable, the login refused, the
// database missing, ... with libpq's and the server's words in brackets.
QString postgresOpeningReason(pg_conn* connection);
// Which kind of refusal a failed connection is: a wrong password (28P01), a role that may not
// log in (28000, the server's words naming it), else Refused.
DatabaseError::Kind postgresOpeningKind(pg_conn* connection);
