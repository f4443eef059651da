#pragma once

#include "data/Connection.h"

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
