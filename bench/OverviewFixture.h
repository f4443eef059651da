#pragma once

// The overview's fixture and hand-written aggregates, which the file's and the server's groups
// share.

#include "data/engine/SqlDialect.h"

#include <QDate>
#include <QString>
#include <QStringList>

struct sqlite3;

constexpr int kOverviewBeds = 100000;
constexpr int kOverviewCheckIns = 1000000; // every tenth one current
constexpr int kOverviewCheckOuts = 1000000;

// A folder whose ss.mdb holds ten years of movement up to today (see the .cpp).
QString makeOverviewDatabase();

// The same aggregates as the overview's, written by hand in the engine's own SQL.
QStringList handWrittenAggregates(const QDate& asOf, SqlDialect dialect);

// Milliseconds of the hand-written aggregates run as plain sqlite3 statements, every value
// read; best of `runs`.
double handWrittenMs(sqlite3* db, const QDate& asOf, int runs);
