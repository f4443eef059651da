#pragma once

#include "data/engine/SqlDialect.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

// The kind of one value of a result row.
enum class ValueKind { Null, Integer, Real, Text };

// How a table column is declared: its name, its declared type as the schema writes it
// ("INTEGER", "DOUBLE", "DATETIME", ...) and its default value as SQL text (empty for none).
struct TableColumn {
    QString name;
    QString declaredType;
    QString defaultValue;
};

// One prepared statement of an engine. Its text uses the parameters ?1, ?2, ... whatever the
// engine; values are bound, never written into the text. A failure throws DatabaseError whose
// message is the shown text (the statement as its caller wrote it), a line break, then the
// engine's reason in Chinese, and whose statement() is the shown text.
//
//     auto rows = engine.prepare("SELECT code, name FROM baseinfo WHERE flag = ?1");
//     rows->bind(1, 9);
//     while (rows->step())
//         names << rows->text(1).toString();
class EngineStatement {
public:
    virtual ~EngineStatement() = default;

    // Binds the parameter ?index (from 1): null (an invalid or null QVariant), a yes/no value
    // (1 or 0), an integer, a double, a date and time (as its stored text), otherwise text.
    virtual void bind(int index, const QVariant& value) = 0;
    virtual void bindInteger(int index, qint64 value) = 0;
    // Runs the statement at the first call after binding and moves to its next row: false
    // after the last row (at once for a statement without rows). A failure throws and leaves
    // the statement reset.
    virtual bool step() = 0;
    // Runs a write whose result nobody reads. Inside a transaction an engine that pays a round
    // trip for each statement may hold it back and send it with the next one (at the latest
    // the commit); a failure is then thrown by that statement, which does not run. The
    // statement may be reset and bound again at once.
    virtual void stepWithNext() { step(); }
    // Ready to run again with every parameter null.
    virtual void reset() = 0;
    // The rows the last run inserted, changed or deleted.
    virtual qint64 changes() const = 0;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // The table column the result column reads, empty for an expression.
    virtual QString columnOrigin(int column) const = 0;
    // The declared type of that table column, empty for an expression.
    virtual QString columnDeclaredType(int column) const = 0;

    // The current row's values.
    virtual ValueKind kind(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual double real(int column) const = 0;
    // The value's text in UTF-8 (empty for null), valid until the next step or reset.
    virtual QByteArrayView text(int column) const = 0;
};

// One open database of one engine: everything the data layer asks of SQLite or of the
// server goes through this, so that nothing above it knows which holds the rows.
class DatabaseEngine {
public:
    virtual ~DatabaseEngine() = default;

    virtual SqlDialect dialect() const = 0;
    // What the status bar shows of it: the file, or the server and database.
    virtual QString description() const = 0;

    // Prepares the statement (parameters ?1, ?2, ...). `shown` is what a failure names (the
    // statement itself when empty); a statement that cannot be prepared throws DatabaseError.
    // `kept` asks the engine to prepare it for many runs (a server keeps its plan).
    virtual std::unique_ptr<EngineStatement> prepare(const QString& sql, const QString& shown = {},
                                                     bool kept = false) = 0;
    // Runs statements without parameters and rows, several separated by semicolons; returns
    // the rows the last one changed.
    virtual qint64 execute(const QString& sql, const QString& shown = {}) = 0;

    // Whether a transaction is open (one the engine gave up on after a failure is not).
    virtual bool inTransaction() const = 0;
    // The outermost transaction. An engine may send the BEGIN with the transaction's first
    // statement, and a transaction that wrote nothing ends without asking the database.
    virtual void begin() { execute(QStringLiteral("BEGIN")); }
    virtual void commit() { execute(QStringLiteral("COMMIT")); }
    virtual void rollback() { execute(QStringLiteral("ROLLBACK")); }
    // Inside a transaction: other connections' writes to the table wait until it ends, so that
    // what this one reads of the table stays true until it writes (identifiers handed out once).
    virtual void lockForWriting(const QString& table) = 0;
    // Inside a transaction a statement that fails is undone alone, so that its caller may go on
    // (a server runs each in a savepoint of its own). Work kept whole or not at all (a copy, an
    // import) turns that off while it writes: a failure then spoils the whole transaction, which
    // its caller rolls back, and a server runs no savepoint per statement, which past 64 in one
    // transaction slows every session on it. A file's engine undoes a statement alone anyway.
    virtual void setStatementsUndoneAlone(bool /*alone*/) {}
    // Whether the writes of this connection go into the record of changes (on by default).
    // Bulk work that makes a whole database (a copy, an old installation's import) records
    // itself as one event instead; on a server only the tables' owner may turn it off.
    virtual void setChangesRecorded(bool recorded) = 0;
    // The name of the column that keeps a row's identity while the program holds it.
    virtual QString rowKeyColumn() const = 0;
    // A column that changes whenever anything changes a row (the server's transaction stamp),
    // read beside the key so that a write can be refused when the row changed since it was
    // read; empty where the engine keeps none (the write then compares the values under a lock).
    virtual QString rowVersionColumn() const { return {}; }
    // After rows were inserted into the table with their keys given: the keys the engine
    // gives from now on are above them.
    virtual void keysWritten(const QString& table) = 0;

    // What the server calls this connection's session (its process id), -1 where there is none.
    virtual qint64 sessionId() const { return -1; }
    // How many of the program's connections the database has now (this one among them); -1
    // where the engine cannot tell (a file opened by whoever opens it).
    virtual int clientsConnected() = 0;

    // A server's connection can be lost (a restart, a network gone silent): until a new session
    // is in place every statement fails at once with a DatabaseError that says so. A file's never is.
    virtual bool connectionLost() const { return false; }
    // The longest a statement of the program's own windows may keep them waiting (0: no limit,
    // for long work on connections of its own). Where the engine can wait on its peer.
    virtual void setAnswerDeadline(int /*milliseconds*/) {}

    // Other connections' writes, where the engine learns of them (the server names the table
    // of each write): the tables written since the last call, asked without waiting. Empty
    // where the engine cannot tell.
    virtual QStringList takeChangedTables() { return {}; }

    // The tables' names in lower case.
    virtual QStringList tableNames() = 0;
    // The columns of a table in their order; empty when the table does not exist.
    virtual QList<TableColumn> columnsOf(const QString& table) = 0;
    virtual bool hasIndex(const QString& name) = 0;
};
