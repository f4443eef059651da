#pragma once

#include "data/engine/DatabaseEngine.h"
#include "data/engine/FieldType.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <unordered_map>

struct sqlite3;

struct JetStatement;
class Dataset;

// What a connection opens, to open another like it (a worker's connection of its own): the
// connection string and the operator's own login to the server.
struct ConnectionTarget {
    QString connectionString;
    QString serverUser;
    QString serverPassword;
    bool operatorsAsRoles = false;
};

// The one connection to the database. The connection string is the one the program composes
// ("Provider=...;Data Source=<file>;...;Jet OLEDB:Database Password=..."); only the Data Source
// counts here: the file is a SQLite database, which has no file password. Everything the data
// layer asks of the database goes through the engine it opened.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setConnectionString(const QString& text) { m_connectionString = text; }
    // On a server whose address names no user: the operator's own role and password, typed at
    // the login (empty: the address's user). Kept for the sessions that replace a lost one.
    void setServerLogin(const QString& user, const QString& password)
    {
        m_serverUser = user;
        m_serverPassword = password;
    }
    const QString& serverUser() const { return m_serverUser; }
    const QString& serverPassword() const { return m_serverPassword; }
    ConnectionTarget target() const { return {m_connectionString, m_serverUser, m_serverPassword, m_operatorsAsRoles}; }
    void setTarget(const ConnectionTarget& target)
    {
        m_connectionString = target.connectionString;
        setServerLogin(target.serverUser, target.serverPassword);
        m_operatorsAsRoles = target.operatorsAsRoles;
    }
    // Whether the database's operators are managed as the server's roles through this
    // connection (OperatorRoles): so for an operator logged in as their own role, and for the
    // command-line tool on a server with the operators' groups. Otherwise operators are rows,
    // as on a file and for a role that logs in for every clerk.
    void setOperatorsAsRoles(bool asRoles) { m_operatorsAsRoles = asRoles; }
    bool operatorsAsRoles() const { return m_operatorsAsRoles && onServer(); }
    const QString& connectionString() const { return m_connectionString; }
    // The value of the Data Source key, read by the rules of OLE DB connection strings: a value
    // in double or single quotes may hold semicolons, the quote doubled inside stands for itself.
    static QString dataSourceOf(const QString& connectionString);
    // A value as it is written into a connection string: in double quotes (inner ones doubled)
    // when it holds a semicolon, a quote or blanks at either end, as it is otherwise.
    static QString quotedConnectionValue(const QString& value);

    // Opens the file named by the Data Source. A missing, empty, foreign, damaged or read-only
    // file, or one in a read-only folder, is refused (DatabaseError) and left as it is: nothing
    // is created in its place or beside it.
    void connect();
    void disconnect();
    bool connected() const { return m_engine != nullptr; }
    // The open engine; throws DatabaseError when there is none.
    DatabaseEngine& engine() const;
    SqlDialect dialect() const;
    // Whether the database is on a server rather than in a file; false with no connection.
    bool onServer() const;
    // How many copies of the program are connected to the database now; -1 when that cannot
    // be told (a database file, no connection, a failed question).
    int clientsConnected() const;
    // The column that keeps a row's identity (rowid on a file, a hidden key on a server).
    QString rowKey() const { return m_engine ? m_engine->rowKeyColumn() : QStringLiteral("rowid"); }
    // Whether a transaction is open (one the database gave up on a failure is not).
    bool inTransaction() const;
    // The SQLite handle when the database is a file, for the work on the file itself (page
    // copy, checks) and for tests; null otherwise.
    sqlite3* handle() const;

    // Runs SQLite SQL that returns no rows; returns the number of changed rows.
    int execute(const QString& sqliteSql, const QString& shownStatement = {});
    void begin();
    void commit();
    void rollback();

    // SQLite SQL with its values bound to ?1, ?2, ...: prepared at its first use and kept with
    // the connection, so that a statement the program runs again and again is parsed once. The
    // text is fixed (the values are never part of it). run() returns the number of changed rows,
    // hasRow() whether a select returns a row, firstValue() the first column of its first row
    // (invalid when there is none), firstRow() every column of it (empty when there is none); a
    // failure is a DatabaseError showing the statement.
    int run(const QString& sqliteSql, const QVariantList& values = {});
    // run() for a write inside a transaction whose count of changed rows nobody needs: a
    // server is sent it with the connection's next statement (EngineStatement::stepWithNext),
    // which then throws its failure.
    void runWithNext(const QString& sqliteSql, const QVariantList& values = {});
    bool hasRow(const QString& sqliteSql, const QVariantList& values = {});
    // Inside a transaction: another connection's transaction that locks the same key waits
    // until this one ends, so that a rule read and then written (a number not yet given, a bed
    // nobody else holds) stays true until the write is kept. The lock goes with the next
    // statement; a file's writes are one at a time already and send nothing.
    void lockKey(const QString& key);
    QVariant firstValue(const QString& sqliteSql, const QVariantList& values = {});
    QVariantList firstRow(const QString& sqliteSql, const QVariantList& values = {});
    // The kept statement of the text, reset and ready for binding; throws DatabaseError (the
    // statement, then the database's reason) when it cannot be prepared. Reset it after use,
    // before asking for another: asking may drop the kept set.
    EngineStatement& keptStatement(const QString& sqliteSql);

    // A statement of the windows' Jet dialect in the engine's SQL (the tables' columns asked of
    // the engine where the translation needs them); throws DatabaseError as translateJet does.
    JetStatement translate(const QString& jetSql);

    // The columns of a table with their kinds and defaults (cached per connection); empty when
    // the table does not exist.
    const QList<ColumnInfo>& columnsOf(const QString& table);
    static FieldType fieldTypeOfDeclared(const QString& declaredType);

    // The datasets open or not on this connection, each while it exists (Dataset registers
    // itself): what is read again when other clerks write.
    const QList<Dataset*>& datasets() const { return m_datasets; }
    void addDataset(Dataset* dataset) { m_datasets << dataset; }
    void removeDataset(Dataset* dataset) { m_datasets.removeOne(dataset); }

private:
    // Binds the values, steps once and resets; returns whether there was a row, and the
    // changed rows in `changes`. The first `columns` columns of a row (all for -1) go to `row`
    // when asked for.
    bool stepOnce(const QString& sqliteSql, const QVariantList& values, QVariantList* row = nullptr, int columns = 0,
                  qint64* changes = nullptr);

    QString m_connectionString;
    QString m_serverUser;
    QString m_serverPassword;
    bool m_operatorsAsRoles = false;
    std::unique_ptr<DatabaseEngine> m_engine;
    QHash<QString, QList<ColumnInfo>> m_columns;
    std::unordered_map<QString, std::unique_ptr<EngineStatement>> m_kept;
    QList<Dataset*> m_datasets;
};

// Creates a new database file with every table and, unless told otherwise, the initial
// operator (a database that is to receive another's rows starts without). Refuses to overwrite
// an existing file; the file appears under its name only when complete.
enum class InitialRows { Operator, None };
void createDatabaseFile(const QString& path, InitialRows rows = InitialRows::Operator);
