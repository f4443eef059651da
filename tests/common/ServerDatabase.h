#pragma once

#include <QString>
#include <QStringList>

struct pg_conn;

// A fresh database on the test server for one test program, created through libpq in the
// server's database options (Schema::serverDatabaseOptions()) and dropped when the object goes.
// The server is the one QITANG_TEST_PG_URL names (a URI of a database in which the test may
// create databases); tests skip when it is unset, and fail when QITANG_REQUIRE_PG=1 asks for it.
class ServerDatabase {
public:
    // Why no server can be used (QITANG_TEST_PG_URL unset); empty when one can.
    static QString unavailable();
    static bool required();

    ServerDatabase() = default;
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    // Creates the database and connects to it (dropping one opened before); false with the
    // reason in `error`.
    bool open(QString* error);
    // Drops the database, and every database whose name starts as its own does (derivedPrefix()).
    void close();
    // How the names of databases made from this one's start (a restore's dated ones).
    QString derivedPrefix() const;
    bool isOpen() const { return !m_name.isEmpty(); }
    // Ends the test's own session on the database (which would keep it from being renamed);
    // run() and execute() open one again.
    void closeSession() const;
    // The open database's connection URI, for the program's own connections to it.
    QString uri() const;

    // What one statement returned: its rows' values as text ("NULL" for a null), and for the
    // first column of each row the kind of value as SQLite names its storage classes (integer,
    // real, text, null; a truth value is "boolean", which SQLite has not).
    struct Rows {
        QList<QStringList> rows;
        QStringList firstColumn;
        QStringList firstColumnTypes;
        QString error; // the server's message and the statement, empty on success
    };
    // Runs one statement with the values bound to $1, $2, ... as texts.
    Rows run(const QString& sql, const QStringList& values = {}) const;
    // Runs statements without rows; the first failure's message, empty on success.
    QString execute(const QStringList& statements) const;

private:
    bool reopenSession() const;

    mutable pg_conn* m_conn = nullptr;
    QString m_name;
};

// Skips the test (fails it when the server is required) when no test server is configured.
#define QITANG_SERVER_OR_SKIP()                                                                                        \
    do {                                                                                                               \
        const QString why = ServerDatabase::unavailable();                                                             \
        if (!why.isEmpty()) {                                                                                          \
            if (ServerDatabase::required())                                                                            \
                QFAIL(qPrintable(why));                                                                                \
            QSKIP(qPrintable(why));                                                                                    \
        }                                                                                                              \
    } while (false)
