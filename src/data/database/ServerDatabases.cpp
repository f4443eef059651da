#include "data/database/ServerDatabases.h"

#include "data/engine/DatabaseError.h"
#include "data/engine/SqlQuote.h"
#include "data/postgres/PostgresEngine.h"
#include "data/schema/Schema.h"
#include "data/schema/SchemaUpgrade.h"

#include <libpq-fe.h>

namespace ServerDatabases {

namespace {

// A value of a libpq connection string: in single quotes, a quote or backslash escaped.
QString connectionValue(const QString& value)
{
    QString escaped = value;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + escaped + u'\'';
}

QString textOf(const EngineStatement& row, int column)
{
    const QByteArrayView text = row.text(column);
    return QString::fromUtf8(text.data(), text.size());
}

bool truthOf(const EngineStatement& row, int column)
{
    return row.kind(column) != ValueKind::Null && row.integer(column) != 0;
}

} // namespace

QString addressOf(const QString& address, const QString& database)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(address.trimmed().toUtf8().constData(), &error);
    if (!options) {
        const QString reason = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("内存不足");
        PQfreemem(error);
        throw DatabaseError(QStringLiteral("数据库服务器地址的写法不对：%1").arg(reason));
    }
    QStringList parts;
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        const QByteArray keyword(option->keyword);
        if (!option->val || keyword == "dbname" || keyword == "password")
            continue;
        parts << QString::fromUtf8(keyword) + u'=' + connectionValue(QString::fromUtf8(option->val));
    }
    PQconninfoFree(options);
    parts << QStringLiteral("dbname=") + connectionValue(database);
    return parts.join(u' ');
}

std::unique_ptr<DatabaseEngine> openMaintenance(const QString& address)
{
    try {
        return std::make_unique<PostgresEngine>(addressOf(address, QStringLiteral("postgres")));
    } catch (const DatabaseError&) {
        // A server whose "postgres" database is gone or closed to the role still has template1.
        return std::make_unique<PostgresEngine>(addressOf(address, QStringLiteral("template1")));
    }
}

Rights rightsOn(DatabaseEngine& engine)
{
    const auto row = engine.prepare(QStringLiteral(
        "SELECT current_user, current_database(), pg_get_userbyid(d.datdba),"
        " r.rolsuper OR r.rolcreatedb,"
        " r.rolsuper OR (r.rolcreatedb AND pg_has_role(d.datdba, 'MEMBER')),"
        " current_setting('server_version_num')::integer / 10000,"
        " (SELECT pg_get_userbyid(c.relowner) FROM pg_class c WHERE c.oid = to_regclass('baseinfo')),"
        " (SELECT r.rolsuper OR pg_has_role(c.relowner, 'MEMBER') FROM pg_class c WHERE c.oid = "
        "to_regclass('baseinfo'))"
        " FROM pg_roles r, pg_database d WHERE r.rolname = current_user AND d.datname = current_database()"));
    Rights rights;
    if (!row->step())
        throw DatabaseError(QStringLiteral("不能读取角色的权限"));
    rights.role = textOf(*row, 0);
    rights.database = textOf(*row, 1);
    rights.databaseOwner = textOf(*row, 2);
    rights.mayCreate = truthOf(*row, 3);
    rights.mayRename = truthOf(*row, 4);
    rights.serverMajor = int(row->integer(5));
    rights.tablesOwner = textOf(*row, 6);
    rights.actsAsTablesOwner = truthOf(*row, 7);
    return rights;
}

QStringList tableUsers(DatabaseEngine& engine)
{
    const auto rows = engine.prepare(QStringLiteral(
        "SELECT DISTINCT pg_get_userbyid(a.grantee) FROM pg_class c, aclexplode(c.relacl) a"
        " WHERE c.oid = to_regclass('baseinfo') AND a.grantee <> c.relowner AND a.grantee <> 0 ORDER BY 1"));
    QStringList roles;
    while (rows->step())
        roles << textOf(*rows, 0);
    return roles;
}

QString freeName(DatabaseEngine& maintenance, const QString& base, const QString& suffix)
{
    // Names longer than 63 bytes would be cut short by the server, perhaps onto another's.
    constexpr int kLongest = 63;
    QString head = base;
    const auto taken = maintenance.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?1"));
    for (int number = 1;; ++number) {
        const QString tail = number == 1 ? suffix : suffix + u'_' + QString::number(number);
        while (!head.isEmpty() && (head + tail).toUtf8().size() > kLongest)
            head.chop(1);
        const QString name = head + tail;
        taken->reset();
        taken->bind(1, name);
        if (!taken->step())
            return name;
    }
}

void createDatabase(DatabaseEngine& maintenance, const QString& name, const QString& owner)
{
    maintenance.execute(QStringLiteral("CREATE DATABASE %1 OWNER %2 %3")
                            .arg(quotedIdentifier(name), quotedIdentifier(owner), Schema::serverDatabaseOptions()));
}

void dropDatabase(DatabaseEngine& maintenance, const QString& name)
{
    maintenance.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotedIdentifier(name)));
}

void renameDatabase(DatabaseEngine& maintenance, const QString& from, const QString& to)
{
    maintenance.execute(
        QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quotedIdentifier(from), quotedIdentifier(to)));
}

QStringList programSessions(DatabaseEngine& maintenance, const QString& database, qint64 exceptBackend)
{
    // Another role's session shows its role and program to everyone; its address and start
    // only to those allowed to read every session.
    const auto rows = maintenance.prepare(
        QStringLiteral("SELECT usename, coalesce(host(client_addr), ''), coalesce(client_hostname, ''),"
                       " coalesce(to_char(backend_start, 'YYYY-MM-DD HH24:MI:SS'), '')"
                       " FROM pg_stat_activity WHERE datname = ?1 AND application_name = 'qitang' AND pid <> ?2"
                       " ORDER BY backend_start NULLS LAST, pid"));
    rows->bind(1, database);
    rows->bindInteger(2, exceptBackend);
    QStringList sessions;
    while (rows->step()) {
        QString line = QStringLiteral("角色 %1").arg(textOf(*rows, 0));
        const QString host = textOf(*rows, 2).isEmpty() ? textOf(*rows, 1) : textOf(*rows, 2);
        if (!host.isEmpty())
            line += QStringLiteral("，来自 %1").arg(host);
        if (const QString since = textOf(*rows, 3); !since.isEmpty())
            line += QStringLiteral("，自 %1 起").arg(since);
        sessions << line;
    }
    return sessions;
}

bool anySession(DatabaseEngine& maintenance, const QString& database, qint64 exceptBackend)
{
    const auto rows =
        maintenance.prepare(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE datname = ?1 AND pid <> ?2"));
    rows->bind(1, database);
    rows->bindInteger(2, exceptBackend);
    return rows->step();
}

QString restoredProblem(DatabaseEngine& restored)
{
    const QStringList tables = restored.tableNames();
    if (const QString missing = missingProgramTables(tables); !missing.isEmpty())
        return missing;
    for (const QString& table : Schema::tableNames()) {
        if (!tables.contains(table))
            continue;
        try {
            restored.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(quotedIdentifier(table)))->step();
        } catch (const DatabaseError& error) {
            return QStringLiteral("表 %1 不能读取：%2").arg(table, error.reason());
        }
    }
    return {};
}

} // namespace ServerDatabases
