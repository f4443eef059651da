/*
 * Builds one SQLite INSERT from the BedRows fields: a recursive CTE counts i up to count, and
 * prefix || i forms each number, so prefix B and i 7 give B7.
 */
#include "common/BedRows.h"

#include "data/engine/SqlQuote.h"

QString BedRows::sql() const
{
    // occupiedEvery 3 marks beds 3, 6 and 9; zero or less gives the constant 0.
    const QString occupied = occupiedEvery > 0 ? QStringLiteral("i % %1 = 0").arg(occupiedEvery) : QStringLiteral("0");
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                          " INSERT INTO baseinfo(id, flag, code, expand10, expand12)"
                          " SELECT %2 + i, 4, %3 || i, %4, i FROM n")
        .arg(count)
        .arg(firstId)
        .arg(quoted(prefix), occupied);
}
