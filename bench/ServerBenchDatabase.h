#pragma once

// A fresh database with the program's tables on the server QITANG_TEST_PG_URL names, for the
// server's bench figures, and plain libpq reads for their baselines.

#include <QString>
#include <QStringList>

struct pg_conn;

class ServerBenchDatabase {
public:
    // Creates the database (its name starts with `name`) in the program's database options and
    // its tables with the first operator; a failure ends the benchmark with the server's reason.
    explicit ServerBenchDatabase(const QString& name);
    // Drops the database, ending any session still on it.
    ~ServerBenchDatabase();
    ServerBenchDatabase(const ServerBenchDatabase&) = delete;
    ServerBenchDatabase& operator=(const ServerBenchDatabase&) = delete;

    QString uri() const { return m_uri; }
    // "Data Source=<uri>" for a Connection.
    QString connectionString() const;
    // The bench's own libpq session on the database (dates in ISO form).
    pg_conn* plain() const { return m_plain; }
    // Runs set-up statements one after another, outside the record of changes; a failure ends
    // the benchmark with its message.
    void execute(const QStringList& statements) const;
    // The table's columns as `SELECT *` returns them to the program (the hidden key left out).
    QString columnsOf(const QString& table) const;

private:
    QString m_name;
    QString m_uri;
    pg_conn* m_plain = nullptr;
};

// The server's URI of another database: `uri` with its path naming `database`.
QString uriOfDatabase(const QString& uri, const QString& database);

// A plain statement sent through libpq and read to the end, every value taken as the program
// would hold it (numbers as numbers, the rest as text); sets the row count.
qint64 plainServerRead(pg_conn* connection, const QString& sql, int* rows);
