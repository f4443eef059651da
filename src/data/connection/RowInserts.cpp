#include "data/connection/RowInserts.h"

#include <algorithm>

namespace {

// At most a thousand rows per statement and seven thousand values: the description of a
// statement's parameters that libpq reads back holds four bytes each, and libpq gives a
// connection up as out of step when such a message passes 30,000 bytes.
constexpr qsizetype kMostRows = 1000;
constexpr qsizetype kMostValues = 7000;

} // namespace

QString numberedParameters(int first, qsizetype count)
{
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?%1").arg(first + i);
    return marks.join(u',');
}

qsizetype rowsPerInsert(qsizetype valuesPerRow)
{
    return std::clamp<qsizetype>(kMostValues / std::max<qsizetype>(valuesPerRow, 1), 1, kMostRows);
}

QString rowsInsert(const QString& table, const QStringList& columns, qsizetype rows, const QString& constantColumns,
                   const QString& constantValues)
{
    QStringList tuples;
    tuples.reserve(rows);
    const qsizetype perRow = columns.size();
    for (qsizetype i = 0; i < rows; ++i)
        tuples << u'(' + numberedParameters(int(i * perRow + 1), perRow) + constantValues + u')';
    return QStringLiteral("INSERT INTO %1(%2%3) VALUES ")
               .arg(table, columns.join(QStringLiteral(", ")), constantColumns) +
           tuples.join(u',');
}
