#pragma once

#include <sqlite3.h>

// Has the connection's next commits refused, as a full disk or a lock lost at the last moment
// would refuse them: SQLite rolls the transaction back and the COMMIT fails. Later commits go
// through; the hook is removed when the object goes.
class RefusedCommits {
public:
    RefusedCommits(sqlite3* db, int count) : m_db(db), m_left(count)
    {
        sqlite3_commit_hook(
            db, [](void* left) { return (*static_cast<int*>(left))-- > 0 ? 1 : 0; }, &m_left);
    }
    ~RefusedCommits() { sqlite3_commit_hook(m_db, nullptr, nullptr); }
    RefusedCommits(const RefusedCommits&) = delete;
    RefusedCommits& operator=(const RefusedCommits&) = delete;

private:
    sqlite3* m_db;
    int m_left;
};
