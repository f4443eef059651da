#include "data/dataset/Transaction.h"

#include "data/connection/Connection.h"
#include "data/dataset/Dataset.h"
#include "data/engine/DatabaseError.h"

#include <atomic>

Transaction::Transaction(Connection& connection) : m_connection(connection)
{
    if (connection.inTransaction()) {
        // Savepoint names only need to differ from those of the scopes around this one (kept
        // apart for connections on other threads too).
        static std::atomic<quint64> counter = 0;
        m_savepoint = QStringLiteral("scope_%1").arg(++counter);
        connection.execute(QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else {
        connection.begin();
    }
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        rollback();
    } catch (...) {
        // Nothing to do from a destructor: SQLite undoes an unfinished transaction itself when
        // the connection closes.
    }
}

void Transaction::commit()
{
    if (!m_open)
        throw DatabaseError(QStringLiteral("事务已经结束"));
    if (nested())
        m_connection.execute(QStringLiteral("RELEASE ") + m_savepoint);
    else
        m_connection.commit();
    m_open = false;
}

void Transaction::commitPosted(Dataset& posted)
{
    if (!m_open)
        throw DatabaseError(QStringLiteral("事务已经结束"));
    try {
        commit();
    } catch (const DatabaseError&) {
        rollback();
        posted.restoreUndonePost();
        throw;
    }
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    // After some failures SQLite has already rolled the whole transaction back.
    if (!m_connection.inTransaction())
        return;
    if (nested()) {
        m_connection.execute(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        m_connection.execute(QStringLiteral("RELEASE ") + m_savepoint);
    } else {
        m_connection.rollback();
    }
}

AllOrNothing::AllOrNothing(Connection& connection) : m_connection(connection)
{
    m_connection.engine().setStatementsUndoneAlone(false);
}

AllOrNothing::~AllOrNothing()
{
    if (m_connection.connected())
        m_connection.engine().setStatementsUndoneAlone(true);
}
