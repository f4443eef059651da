#pragma once

#include "data/connection/Connection.h"

// Has the connection's next commit refused, as a full disk or a lock lost at the last moment
// would refuse it: the database rolls the transaction back and the COMMIT fails. Later commits
// go through; the refusal is removed when the object goes. On SQLite through a commit hook; on
// a server through a deferred trigger on every table that fails at the first commit after it
// was armed (a sequence counts, which the rollback does not undo).
class RefusedCommits {
public:
    explicit RefusedCommits(Connection& connection);
    ~RefusedCommits();
    RefusedCommits(const RefusedCommits&) = delete;
    RefusedCommits& operator=(const RefusedCommits&) = delete;

private:
    Connection& m_connection;
    int m_left = 1;
};

// Has the database refuse a write to a table with a message, as a trigger of another program
// or a damaged table would, until drop() or the object goes. `event` is "INSERT" or
// "UPDATE OF column".
class RefusedWrites {
public:
    RefusedWrites(Connection& connection, const QString& table, const QString& event, const QString& message);
    ~RefusedWrites() { drop(); }
    RefusedWrites(const RefusedWrites&) = delete;
    RefusedWrites& operator=(const RefusedWrites&) = delete;
    void drop();

private:
    Connection& m_connection;
    bool m_armed = true;
};
