/*
 * Watches a Connection and brings its PostgreSQL session back after a loss. Once started, m_watch
 * runs check every 300 ms; a first sign of loss sets m_lost and calls tryAgain. tryAgain opens a
 * session on a LongWork worker from a copy of the login, then back on this object's thread hands
 * it to the engine with resume. A failed try arms the single-shot m_pause with a doubling pause.
 * m_lost keeps check from starting a second recovery, and m_trying keeps one worker at a time.
 */
#include "data/postgres/PostgresReconnection.h"

#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "data/postgres/PostgresEngine.h"
#include "support/LongWork.h"

#include <memory>

// Static and not const: shared by every instance and changeable, e.g. by tests.
int PostgresReconnection::firstPauseMs = 1000;
int PostgresReconnection::longestPauseMs = 30000;

PostgresReconnection::PostgresReconnection(Connection& connection, QObject* parent)
    : QObject(parent), m_connection(connection)
{
    m_watch.setInterval(300);
    connect(&m_watch, &QTimer::timeout, this, &PostgresReconnection::check);
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &PostgresReconnection::tryAgain);
}

void PostgresReconnection::check()
{
    // Nothing to do while a recovery runs, when the connection is closed, or when the engine still
    // has its session.
    if (m_lost || !m_connection.connected() || !m_connection.engine().connectionLost())
        return;
    m_lost = true;
    // Each new loss starts again from the first pause.
    m_pauseMs = firstPauseMs;
    emit connectionLost();
    tryAgain();
}

void PostgresReconnection::restored(PostgresEngine& engine)
{
    m_lost = false;
    QString news;
    try {
        // When this throws, the news stays empty and the restore is still announced.
        news = engine.takeCommitNews();
    } catch (const DatabaseError&) {
        // lost again at once: told at the next commit
    }
    emit connectionRestored(news);
}

void PostgresReconnection::tryAgain()
{
    // A call while a worker runs does nothing.
    if (m_trying)
        return;
    auto* engine = m_connection.connected() ? dynamic_cast<PostgresEngine*>(&m_connection.engine()) : nullptr;
    // A closed connection or an engine of another kind ends the recovery quietly.
    if (!engine) {
        m_lost = false;
        return;
    }
    if (!engine->connectionLost()) { // a commit cut off found a session meanwhile
        restored(*engine);
        return;
    }
    m_trying = true;
    // The worker gets copies of the login and the limit, and the session comes back through the
    // shared pointer.
    const PostgresLogin login = engine->login();
    const int statementMs = engine->statementLimitMs();
    auto opened = std::make_shared<PostgresSession>();
    LongWork::start(
        this,
        [login, statementMs, opened](WorkControl&) {
            try {
                *opened = PostgresEngine::openSession(login, statementMs);
            } catch (const DatabaseError&) {
                // not yet: the next try follows a longer pause
            }
        },
        {},
        [this, opened] {
            m_trying = false;
            // The engine is looked up again: the connection may have been closed or changed while
            // the worker ran.
            auto* now = m_connection.connected() ? dynamic_cast<PostgresEngine*>(&m_connection.engine()) : nullptr;
            if (!now) {
                m_lost = false;
                return;
            }
            // An empty session (a failed try) is not installed, nor a new one when the engine
            // found a session meanwhile; that one is left unused.
            if (*opened && now->connectionLost())
                now->resume(std::move(*opened));
            if (!now->connectionLost()) {
                restored(*now);
                return;
            }
            m_pause.start(m_pauseMs);
            // The pauses run 1000, 2000, 4000, 8000, 16000 ms, then 30000, since 16000 × 2 = 32000
            // is capped.
            m_pauseMs = std::min(m_pauseMs * 2, longestPauseMs);
        });
}
