#pragma once

#include <QString>

class Connection;
class Dataset;

// Writes that belong together, all or nothing. The constructor begins a transaction, or a
// savepoint when one is already open on the connection (so a helper that uses one may be
// called inside another's); commit() keeps the writes; leaving the scope without commit(),
// by an exception or a return, undoes them. Datasets post through the same connection, so a
// post inside the scope belongs to it too.
//
//     Transaction writes(module().connection);
//     checkIn.post();
//     bed.post();
//     writes.commit();
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Keeps the writes (COMMIT, or RELEASE of the savepoint). Throws DatabaseError when the
    // database refuses; the writes are then undone when the object goes.
    void commit();
    // commit() after a post of `posted` that belongs to these writes. When the database refuses,
    // the writes are undone and the record is pending again as it was typed
    // (Dataset::restoreUndonePost), so that the same record can be saved once more; the error is
    // thrown on.
    void commitPosted(Dataset& posted);
    // Undoes the writes now; nothing happens when the object goes.
    void rollback();

    bool nested() const { return !m_savepoint.isEmpty(); }

private:
    Connection& m_connection;
    QString m_savepoint; // empty for the outermost transaction
    bool m_open = true;
};

// While it lives, the connection's statements are not undone one by one inside its transaction
// (DatabaseEngine::setStatementsUndoneAlone): for writes kept all together or not at all, whose
// failure rolls the whole transaction back. A server then runs no savepoint per statement.
class AllOrNothing {
public:
    explicit AllOrNothing(Connection& connection);
    ~AllOrNothing();
    AllOrNothing(const AllOrNothing&) = delete;
    AllOrNothing& operator=(const AllOrNothing&) = delete;

private:
    Connection& m_connection;
};
