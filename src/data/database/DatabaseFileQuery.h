#pragma once

#include <QString>
#include <QVariant>

// A question asked of a database file that no connection of any program holds, opened for
// reading only, so that asking changes nothing of it and leaves no file beside it: the first
// column of the select's first row, invalid when there is none. Throws DatabaseError, in
// Chinese, naming the file, when it cannot be opened or read.
QVariant firstValueOfFile(const QString& path, const QString& sql);
