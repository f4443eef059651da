// What an import read, wrote, refused and left out, for the report the user reads.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct ImportReport {
    struct Table {
        QString name;
        qint64 read = 0;
        qint64 written = 0;
    };
    struct Refused {
        QString table;
        qint64 row = 0; // counted from 1 in the source's order (a list's line number)
        QString reason;
    };

    QList<Table> tables;
    QList<Refused> refused;
    QStringList leftOut; // tables and columns of the source the program does not know
    QStringList notes;   // what the import did beyond copying (hashed passwords, raised counters)

    Table& table(const QString& name);
    // The report as lines of text: a line per table, then every refused row, left-out part and note.
    QStringList lines() const;
    // In one line, for the record of changes: the rows written per table and how many refused.
    QString summary() const;
};
