/*
 * Times a save's own statements run straight through sqlite3 on a copy of the program's database,
 * as the baseline the program's saves are measured against. The constructor opens the file,
 * registers the record functions with recording on so the schema's triggers write their record as
 * they do for the program, and sets write-ahead logging with full sync. commitMs prepares each
 * statement text once, caching it by text in m_statements for the object's life, then times BEGIN,
 * each statement with its bound values, and COMMIT. Any SQLite failure prints the connection's
 * error and exits the process.
 */
#include "BareWrites.h"

#include "BenchReport.h"
#include "data/connection/Connection.h"
#include "data/sqlite/SqliteEngine.h"

#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace {

// Ends the benchmark with the connection's latest SQLite error, so callers need no error path
// after it.
[[noreturn]] void die(sqlite3* db)
{
    std::fprintf(stderr, "bare statements failed: %s\n", sqlite3_errmsg(db));
    std::exit(1);
}

} // namespace

BareWrites::BareWrites(const QString& path)
{
    if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK)
        die(m_db);
    // The schema's triggers record the writes, as they record the program's.
    registerRecordFunctions(m_db, true);
    // With synchronous=FULL each COMMIT syncs, so the timed commit pays the same disk cost as the
    // program's.
    execOrDie(m_db, "PRAGMA journal_mode=WAL");
    execOrDie(m_db, "PRAGMA synchronous=FULL");
}

BareWrites::~BareWrites()
{
    // Every cached statement is finalized before the close, since SQLite refuses to close a
    // connection with statements still open.
    for (auto& [sql, statement] : m_statements)
        sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

sqlite3_stmt* BareWrites::prepared(const char* sql)
{
    // operator[] inserts a null entry for a new text and the reference is filled in place by the
    // prepare; a later call with equal text, even from another pointer, finds it non-null and
    // skips preparing.
    sqlite3_stmt*& statement = m_statements[sql];
    if (!statement && sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        die(m_db);
    return statement;
}

void BareWrites::step(sqlite3_stmt* statement, const QVariantList& values)
{
    // Values bind by position from 1: values[0] goes to ?1.
    for (int i = 0; i < values.size(); ++i)
        bindSqliteValue(statement, i + 1, values[i]);
    // Only SQLITE_DONE passes; a statement that yields a row also ends the run.
    if (sqlite3_step(statement) != SQLITE_DONE)
        die(m_db);
    // Reset and cleared bindings leave the cached statement ready for a later call, which may bind
    // fewer values.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

double BareWrites::commitMs(const std::vector<Statement>& statements)
{
    // All preparing happens here, before the timer, so the figure covers running alone.
    std::vector<sqlite3_stmt*> steps;
    steps.reserve(statements.size());
    for (const Statement& statement : statements)
        steps.push_back(prepared(statement.sql));
    sqlite3_stmt* begin = prepared("BEGIN");
    sqlite3_stmt* commit = prepared("COMMIT");
    return timedMs([&] {
        step(begin, {});
        for (size_t i = 0; i < steps.size(); ++i)
            step(steps[i], statements[i].values);
        step(commit, {});
    });
}

QVariantList storedRow(Connection& connection, const char* table, qint64 rowid)
{
    return connection.firstRow(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?1").arg(QLatin1String(table)), {rowid});
}

std::string insertOfEveryColumn(sqlite3* db, const char* table)
{
    sqlite3_stmt* read = nullptr;
    // LIMIT 0 reads no rows; the prepared statement only reports the table's column count.
    const std::string sql = std::string("SELECT * FROM ") + table + " LIMIT 0";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &read, nullptr) != SQLITE_OK)
        die(db);
    std::string insert = std::string("INSERT INTO ") + table + " VALUES (";
    for (int column = 0; column < sqlite3_column_count(read); ++column)
        insert += (column > 0 ? ", ?" : "?") + std::to_string(column + 1);
    sqlite3_finalize(read);
    return insert + ")";
}
