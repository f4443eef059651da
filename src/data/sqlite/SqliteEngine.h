#pragma once

#include "data/engine/DatabaseEngine.h"

#include <atomic>

struct sqlite3;
struct sqlite3_stmt;

// Binds a value to the parameter ?index of a SQLite statement, as the engine's statements do:
// null, a yes/no value as 1 or 0, integers, doubles, a date and time as its stored text, text.
void bindSqliteValue(sqlite3_stmt* statement, int index, const QVariant& value);

// The database as one SQLite file (ss.mdb): opened read-write in write-ahead-log mode with the
// Jet functions registered, after the file was checked to be the program's own.
class SqliteEngine final : public DatabaseEngine {
public:
    // A missing, empty, foreign, damaged or read-only file, or one in a read-only folder, is
    // refused (DatabaseError naming the file) and left as it is: nothing is created in its
    // place or beside it.
    static std::unique_ptr<SqliteEngine> open(const QString& path);
    ~SqliteEngine() override;

    // The SQLite handle, for the work on the file itself (page copy, checks) and for tests.
    sqlite3* handle() const { return m_db; }

    SqlDialect dialect() const override { return SqlDialect::Sqlite; }
    QString description() const override { return m_path; }
    std::unique_ptr<EngineStatement> prepare(const QString& sql, const QString& shown = {}, bool kept = false) override;
    qint64 execute(const QString& sql, const QString& shown = {}) override;
    bool inTransaction() const override;
    void lockForWriting(const QString& table) override;
    QString rowKeyColumn() const override { return QStringLiteral("rowid"); }
    // SQLite gives the next rowid above the highest in the table by itself.
    void keysWritten(const QString&) override {}
    int clientsConnected() override { return -1; }
    QStringList tableNames() override;
    QList<TableColumn> columnsOf(const QString& table) override;
    bool hasIndex(const QString& name) override;
    void setChangesRecorded(bool recorded) override { m_recording = recorded; }

private:
    SqliteEngine(sqlite3* db, QString path) : m_db(db), m_path(std::move(path)) {}

    sqlite3* m_db;
    QString m_path;
    std::atomic<bool> m_recording{true};
};
