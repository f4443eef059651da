/*
 * Wraps one SQLite connection behind the DatabaseEngine interface. SqliteEngine::open checks the
 * file and its folder on disk, opens the connection and reads the schema to prove the file is the
 * program's. It then switches to WAL with full sync and registers the Jet and recording functions;
 * any failure throws DatabaseError and closes the handle. prepare hands out SqliteEngineStatement
 * objects that own their sqlite3_stmt but share the engine's connection. bindSqliteValue is public
 * so other SQLite code binds parameters the same way.
 */
#include "data/sqlite/SqliteEngine.h"

#include "data/engine/DatabaseError.h"
#include "data/engine/SqlQuote.h"
#include "data/engine/ValueConversion.h"
#include "data/schema/SchemaUpgrade.h"
#include "data/sqlite/JetFunctions.h"
#include "data/sqlite/RecordingFunctions.h"
#include "data/sqlite/SqliteReason.h"

#include <QFileInfo>
#include <sqlite3.h>

void bindSqliteValue(sqlite3_stmt* statement, int index, const QVariant& value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, because utf8 is freed when the lambda
    // returns.
    const auto bindText = [&](const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    // An invalid QVariant and a null one of any type both bind SQL NULL here, before the switch
    // could turn a null into 0 or an empty text.
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool: sqlite3_bind_int(statement, index, value.toBool() ? 1 : 0); return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    // All four integer types go through toLongLong and are stored as 64-bit integers.
    case QMetaType::ULongLong: sqlite3_bind_int64(statement, index, value.toLongLong()); return;
    case QMetaType::Double: sqlite3_bind_double(statement, index, value.toDouble()); return;
    // Date-times are bound as the storage text ValueConversion produces, not as a number.
    case QMetaType::QDateTime: bindText(ValueConversion::dateTimeToStorage(value.toDateTime())); return;
    // Every other type, QString included, binds as its toString() text.
    default: bindText(value.toString());
    }
}

namespace {

// Owns its prepared statement and finalizes it when destroyed; the connection belongs to the
// engine. m_shown names the statement in every error it throws.
class SqliteEngineStatement final : public EngineStatement {
public:
    SqliteEngineStatement(sqlite3* db, sqlite3_stmt* stmt, QString shown)
        : m_db(db), m_stmt(stmt), m_shown(std::move(shown))
    {
    }
    ~SqliteEngineStatement() override { sqlite3_finalize(m_stmt); }

    void bind(int index, const QVariant& value) override { bindSqliteValue(m_stmt, index, value); }

    void bindInteger(int index, qint64 value) override { sqlite3_bind_int64(m_stmt, index, value); }

    bool step() override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE) {
            // sqlite3_changes64 reports the connection's last insert, update or delete, so a
            // read-only statement records 0 instead of a count left over from an earlier write.
            m_changes = sqlite3_stmt_readonly(m_stmt) ? 0 : sqlite3_changes64(m_db);
            return false;
        }
        const QString reason = sqliteReason(m_db, rc);
        reset(); // no lock, half-read state or old value stays behind the failure
        // The message is the shown statement and the reason joined by CR LF, and the shown
        // statement also travels in the error on its own.
        throw DatabaseError(QStringLiteral("%1\r\n%2").arg(m_shown, reason), m_shown);
    }

    void reset() override
    {
        // Resetting keeps the compiled statement so it can be stepped again; clearing the bindings
        // makes every parameter NULL until it is bound anew.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    qint64 changes() const override { return m_changes; }

    int columnCount() const override { return sqlite3_column_count(m_stmt); }
    QString columnName(int column) const override { return QString::fromUtf8(sqlite3_column_name(m_stmt, column)); }
    QString columnOrigin(int column) const override
    {
        return QString::fromUtf8(sqlite3_column_origin_name(m_stmt, column));
    }
    QString columnDeclaredType(int column) const override
    {
        return QString::fromUtf8(sqlite3_column_decltype(m_stmt, column));
    }

    ValueKind kind(int column) const override
    {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_NULL: return ValueKind::Null;
        case SQLITE_INTEGER: return ValueKind::Integer;
        case SQLITE_FLOAT: return ValueKind::Real;
        // Blobs are reported as Text as well.
        default: return ValueKind::Text;
        }
    }
    qint64 integer(int column) const override { return sqlite3_column_int64(m_stmt, column); }
    double real(int column) const override { return sqlite3_column_double(m_stmt, column); }
    // The view points into SQLite's own buffer and stays valid only until the next step, reset or
    // finalize of this statement; a NULL column gives an empty view.
    QByteArrayView text(int column) const override
    {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    QString m_shown;
    // Set anew each time step() reaches SQLITE_DONE; 0 before that.
    qint64 m_changes = 0;
};

// SQLite writes the file and, beside it, the -wal and -shm files. Opening a read-only file
// would leave read-only copies of those behind, which later break every write: the
// permissions are checked before SQLite touches anything.
void refuseReadOnly(const QFileInfo& info)
{
    const QString path = info.filePath();
    if (!QFileInfo(path).isWritable())
        throw DatabaseError(QStringLiteral("数据库文件 %1 是只读的：请在文件属性中去掉“只读”，或让当前用户有写入它的"
                                           "权限，然后重新登录。")
                                .arg(path));
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isWritable())
        throw DatabaseError(QStringLiteral("数据库所在的文件夹 %1 是只读的：打开数据库时要在其中写入 %2-wal 和 "
                                           "%2-shm。请让当前用户有写入这个文件夹的权限，然后重新登录。")
                                .arg(folder, info.fileName()));
    // Side files that do not exist yet are no obstacle, because the folder check above already
    // lets SQLite create them.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QFileInfo side(path + QLatin1String(suffix));
        if (side.exists() && !side.isWritable())
            throw DatabaseError(
                QStringLiteral("数据库旁边的文件 %1 是只读的：请让当前用户有写入它的权限，然后重新登录。")
                    .arg(side.filePath()));
    }
}

} // namespace

std::unique_ptr<SqliteEngine> SqliteEngine::open(const QString& path)
{
    const QFileInfo info(path);
    // An empty path, a missing file or a folder is refused before SQLite is asked.
    if (path.isEmpty() || !info.isFile())
        throw DatabaseError(QStringLiteral("数据库文件不存在：%1").arg(path));
    // SQLite would open a zero-byte file as an empty database, so it gets its own message here
    // instead of being reported later for its missing tables.
    if (info.size() == 0)
        throw DatabaseError(QStringLiteral("数据库文件是空的：%1").arg(path));
    refuseReadOnly(info);

    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE no file is made. NOMUTEX leaves the connection without its own
    // locking, so one thread at a time must use it.
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 usually hands back a handle even on failure; it carries the reason and
        // must still be closed.
        const QString reason = db ? sqliteReason(db) : QStringLiteral("无法打开");
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("无法打开数据库 %1：%2").arg(path, reason));
    }
    // A locked database is retried for up to 2000 ms before a statement fails with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 2000);
    // From here the engine owns the handle: any throw below destroys it, and its destructor closes
    // the connection.
    std::unique_ptr<SqliteEngine> engine(new SqliteEngine(db, path));
    // Reading the schema proves the file is one of ours and that its first pages are sound;
    // nothing is written before. A full check would read the whole file at every login,
    // which grows for years.
    QString problem;
    try {
        // An empty result means the program's tables are all there. A damaged file may throw while
        // sqlite_master is read, and that reason is reported the same way.
        problem = missingProgramTables(engine->tableNames());
    } catch (const DatabaseError& error) {
        problem = error.reason();
    }
    // A write-ahead log synced at every commit: each statement is as durable as before, at the
    // cost of one sync instead of the several a rollback journal needs.
    if (problem.isEmpty() && (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
                              sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK))
        problem = sqliteReason(db);
    // The recording function reads engine->m_recording through a pointer; the engine lives until
    // its destructor closes the connection, so the pointer outlasts every call.
    if (problem.isEmpty() && (!registerJetFunctions(db) || !registerRecordingFunctions(db, &engine->m_recording)))
        problem = sqliteReason(db);
    if (!problem.isEmpty())
        throw DatabaseError(QStringLiteral("%1 不是可用的数据库文件：%2").arg(path, problem));
    return engine;
}

SqliteEngine::~SqliteEngine()
{
    // close_v2 keeps the connection until every statement prepared on it is finalized, so
    // statements still held elsewhere can be finalized afterwards.
    sqlite3_close_v2(m_db);
}

std::unique_ptr<EngineStatement> SqliteEngine::prepare(const QString& sql, const QString& shown, bool kept)
{
    // A non-empty shown text replaces the SQL in error messages.
    const QString& named = shown.isEmpty() ? sql : shown;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    // kept passes SQLITE_PREPARE_PERSISTENT, SQLite's hint that the statement will be reused many
    // times.
    if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), kept ? SQLITE_PREPARE_PERSISTENT : 0, &stmt,
                           nullptr) != SQLITE_OK) {
        const QString reason = sqliteReason(m_db);
        // Finalizing a null handle has no effect, so this works whether or not prepare produced
        // one.
        sqlite3_finalize(stmt);
        throw DatabaseError(QStringLiteral("%1\r\n%2").arg(named, reason), named);
    }
    return std::make_unique<SqliteEngineStatement>(m_db, stmt, named);
}

qint64 SqliteEngine::execute(const QString& sql, const QString& shown)
{
    // sqlite3_exec runs each statement in sql in turn and stops at the first failure.
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        const QString& named = shown.isEmpty() ? sql : shown;
        throw DatabaseError(QStringLiteral("%1\r\n%2").arg(named, sqliteReason(m_db)), named);
    }
    // The count of rows changed by the last insert, update or delete run on the connection.
    return sqlite3_changes64(m_db);
}

bool SqliteEngine::inTransaction() const
{
    // Autocommit is off between BEGIN and its COMMIT or ROLLBACK.
    return !sqlite3_get_autocommit(m_db);
}

void SqliteEngine::lockForWriting(const QString& table)
{
    // A statement that writes takes the database's write lock for the rest of the transaction,
    // also when it changes nothing; SQLite locks the whole database, not the table.
    execute(QStringLiteral("DELETE FROM %1 WHERE 0").arg(quotedIdentifier(table)));
}

QStringList SqliteEngine::tableNames()
{
    QStringList names;
    // Names come back in lower case so callers can compare without regard to case; indexes, views
    // and triggers are left out.
    const auto statement = prepare(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table'"));
    while (statement->step())
        names << QString::fromUtf8(statement->text(0));
    return names;
}

QList<TableColumn> SqliteEngine::columnsOf(const QString& table)
{
    QList<TableColumn> columns;
    // The table name is a bound parameter, so no quoting is needed; a missing table yields no rows
    // and an empty list.
    const auto statement = prepare(QStringLiteral("SELECT name, type, dflt_value FROM pragma_table_info(?1)"));
    statement->bind(1, table);
    while (statement->step())
        columns.append({QString::fromUtf8(statement->text(0)), QString::fromUtf8(statement->text(1)),
                        QString::fromUtf8(statement->text(2))});
    return columns;
}

bool SqliteEngine::hasIndex(const QString& name)
{
    const auto statement = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1"));
    statement->bind(1, name);
    // Only the first row is read: any match means the index exists.
    return statement->step();
}
