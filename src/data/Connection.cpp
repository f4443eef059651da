/*
 * Holds the single SQLite handle behind the program's OLE DB-style connection string and runs SQL
 * on it. connect() takes the file path from the Data Source key and refuses unusable files before
 * SQLite opens them. It then checks the schema, switches to write-ahead logging, registers the
 * extra functions, and adds missing columns and indexes. Statements that run repeatedly are
 * prepared once and kept by their text until disconnect() or until 64 are kept, and column lists
 * are cached per table. createDatabaseFile builds a file under a temporary name and renames it
 * when complete.
 */
#include "data/Connection.h"

#include "data/ColumnValues.h"
#include "data/DatabaseError.h"
#include "data/JetFunctions.h"
#include "data/Schema.h"
#include "data/SqliteReason.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

Connection::~Connection()
{
    disconnect();
}

// Walks the string part by part. For 'Mode=1;Data Source="a;b.db";X=2', the Mode part is skipped,
// and the quoted value a;b.db is read past its inner semicolon and returned at once. A part with
// no '=' before its semicolon, as in 'Flag;Data Source=x', is stepped over. The first Data Source
// wins, and without one the result is empty.
QString Connection::dataSourceOf(const QString& connectionString)
{
    const QString& s = connectionString;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype equals = s.indexOf('=', i);
        if (equals < 0)
            break;
        const qsizetype semicolon = s.indexOf(';', i);
        if (semicolon >= 0 && semicolon < equals) { // a part without a value
            i = semicolon + 1;
            continue;
        }
        const QString key = s.mid(i, equals - i).trimmed();
        i = equals + 1;
        while (i < n && s[i].isSpace())
            ++i;
        QString value;
        if (i < n && (s[i] == '"' || s[i] == '\'')) {
            const QChar quote = s[i++];
            while (i < n) {
                if (s[i] == quote) {
                    // A doubled quote inside the quotes stands for one, so "a""b" reads as a"b.
                    if (i + 1 < n && s[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s[i++];
            }
        }
        const qsizetype end = s.indexOf(';', i);
        if (value.isEmpty())
            value = s.mid(i, (end < 0 ? n : end) - i).trimmed();
        i = end < 0 ? n : end + 1;
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// 'a;b' becomes "a;b", and 'say "hi"' becomes "say ""hi""". A value with a leading blank, ' x',
// becomes " x". A single quote alone is wrapped but not doubled, since only double quotes delimit
// the result. dataSourceOf reads any of these back unchanged.
QString Connection::quotedConnectionValue(const QString& value)
{
    const bool plain =
        !value.contains(';') && !value.contains('"') && !value.contains('\'') && value.trimmed().size() == value.size();
    if (plain)
        return value;
    QString inner = value;
    inner.replace('"', QStringLiteral("\"\""));
    return '"' + inner + '"';
}

namespace {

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
    // Side files left from an earlier session are checked as well. One that does not exist yet is
    // no obstacle, since the folder check above covers its creation.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QFileInfo side(path + QLatin1String(suffix));
        if (side.exists() && !side.isWritable())
            throw DatabaseError(
                QStringLiteral("数据库旁边的文件 %1 是只读的：请让当前用户有写入它的权限，然后重新登录。")
                    .arg(side.filePath()));
    }
}

// Reads the names of the tables (nothing is written): a damaged file, or another program's
// without the operators and the identifier counters that every login needs, is refused. A
// missing table of another kind stops only the windows that use it.
QString schemaProblem(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT lower(name) FROM sqlite_master WHERE type = 'table'", -1, &stmt, nullptr) !=
        SQLITE_OK)
        return sqliteReason(db);
    QStringList present;
    int rc;
    // Names are lowered in the query, so tables spelled in any case are found. A stop other than
    // SQLITE_DONE is a read failure, and its reason becomes the problem.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        present << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return sqliteReason(db);
    QStringList missing;
    for (const QString& name : {QStringLiteral("baseinfo"), QStringLiteral("maxvalue")})
        if (!present.contains(name))
            missing << name;
    if (!missing.isEmpty())
        return QStringLiteral("这不是本程序的数据库（缺少表 %1）").arg(missing.join(QStringLiteral("、")));
    return {};
}

// Whether the table exists, and whether it has the column (letter case ignored).
std::pair<bool, bool> tableAndColumn(sqlite3* db, const QString& table, const QString& column)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT lower(name) FROM pragma_table_info(?1)", -1, &statement, nullptr) != SQLITE_OK)
        return {false, false};
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    bool anyColumn = false;
    bool found = false;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        anyColumn = true;
        found = found ||
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) == column.toLower();
    }
    sqlite3_finalize(statement);
    return {anyColumn, found};
}

// Adds the columns of Schema::addedColumns() that an existing table lacks; a missing table is
// left alone (the windows that use it stop with their own message). The reason when one could
// not be added.
QString addMissingColumns(sqlite3* db)
{
    for (const Schema::AddedColumn& added : Schema::addedColumns()) {
        const auto [tableExists, hasColumn] = tableAndColumn(db, added.table, added.column);
        // Only an absent table or a present column is skipped, so running this on an up-to-date
        // file changes nothing.
        if (!tableExists || hasColumn)
            continue;
        // The names and the declaration go into the statement text, since SQLite cannot bind
        // identifiers.
        const QString statement =
            QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(added.table, added.column, added.declaration);
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return QStringLiteral("无法给表 %1 加上列 %2（%3）").arg(added.table, added.column, sqliteReason(db));
    }
    return {};
}

bool hasIndex(sqlite3* db, const QString& name)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1", -1, &statement,
                           nullptr) != SQLITE_OK)
        return false;
    const QByteArray text = name.toUtf8();
    sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
}

} // namespace

void Connection::connect()
{
    // Drops any earlier handle first, together with its kept statements and column cache, so
    // connecting twice never leaves two handles open.
    disconnect();
    const QString path = dataSourceOf(m_connectionString);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        throw DatabaseError(QStringLiteral("数据库文件不存在：%1").arg(path));
    if (info.size() == 0)
        throw DatabaseError(QStringLiteral("数据库文件是空的：%1").arg(path));
    refuseReadOnly(info);

    sqlite3* db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a path that vanished after the checks fails rather
    // than producing a new empty file. SQLITE_OPEN_NOMUTEX turns off SQLite's own serialising of
    // the handle, so two threads must not use it at once.
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // db is null when SQLite could not allocate a handle, and the fixed message is then the
        // reason. sqlite3_close accepts a null handle.
        const QString reason = db ? sqliteReason(db) : QStringLiteral("无法打开");
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("无法打开数据库 %1：%2").arg(path, reason));
    }
    // A statement that meets a lock held by another connection retries for up to 2000 ms before
    // failing as busy.
    sqlite3_busy_timeout(db, 2000);
    // Reading the schema proves the file is one of ours and that its first pages are sound;
    // nothing is written before. A full check would read the whole file at every login,
    // which grows for years.
    QString problem = schemaProblem(db);
    // A write-ahead log synced at every commit: each statement is as durable as before, at the
    // cost of one sync instead of the several a rollback journal needs.
    if (problem.isEmpty() && (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
                              sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK))
        problem = sqliteReason(db);
    // Each stage runs only while no problem has been found, so the first failure is the one
    // reported.
    if (problem.isEmpty() && !registerJetFunctions(db))
        problem = sqliteReason(db);
    if (!problem.isEmpty()) {
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("%1 不是可用的数据库文件：%2").arg(path, problem));
    }
    // Columns added since the file was made: the windows write them, so a database that cannot
    // take one is not used.
    if (problem.isEmpty())
        problem = addMissingColumns(db);
    if (!problem.isEmpty()) {
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("%1 不是可用的数据库文件：%2").arg(path, problem));
    }
    // Indexes added since the file was made. They only speed reading up: where one cannot be
    // made (the table missing, another connection writing) the database works without it.
    for (const QString& statement : Schema::upgradeStatements())
        sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr);
    // An old index is dropped only once its replacement exists, so the file never loses one index
    // without gaining the other.
    for (const Schema::SupersededIndex& index : Schema::supersededIndexes())
        if (hasIndex(db, index.replacedBy))
            sqlite3_exec(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(index.name).toUtf8().constData(), nullptr,
                         nullptr, nullptr);
    // Stored only after every check has passed: a throw above leaves connected() false and the
    // handle closed.
    m_db = db;
}

void Connection::disconnect()
{
    // Kept statements are finalized before the close, since sqlite3_close_v2 would otherwise keep
    // the database open until they were. The column cache describes this file, so it is cleared
    // along with the handle.
    finalizeKeptStatements();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_columns.clear();
}

QString Connection::lastError() const
{
    return m_db ? sqliteReason(m_db) : QStringLiteral("没有连接数据库");
}

// shownStatement, when given, takes the place of the SQL in the error text. sqlite3_exec runs
// every statement in the text, and the count returned is that of the last completed INSERT, UPDATE
// or DELETE.
int Connection::execute(const QString& sqliteSql, const QString& shownStatement)
{
    const QString shown = shownStatement.isEmpty() ? sqliteSql : shownStatement;
    if (!m_db)
        throw DatabaseError(QStringLiteral("没有连接数据库"), shown);
    if (sqlite3_exec(m_db, sqliteSql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        const QString reason = sqliteReason(m_db);
        throw DatabaseError(QStringLiteral("%1\r\n%2").arg(shown, reason), shown);
    }
    return sqlite3_changes(m_db);
}

void Connection::finalizeKeptStatements()
{
    for (sqlite3_stmt* statement : std::as_const(m_kept))
        sqlite3_finalize(statement);
    m_kept.clear();
}

sqlite3_stmt* Connection::keptStatement(const QString& sqliteSql, const QString& failurePrefix)
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("没有连接数据库"), sqliteSql);
    // Found by the exact text, so two spellings of the same statement are prepared and kept apart.
    if (sqlite3_stmt* kept = m_kept.value(sqliteSql))
        return kept;
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sqliteSql.toUtf8();
    if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(statement);
        const QString reason = sqliteReason(m_db);
        throw DatabaseError(failurePrefix.isEmpty() ? QStringLiteral("%1\r\n%2").arg(sqliteSql, reason)
                                                    : failurePrefix + reason,
                            sqliteSql);
    }
    // The texts are fixed, so the set stays small; should a caller compose many, the oldest
    // are not worth keeping apart.
    if (m_kept.size() >= 64)
        finalizeKeptStatements();
    m_kept.insert(sqliteSql, statement);
    return statement;
}

int Connection::stepOnce(const QString& sqliteSql, const QVariantList& values, QVariantList* row, int columns)
{
    sqlite3_stmt* statement = keptStatement(sqliteSql);
    // Only the given values are bound. Bindings are cleared after every step, so a parameter left
    // out is NULL rather than the previous call's value.
    for (int i = 0; i < values.size(); ++i)
        bindValue(statement, i + 1, values[i]);
    const int rc = sqlite3_step(statement);
    if (row && rc == SQLITE_ROW) {
        // columns is 1 for firstValue, -1 (every column) for firstRow, and 0 when no row is
        // wanted. readColumn is given no kind, so each value keeps its stored type. Only the first
        // row is read, and the reset discards the rest.
        const int count = columns < 0 ? sqlite3_column_count(statement) : columns;
        for (int i = 0; i < count; ++i)
            row->append(readColumn(statement, i, FieldType::Text, false));
    }
    // The reason is read straight after the step, before reset and clear_bindings make further
    // calls on the handle.
    const QString reason = rc == SQLITE_ROW || rc == SQLITE_DONE ? QString() : sqliteReason(m_db);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (!reason.isNull())
        throw DatabaseError(QStringLiteral("%1\r\n%2").arg(sqliteSql, reason), sqliteSql);
    return rc;
}

int Connection::run(const QString& sqliteSql, const QVariantList& values)
{
    stepOnce(sqliteSql, values);
    // sqlite3_changes counts the last completed INSERT, UPDATE or DELETE, so after a select it
    // still reports the earlier write's rows.
    return sqlite3_changes(m_db);
}

QVariant Connection::firstValue(const QString& sqliteSql, const QVariantList& values)
{
    QVariantList row;
    stepOnce(sqliteSql, values, &row, 1);
    return row.value(0);
}

QVariantList Connection::firstRow(const QString& sqliteSql, const QVariantList& values)
{
    QVariantList row;
    stepOnce(sqliteSql, values, &row, -1);
    return row;
}

bool Connection::hasRow(const QString& sqliteSql, const QVariantList& values)
{
    return stepOnce(sqliteSql, values) == SQLITE_ROW;
}

bool Connection::inTransaction() const
{
    // SQLite returns to autocommit by itself when an error rolls a transaction back, which is how
    // such a transaction reads as closed.
    return m_db && !sqlite3_get_autocommit(m_db);
}

void Connection::begin()
{
    run(QStringLiteral("BEGIN"));
}

void Connection::commit()
{
    run(QStringLiteral("COMMIT"));
}

void Connection::rollback()
{
    // Skipped when nothing is open, since ROLLBACK would then fail. This lets callers roll back
    // after a failure that SQLite has already undone.
    if (m_db && !sqlite3_get_autocommit(m_db))
        run(QStringLiteral("ROLLBACK"));
}

FieldType Connection::fieldTypeOfDeclared(const QString& declaredType)
{
    // Decided by prefix on the upper-cased declaration, in this order. 'integer' gives Integer and
    // 'DateTime' gives DateTime. 'longtext' gives Memo, while 'VARCHAR(50)' and an empty
    // declaration give Text.
    const QString type = declaredType.toUpper();
    if (type.startsWith(QLatin1String("INT")))
        return FieldType::Integer;
    if (type.startsWith(QLatin1String("DOUBLE")) || type.startsWith(QLatin1String("REAL")) ||
        type.startsWith(QLatin1String("FLOAT")) || type.startsWith(QLatin1String("NUMERIC")) ||
        type.startsWith(QLatin1String("CURRENCY")))
        return FieldType::Float;
    if (type.startsWith(QLatin1String("BOOL")) || type.startsWith(QLatin1String("BIT")))
        return FieldType::Boolean;
    if (type.startsWith(QLatin1String("DATE")))
        return FieldType::DateTime;
    if (type.startsWith(QLatin1String("LONGTEXT")) || type.startsWith(QLatin1String("MEMO")))
        return FieldType::Memo;
    return FieldType::Text;
}

const QList<ColumnInfo>& Connection::columnsOf(const QString& table)
{
    // Keyed by the lowered name, so 'Goods' and 'goods' share one entry. A missing table, or a
    // call while disconnected, caches an empty list that stays until disconnect() clears the
    // cache.
    const QString key = table.toLower();
    auto found = m_columns.find(key);
    if (found != m_columns.end())
        return *found;
    QList<ColumnInfo> columns;
    if (m_db) {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = "SELECT name, type FROM pragma_table_info(?1)";
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
            const QByteArray name = table.toUtf8();
            sqlite3_bind_text(stmt, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                ColumnInfo column;
                column.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
                column.type =
                    fieldTypeOfDeclared(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))));
                columns << column;
            }
        }
        sqlite3_finalize(stmt);
    }
    return *m_columns.insert(key, columns);
}

void createDatabaseFile(const QString& path, InitialRows rows)
{
    // Checked first so that an existing file is never touched. The work happens on path plus
    // '.new', and any leftover temporary file from an earlier attempt is deleted before opening.
    if (QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("数据库文件已经存在，不会覆盖：%1").arg(path));
    const QString temporary = path + QStringLiteral(".new");
    QFile::remove(temporary);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(temporary.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const QString reason = db ? sqliteReason(db) : QString();
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("无法创建数据库 %1：%2").arg(path, reason));
    }
    // BEGIN first and COMMIT last make the whole schema, with the initial rows when asked for, one
    // transaction. A failing statement closes the handle, deletes the temporary file and is
    // carried in the error.
    QStringList statements = Schema::createStatements();
    statements.prepend(QStringLiteral("BEGIN"));
    if (rows == InitialRows::Operator)
        statements << Schema::initialRowStatements();
    statements << QStringLiteral("COMMIT");
    for (const QString& statement : statements) {
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            const QString reason = sqliteReason(db);
            sqlite3_close(db);
            QFile::remove(temporary);
            throw DatabaseError(QStringLiteral("无法创建数据库 %1：%2").arg(path, reason), statement);
        }
    }
    sqlite3_close(db);
    // Appear under the real name only when complete.
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        throw DatabaseError(QStringLiteral("无法创建数据库 %1").arg(path));
    }
}
