/*
 * Holds one prepared statement for code that steps it through the raw SQLite API, and throws
 * failures of such queries in the engine's message form.
 */
#include "data/sqlite/SqliteStatement.h"

#include "data/engine/DatabaseError.h"
#include "data/sqlite/SqliteReason.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql) : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK) {
        // Told now: a statement prepared after this one clears the connection's error.
        m_failure = sqliteReason(db);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

QString SqliteStatement::reason() const
{
    // A failed prepare keeps its reason in m_failure; a prepared statement asks the connection,
    // whose last failure may concern any call on it.
    return m_stmt ? sqliteReason(m_db) : m_failure;
}

void throwQueryError(sqlite3* db, const QString& shown)
{
    throw DatabaseError(QStringLiteral("%1\r\n%2").arg(shown, sqliteReason(db)), shown);
}
