#pragma once

#include <QString>

// Importing an old installation's large Jet database (about 100,000 rows) against reading its
// tables with libmdb's own row binding plus inserting the same rows into SQLite in one
// transaction; and the import's memory, which must not grow with the rows.
void runImportBench(const QString& largeJetFile);
