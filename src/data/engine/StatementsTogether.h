#pragma once

#include <QStringList>

class DatabaseEngine;

// Runs the statements in one transaction of their own: all are kept, or none. On a failure the
// transaction is rolled back and the statement's DatabaseError thrown on, for the caller to
// tell in its own words.
void executeTogether(DatabaseEngine& engine, const QStringList& statements);
