#pragma once

#include <QByteArray>
#include <QString>

// Rows of a table in a database file, read by a connection of its own; -1 when it cannot.
int countRows(const QString& file, const char* table);

// Refuses one PRAGMA to every connection opened while it lives (a backup's own among them).
class RefusedPragma {
public:
    explicit RefusedPragma(const QByteArray& pragma);
    ~RefusedPragma();
    RefusedPragma(const RefusedPragma&) = delete;
    RefusedPragma& operator=(const RefusedPragma&) = delete;
};
