/*
 * Reads one select's rows straight from the engine's own statement, which the connection's engine
 * prepares and the constructor binds; next() steps it, and the column readers read only the row it
 * stepped to.
 */
#include "data/connection/StatementRows.h"

#include "data/connection/Connection.h"
#include "data/engine/DatabaseEngine.h"

// engine() throws DatabaseError when the connection has no engine open.
StatementRows::StatementRows(Connection& connection, const QString& sql, const QVariantList& values)
    : m_statement(connection.engine().prepare(sql))
{
    // Values bind from position 1: values[0] goes to ?1, values[1] to ?2.
    for (int i = 0; i < values.size(); ++i)
        m_statement->bind(i + 1, values[i]);
}

StatementRows::~StatementRows() = default;

bool StatementRows::next()
{
    return m_statement->step();
}

int StatementRows::columnCount() const
{
    return m_statement->columnCount();
}

StatementRows::Kind StatementRows::kind(int column) const
{
    switch (m_statement->kind(column)) {
    case ValueKind::Null: return Kind::Null;
    case ValueKind::Integer: return Kind::Integer;
    case ValueKind::Real: return Kind::Real;
    // Every other kind, text among them, is read as text.
    default: return Kind::Text;
    }
}

qint64 StatementRows::integer(int column) const
{
    return m_statement->integer(column);
}

double StatementRows::real(int column) const
{
    return m_statement->real(column);
}

QByteArray StatementRows::utf8(int column) const
{
    return m_statement->text(column).toByteArray();
}

QString StatementRows::text(int column) const
{
    const QByteArrayView text = m_statement->text(column);
    // The view's bytes are decoded into a QString of its own here.
    return QString::fromUtf8(text.data(), text.size());
}
