#pragma once

#include <QObject>
#include <QTimer>

class Connection;
class PostgresEngine;

// Brings a lost server connection back by itself. It looks a few times a second whether the
// connection's engine lost its session (a server restarted, a network gone silent); then it
// opens a new one on a worker thread, so that no window waits for it, with growing pauses
// between tries (1, 2, 4 ... 30 seconds), and puts it in place. The windows keep what was typed
// meanwhile; their statements fail at once with a message until the connection is back.
class PostgresReconnection : public QObject {
    Q_OBJECT
public:
    explicit PostgresReconnection(Connection& connection, QObject* parent = nullptr);

    void start() { m_watch.start(); }
    void stop() { m_watch.stop(); }
    bool lost() const { return m_lost; }
    // Looks now (the timer calls it; tests may too).
    void check();

    // The pause before the first try again; it doubles after each failed one, up to the longest.
    static int firstPauseMs;
    static int longestPauseMs;

signals:
    void connectionLost();
    // The connection is back: `news` tells what became of a save cut off, when there is any.
    void connectionRestored(const QString& news);

private:
    void tryAgain();
    // The engine has a session again: says so, with what became of a save cut off.
    void restored(PostgresEngine& engine);

    Connection& m_connection;
    QTimer m_watch;
    QTimer m_pause;
    int m_pauseMs = 0;
    bool m_lost = false;
    bool m_trying = false;
};
