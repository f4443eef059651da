/*
 * Owns the database engine behind a connection string. connect() reads the Data Source, opens a
 * PostgresEngine for a server address or a SqliteEngine for a file, and upgrades the schema before
 * keeping the engine. Statements run through a cache of prepared EngineStatements keyed by their
 * SQL text: run, firstValue, firstRow and hasRow each bind and step a cached statement once, read
 * what they need and reset it for the next call. Column lists per table are cached too, and
 * disconnect() drops both caches with the engine. createDatabaseFile() builds a new SQLite file
 * under a temporary name and renames it only when complete.
 */
#include "data/connection/Connection.h"

#include "data/engine/ColumnValues.h"
#include "data/engine/DatabaseError.h"
#include "data/postgres/PostgresEngine.h"
#include "data/schema/Schema.h"
#include "data/schema/SchemaUpgrade.h"
#include "data/sql/JetSql.h"
#include "data/sqlite/SqliteEngine.h"
#include "data/sqlite/SqliteReason.h"
#include "support/ServerAddress.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

Connection::~Connection()
{
    disconnect();
}

// Reads "key=value" parts split by ';' and returns the first Data Source value, with the key
// compared without letter case; e.g. Provider=x; Data Source="a;b.db" gives a;b.db. With no such
// key the result is a null string.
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
        // A part with no '=' of its own is skipped: in "x;Data Source=f" the "x" is passed over.
        if (semicolon >= 0 && semicolon < equals) { // a part without a value
            i = semicolon + 1;
            continue;
        }
        const QString key = s.mid(i, equals - i).trimmed();
        i = equals + 1;
        while (i < n && s[i].isSpace())
            ++i;
        QString value;
        // Inside quotes a doubled quote stands for one: 'it''s' gives it's.
        if (i < n && (s[i] == '"' || s[i] == '\'')) {
            const QChar quote = s[i++];
            while (i < n) {
                if (s[i] == quote) {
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
        // When quoting gave nothing, the value is the trimmed text up to the next ';'; after a
        // closing quote, any text before the ';' is dropped.
        if (value.isEmpty())
            value = s.mid(i, (end < 0 ? n : end) - i).trimmed();
        i = end < 0 ? n : end + 1;
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// The counterpart of dataSourceOf(): a value with ';', a quote or outer spaces is wrapped in
// double quotes with each '"' doubled, e.g. a;b gives "a;b"; a single quote inside is left as it
// is.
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

Connection::Connection() = default;

void Connection::connect()
{
    // Disconnecting first means a failed connect leaves no engine behind.
    disconnect();
    const QString source = dataSourceOf(m_connectionString);
    if (ServerAddress::isServerAddress(source)) {
        auto server = std::make_unique<PostgresEngine>(PostgresLogin{source.trimmed(), m_serverUser, m_serverPassword});
        // Nothing is created or changed on a server that lacks the program's tables: its
        // database is made by qitang-admin newdb, with the current schema.
        if (const QString problem = missingProgramTables(server->tableNames()); !problem.isEmpty())
            throw DatabaseError(QStringLiteral("服务器上的数据库 %1 不能使用：%2").arg(server->description(), problem));
        // The schema is upgraded before the engine is kept, so if upgrading throws, the connection
        // stays without an engine.
        upgradeSchema(*server);
        m_engine = std::move(server);
        return;
    }
    // Errors from opening the file pass through unchanged; only upgrade errors get the file's
    // description added.
    std::unique_ptr<DatabaseEngine> engine = SqliteEngine::open(source);
    try {
        upgradeSchema(*engine);
    } catch (const DatabaseError& error) {
        throw DatabaseError(QStringLiteral("%1 不是可用的数据库文件：%2").arg(engine->description(), error.message()));
    }
    m_engine = std::move(engine);
}

void Connection::disconnect()
{
    // Kept statements are destroyed before the engine that prepared them.
    m_kept.clear();
    m_engine.reset();
    m_columns.clear();
}

DatabaseEngine& Connection::engine() const
{
    if (!m_engine)
        throw DatabaseError(QStringLiteral("没有连接数据库"));
    return *m_engine;
}

SqlDialect Connection::dialect() const
{
    return engine().dialect();
}

bool Connection::onServer() const
{
    return m_engine && m_engine->dialect() != SqlDialect::Sqlite;
}

// -1 both when disconnected and when the engine's count fails.
int Connection::clientsConnected() const
{
    try {
        return m_engine ? m_engine->clientsConnected() : -1;
    } catch (const DatabaseError&) {
        return -1;
    }
}

sqlite3* Connection::handle() const
{
    const auto* sqlite = dynamic_cast<const SqliteEngine*>(m_engine.get());
    return sqlite ? sqlite->handle() : nullptr;
}

int Connection::execute(const QString& sqliteSql, const QString& shownStatement)
{
    // The shown text, when given, replaces the SQL in error messages.
    const QString shown = shownStatement.isEmpty() ? sqliteSql : shownStatement;
    if (!m_engine)
        throw DatabaseError(QStringLiteral("没有连接数据库"), shown);
    return int(m_engine->execute(sqliteSql, shown));
}

EngineStatement& Connection::keptStatement(const QString& sqliteSql)
{
    if (!m_engine)
        throw DatabaseError(QStringLiteral("没有连接数据库"), sqliteSql);
    // Cached by exact text, so the same statement with other spacing is prepared anew.
    const auto found = m_kept.find(sqliteSql);
    if (found != m_kept.end())
        return *found->second;
    std::unique_ptr<EngineStatement> statement = m_engine->prepare(sqliteSql, {}, true);
    // The texts are fixed, so the set stays small; should a caller compose many, the oldest
    // are not worth keeping apart.
    if (m_kept.size() >= 64)
        m_kept.clear();
    return *m_kept.emplace(sqliteSql, std::move(statement)).first->second;
}

bool Connection::stepOnce(const QString& sqliteSql, const QVariantList& values, QVariantList* row, int columns,
                          qint64* changes)
{
    EngineStatement& statement = keptStatement(sqliteSql);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values[i]);
    // On failure the statement is reset before the error goes on, so the cached statement can be
    // bound and stepped again.
    bool found = false;
    try {
        found = statement.step();
    } catch (const DatabaseError&) {
        statement.reset();
        throw;
    }
    if (row && found) {
        // A negative column count reads every column; each value is read with the Text field kind.
        const int count = columns < 0 ? statement.columnCount() : columns;
        for (int i = 0; i < count; ++i)
            row->append(readColumn(statement, i, FieldType::Text, false));
    }
    if (changes)
        *changes = statement.changes();
    statement.reset();
    return found;
}

int Connection::run(const QString& sqliteSql, const QVariantList& values)
{
    qint64 changes = 0;
    stepOnce(sqliteSql, values, nullptr, 0, &changes);
    return int(changes);
}

QVariant Connection::firstValue(const QString& sqliteSql, const QVariantList& values)
{
    QVariantList row;
    // Only the first column is read; no row gives an invalid QVariant.
    stepOnce(sqliteSql, values, &row, 1);
    return row.value(0);
}

QVariantList Connection::firstRow(const QString& sqliteSql, const QVariantList& values)
{
    QVariantList row;
    stepOnce(sqliteSql, values, &row, -1);
    return row;
}

void Connection::runWithNext(const QString& sqliteSql, const QVariantList& values)
{
    EngineStatement& statement = keptStatement(sqliteSql);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values[i]);
    try {
        statement.stepWithNext();
    } catch (const DatabaseError&) {
        statement.reset();
        throw;
    }
    statement.reset();
}

void Connection::lockKey(const QString& key)
{
    // On SQLite this returns without locking; dialect() throws when disconnected.
    if (dialect() == SqlDialect::Sqlite)
        return;
    // pg_advisory_xact_lock holds a lock on the key's 64-bit hash until the current transaction
    // ends, so callers take it inside their own transaction.
    runWithNext(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(?1, 0))"), {key});
}

bool Connection::hasRow(const QString& sqliteSql, const QVariantList& values)
{
    return stepOnce(sqliteSql, values);
}

bool Connection::inTransaction() const
{
    return m_engine && m_engine->inTransaction();
}

void Connection::begin()
{
    engine().begin();
}

void Connection::commit()
{
    engine().commit();
}

void Connection::rollback()
{
    // Nothing is done when disconnected or outside a transaction.
    if (inTransaction())
        engine().rollback();
}

JetStatement Connection::translate(const QString& jetSql)
{
    // With no engine the text is translated for SQLite.
    const SqlDialect target = m_engine ? m_engine->dialect() : SqlDialect::Sqlite;
    if (target == SqlDialect::Sqlite)
        return translateJet(jetSql);
    return translateJet(jetSql, target, [this](const QString& table) { return m_engine->columnsOf(table); });
}

FieldType Connection::fieldTypeOfDeclared(const QString& declaredType)
{
    // SQLite's declarations as the schema writes them, and a server's names of its types.
    const QString type = declaredType.toUpper();
    // BIGINT and SMALLINT are named because they do not begin with INT; e.g. "double precision"
    // gives Float, "datetime" gives DateTime through the DATE test, and "varchar(50)" falls
    // through to Text.
    if (type.startsWith(QLatin1String("INT")) || type == QLatin1String("BIGINT") || type == QLatin1String("SMALLINT"))
        return FieldType::Integer;
    if (type.startsWith(QLatin1String("TIMESTAMP")))
        return FieldType::DateTime;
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
    // Keyed in lower case, so "T" and "t" share one entry until disconnect() clears the cache.
    const QString key = table.toLower();
    auto found = m_columns.find(key);
    if (found != m_columns.end())
        return *found;
    QList<ColumnInfo> columns;
    if (m_engine) {
        // A server declares yes/no values as integers and notes as plain text: the program's own
        // declarations tell the fields' kinds, the server's only for a table of another program.
        const QList<TableColumn> declared =
            m_engine->dialect() == SqlDialect::Sqlite ? QList<TableColumn>() : Schema::columnsOf(table);
        // On SQLite the declared list stays empty, so the file's own declared types are used as
        // they are.
        for (const TableColumn& column : m_engine->columnsOf(table)) {
            QString type = column.declaredType;
            // The program's declaration for the same column name, letter case ignored, replaces
            // the server's.
            for (const TableColumn& own : declared)
                if (own.name.compare(column.name, Qt::CaseInsensitive) == 0)
                    type = own.declaredType;
            columns.append({column.name, fieldTypeOfDeclared(type), column.defaultValue});
        }
    }
    return *m_columns.insert(key, columns);
}

void createDatabaseFile(const QString& path, InitialRows rows)
{
    if (QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("数据库文件已经存在，不会覆盖：%1").arg(path));
    // The file is built at the path plus ".new", with any leftover of that name removed first, and
    // is only renamed to the path at the end.
    const QString temporary = path + QStringLiteral(".new");
    QFile::remove(temporary);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(temporary.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 may hand back a handle even when it fails, so the reason is read from it
        // before it is closed.
        const QString reason = db ? sqliteReason(db) : QString();
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("无法创建数据库 %1：%2").arg(path, reason));
    }
    QStringList statements = Schema::createStatements();
    // Everything runs in one transaction; on any failure the handle is closed and the temporary
    // file removed.
    statements.prepend(QStringLiteral("BEGIN"));
    if (rows == InitialRows::Operator)
        statements << Schema::initialRowStatements();
    // The record of changes starts after the rows every database starts with.
    for (const Schema::RecordingTrigger& trigger : Schema::fileRecordingTriggers())
        statements << trigger.statement;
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
