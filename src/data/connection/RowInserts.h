#pragma once

#include <QString>
#include <QStringList>

// Many rows written by one INSERT: a list of thousands takes a few exchanges with a server,
// not one per row, within both databases' limits on a statement's values.

// "?first, ?first+1, ..." for count values.
QString numberedParameters(int first, qsizetype count);

// How many rows of `valuesPerRow` bound values one statement writes.
qsizetype rowsPerInsert(qsizetype valuesPerRow);

// "INSERT INTO table(columns, constantColumns) VALUES (?1, ..., constantValues), (...)" for
// `rows` rows, each binding one value for each of `columns` in order. The names are the
// program's own; `constantColumns` and `constantValues` start with a comma when given.
QString rowsInsert(const QString& table, const QStringList& columns, qsizetype rows,
                   const QString& constantColumns = {}, const QString& constantValues = {});
