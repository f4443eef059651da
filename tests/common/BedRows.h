#pragma once

#include <QString>

// Rows of beds (flag 4) for tests that need many of them: bed i (from 1) gets the identifier
// firstId + i, the number prefix + i and the charge i (expand12); with occupiedEvery set,
// every such bed is marked occupied (expand10). One SQLite statement, to run through whichever
// connection the test uses (TestFolder::execSqlite, a data module's connection, a Connection).
struct BedRows {
    int count = 0;
    int firstId = 100;
    QString prefix = QStringLiteral("B");
    int occupiedEvery = 0; // 0: none occupied

    QString sql() const;
};
