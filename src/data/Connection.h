#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

enum class FieldType { Text, Memo, Integer, Float, Boolean, DateTime };

struct ColumnInfo {
    QString name;
    FieldType type = FieldType::Text;
};

// The one connection to the database file. The connection string is the one the program
// composes ("Provider=...;Data Source=<file>;...;Jet OLEDB:Database Password=..."); only the
// Data Source counts here: the file is a SQLite database, which has no file password.
class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setConnectionString(const QString& text) { m_connectionString = text; }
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
    bool connected() const { return m_db != nullptr; }
    // Whether a transaction is open (one the database gave up on a failure is not).
    bool inTransaction() const;
    sqlite3* handle() const { return m_db; }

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
    bool hasRow(const QString& sqliteSql, const QVariantList& values = {});
    QVariant firstValue(const QString& sqliteSql, const QVariantList& values = {});
    QVariantList firstRow(const QString& sqliteSql, const QVariantList& values = {});
    // The kept statement of the text, reset and ready for binding; throws DatabaseError (with
    // failurePrefix before SQLite's reason) when it cannot be prepared. Reset it after use, before
    // asking for another: asking may drop the kept set.
    sqlite3_stmt* keptStatement(const QString& sqliteSql, const QString& failurePrefix = {});

    // The columns of a table with their kinds (cached per connection); empty when the table
    // does not exist.
    const QList<ColumnInfo>& columnsOf(const QString& table);
    static FieldType fieldTypeOfDeclared(const QString& declaredType);

    QString lastError() const;

private:
    void finalizeKeptStatements();
    // Binds the values, steps once and resets; returns SQLITE_ROW or SQLITE_DONE, else throws.
    // The first `columns` columns of a row (all for -1) go to `row` when asked for.
    int stepOnce(const QString& sqliteSql, const QVariantList& values, QVariantList* row = nullptr, int columns = 0);

    QString m_connectionString;
    sqlite3* m_db = nullptr;
    QHash<QString, QList<ColumnInfo>> m_columns;
    QHash<QString, sqlite3_stmt*> m_kept;
};

// Creates a new database file with every table and, unless told otherwise, the initial
// operator (a database that is to receive another's rows starts without). Refuses to overwrite
// an existing file; the file appears under its name only when complete.
enum class InitialRows { Operator, None };
void createDatabaseFile(const QString& path, InitialRows rows = InitialRows::Operator);
