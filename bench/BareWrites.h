#pragma once

// The yardstick of a save: the save's own INSERT and UPDATE statements run bare (prepared once,
// values bound, in one commit) into a copy of the program's database with the program's journal
// and sync settings, so that both sides write the same records and the same index entries.

#include <QString>

class Connection;
#include <QVariant>
#include <map>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class BareWrites {
public:
    // Opens the copy at the path in write-ahead-log mode, synced at every commit.
    explicit BareWrites(const QString& path);
    ~BareWrites();
    BareWrites(const BareWrites&) = delete;
    BareWrites& operator=(const BareWrites&) = delete;

    sqlite3* handle() const { return m_db; }

    struct Statement {
        const char* sql;
        QVariantList values; // bound to ?1, ?2, …
    };
    // Milliseconds of BEGIN, the statements and COMMIT. A failure ends the benchmark.
    double commitMs(const std::vector<Statement>& statements);

private:
    sqlite3_stmt* prepared(const char* sql);
    void step(sqlite3_stmt* statement, const QVariantList& values);

    sqlite3* m_db = nullptr;
    std::map<std::string, sqlite3_stmt*> m_statements;
};

// The row of the table with that rowid as the program stored it, every column in the table's
// order: the values of an INSERT that writes the same record.
QVariantList storedRow(Connection& connection, const char* table, qint64 rowid);
// "INSERT INTO table VALUES (?1, …)" for every column of the table.
std::string insertOfEveryColumn(sqlite3* db, const char* table);
