/*
 * Wraps one prepared SQLite statement on the connection's handle. The constructor checks the
 * connection, prepares the text and binds the values to positions 1 to n. next() steps to each
 * row, and the readers take columns of the current row.
 */
#include "data/StatementRows.h"

#include "data/ColumnValues.h"
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/SqliteStatement.h"

#include <sqlite3.h>

StatementRows::StatementRows(Connection& connection, const QString& sql, const QVariantList& values)
    : m_connection(connection), m_sql(sql)
{
    if (!connection.connected())
        throw DatabaseError(QStringLiteral("没有连接数据库"), sql);
    m_statement = std::make_unique<SqliteStatement>(connection.handle(), sql);
    // A failed prepare throws with the statement and SQLite's reason on separate lines.
    if (!m_statement->prepared())
        throw DatabaseError(QStringLiteral("%1\r\n%2").arg(sql, m_statement->reason()), sql);
    for (int i = 0; i < values.size(); ++i)
        bindValue(m_statement->get(), i + 1, values[i]);
}

StatementRows::~StatementRows() = default;

bool StatementRows::next()
{
    const int step = sqlite3_step(m_statement->get());
    if (step == SQLITE_ROW)
        return true;
    // Any step result other than a row or the end throws through throwQueryError with this
    // statement's text.
    if (step != SQLITE_DONE)
        throwQueryError(m_connection.handle(), m_sql);
    return false;
}

int StatementRows::columnCount() const
{
    return sqlite3_column_count(m_statement->get());
}

StatementRows::Kind StatementRows::kind(int column) const
{
    switch (sqlite3_column_type(m_statement->get(), column)) {
    case SQLITE_NULL: return Kind::Null;
    case SQLITE_INTEGER: return Kind::Integer;
    case SQLITE_FLOAT: return Kind::Real;
    // Blob columns are reported as Text as well.
    default: return Kind::Text;
    }
}

qint64 StatementRows::integer(int column) const
{
    return sqlite3_column_int64(m_statement->get(), column);
}

double StatementRows::real(int column) const
{
    return sqlite3_column_double(m_statement->get(), column);
}

QByteArray StatementRows::utf8(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement->get(), column));
    // The byte count is read after sqlite3_column_text, so it counts the UTF-8 bytes just made; a
    // null column gives an empty array.
    return QByteArray(text, sqlite3_column_bytes(m_statement->get(), column));
}

QString StatementRows::text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement->get(), column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement->get(), column));
}
