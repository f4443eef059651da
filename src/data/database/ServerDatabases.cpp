/*
 * Helpers for the program's PostgreSQL databases: building connection strings, opening a
 * maintenance connection, reading a role's rights, carrying the program objects' privileges from
 * one database to another, screening a pg_restore listing for entries not the program's, and
 * creating, dropping and renaming databases. Privileges move in two steps: privilegesOn reads the
 * grants on the program's tables, sequences and functions, and grantPrivileges replays on another
 * database those whose objects, columns and roles exist there, after revoking PUBLIC's rights.
 * objectsIn, isProgramObject and both privilege functions share the "kind name" text form,
 * compared against Schema::serverObjects.
 */
#include "data/database/ServerDatabases.h"

#include "data/engine/DatabaseError.h"
#include "data/engine/SqlQuote.h"
#include "data/engine/StatementsTogether.h"
#include "data/postgres/PostgresEngine.h"
#include "data/schema/Schema.h"
#include "data/schema/SchemaUpgrade.h"

#include <QRegularExpression>
#include <QSet>
#include <libpq-fe.h>

namespace ServerDatabases {

namespace {

// A value of a libpq connection string: in single quotes, a quote or backslash escaped.
QString connectionValue(const QString& value)
{
    // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
    // doubled again: O'Brien\x becomes 'O\'Brien\\x'.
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
    // NULL reads as false; otherwise any nonzero integer is true.
    return row.kind(column) != ValueKind::Null && row.integer(column) != 0;
}

} // namespace

// Parses the address with libpq's own parser, so any form libpq takes is accepted, then writes it
// back as key=value pairs with every set value quoted, leaving out any dbname and password and
// appending dbname for `database`. For example "host=db port=5433 dbname=x" with "postgres" gives
// "host='db' port='5433' dbname='postgres'".
QString addressOf(const QString& address, const QString& database)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(address.trimmed().toUtf8().constData(), &error);
    if (!options) {
        // A null error message is taken as lack of memory; PQfreemem accepts null.
        const QString reason = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("内存不足");
        PQfreemem(error);
        throw DatabaseError(QStringLiteral("数据库服务器地址的写法不对：%1").arg(reason));
    }
    QStringList parts;
    // The option array ends at an entry with a null keyword; options left unset have a null val
    // and are skipped.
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
    // An address alone logs in with empty user and password.
    return openMaintenance(PostgresLogin{address, {}, {}});
}

std::unique_ptr<DatabaseEngine> openMaintenance(const PostgresLogin& login)
{
    // Any DatabaseError from the first attempt, a refused login included, leads to the second
    // attempt on template1, whose error is the one the caller sees.
    try {
        return std::make_unique<PostgresEngine>(
            PostgresLogin{addressOf(login.uri, QStringLiteral("postgres")), login.user, login.password});
    } catch (const DatabaseError&) {
        // A server whose "postgres" database is gone or closed to the role still has template1.
        return std::make_unique<PostgresEngine>(
            PostgresLogin{addressOf(login.uri, QStringLiteral("template1")), login.user, login.password});
    }
}

Rights rightsOn(DatabaseEngine& engine)
{
    // One row for the current role and database. mayCreate: superuser or CREATEDB; mayRename:
    // superuser, or CREATEDB and member of the database's owner. The version number divided by
    // 10000 gives the major, e.g. 160002 gives 16. When no baseinfo table is visible, to_regclass
    // yields NULL, so the last column is NULL and actsAsTablesOwner is false.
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
    // No row means the current role or database was not found in the catalogs.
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

namespace {

// Whether the object ("kind name") is one of the program's tables, sequences or functions.
bool isProgramObject(const QString& object)
{
    // "TABLE baseinfo" splits into kind "TABLE" and name "baseinfo"; the name takes everything
    // after the first blank, so a function's "name(text, text)" keeps its blanks. Any other kind,
    // COLUMN included, is never a program object.
    const Schema::ServerObjects& ours = Schema::serverObjects();
    const QString kind = object.section(u' ', 0, 0);
    const QString name = object.section(u' ', 1);
    if (kind == u"TABLE")
        return ours.tables.contains(name);
    if (kind == u"SEQUENCE")
        return ours.sequences.contains(name);
    return kind == u"FUNCTION" && ours.functions.contains(name);
}

// The tables, sequences and functions of the connected database's schema public ("kind name",
// a function as "FUNCTION name(argument types)"), and the tables' columns ("COLUMN table.column").
QSet<QString> objectsIn(DatabaseEngine& engine)
{
    // relkind r is an ordinary table, p a partitioned one, S a sequence; attnum > 0 leaves out
    // system columns and attisdropped dropped ones. A function is named with its argument types,
    // e.g. "FUNCTION qitang_record_event(text, text)".
    const auto rows = engine.prepare(QStringLiteral(
        "SELECT CASE c.relkind WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, c.relname::text"
        " FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
        " WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p', 'S')"
        " UNION ALL SELECT 'COLUMN', c.relname || '.' || a.attname"
        " FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace"
        " WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p') AND a.attnum > 0 AND NOT a.attisdropped"
        " UNION ALL SELECT 'FUNCTION', p.proname || '(' || oidvectortypes(p.proargtypes) || ')'"
        " FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'public'"));
    QSet<QString> objects;
    while (rows->step())
        objects.insert(textOf(*rows, 0) + u' ' + textOf(*rows, 1));
    return objects;
}

// A table's, sequence's or function's name as GRANT takes it; a function's argument types are
// the program's own text (Schema::serverObjects()).
QString grantedObject(const QString& kind, const QString& object)
{
    // The name goes through quotedIdentifier; a function's argument list is appended as it stands
    // after the quoted name.
    if (kind != u"FUNCTION")
        return QStringLiteral("%1 %2").arg(kind, quotedIdentifier(object));
    const qsizetype open = object.indexOf(u'(');
    return QStringLiteral("FUNCTION %1%2").arg(quotedIdentifier(object.left(open)), object.mid(open));
}

} // namespace

// Each row of the query is one grant: kind, object, column (empty for a whole object; column
// grants come from attacl with kind TABLE), grantee (empty for PUBLIC, whose oid is 0), privilege
// type and whether it is grantable. Grants to the object's owner are left out, and so are grants
// to an oid no longer in pg_roles.
Privileges privilegesOn(DatabaseEngine& engine)
{
    // A function's rights left as made hold PUBLIC's EXECUTE, which acldefault() spells out.
    const auto rows = engine.prepare(QStringLiteral(
        "SELECT CASE c.relkind WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, c.relname::text, '',"
        " coalesce(r.rolname::text, ''), g.privilege_type, g.is_grantable"
        " FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace CROSS JOIN LATERAL aclexplode(c.relacl) g"
        " LEFT JOIN pg_roles r ON r.oid = g.grantee"
        " WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p', 'S') AND g.grantee <> c.relowner"
        " AND (g.grantee = 0 OR r.oid IS NOT NULL)"
        " UNION ALL SELECT 'TABLE', c.relname::text, a.attname::text,"
        " coalesce(r.rolname::text, ''), g.privilege_type, g.is_grantable"
        " FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace"
        " CROSS JOIN LATERAL aclexplode(a.attacl) g LEFT JOIN pg_roles r ON r.oid = g.grantee"
        " WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p') AND a.attnum > 0 AND NOT a.attisdropped"
        " AND g.grantee <> c.relowner AND (g.grantee = 0 OR r.oid IS NOT NULL)"
        " UNION ALL SELECT 'FUNCTION', p.proname || '(' || oidvectortypes(p.proargtypes) || ')', '',"
        " coalesce(r.rolname::text, ''), g.privilege_type, g.is_grantable"
        " FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace"
        " CROSS JOIN LATERAL aclexplode(coalesce(p.proacl, acldefault('f', p.proowner))) g"
        " LEFT JOIN pg_roles r ON r.oid = g.grantee"
        " WHERE n.nspname = 'public' AND g.grantee <> p.proowner AND (g.grantee = 0 OR r.oid IS NOT NULL)"
        " ORDER BY 1, 2, 3, 4, 5"));
    Privileges privileges;
    while (rows->step()) {
        Privilege privilege{textOf(*rows, 0), textOf(*rows, 1), textOf(*rows, 2),
                            textOf(*rows, 3), textOf(*rows, 4), truthOf(*rows, 5)};
        // Only grants on program objects are kept; the ORDER BY makes the list come out the same
        // each time.
        if (isProgramObject(privilege.kind + u' ' + privilege.object))
            privileges.granted << privilege;
    }
    // Every program object present is listed, granted or not, so grantPrivileges can revoke
    // PUBLIC's rights on each; COLUMN entries never pass isProgramObject.
    for (const QString& object : objectsIn(engine))
        if (isProgramObject(object))
            privileges.objects << object;
    // Sorted because QSet's order is not fixed.
    privileges.objects.sort();
    return privileges;
}

void grantPrivileges(DatabaseEngine& engine, const Privileges& privileges)
{
    // The privilege type is written into the GRANT unquoted, so only upper-case letters pass:
    // "SELECT" does, anything with a blank or punctuation throws.
    static const QRegularExpression keyword(QStringLiteral("^[A-Z]+$"));
    // Objects, columns and roles are read from this database, so grants on things it lacks are
    // skipped instead of failing the whole batch.
    const QSet<QString> present = objectsIn(engine);
    QSet<QString> roles;
    const auto names = engine.prepare(QStringLiteral("SELECT rolname::text FROM pg_roles"));
    while (names->step())
        roles.insert(textOf(*names, 0));
    QStringList statements;
    // PUBLIC's rights, a function's EXECUTE among them, are given below when the other had them.
    for (const QString& object : privileges.objects)
        if (isProgramObject(object) && present.contains(object))
            statements << QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC")
                              .arg(grantedObject(object.section(u' ', 0, 0), object.section(u' ', 1)));
    for (const Privilege& privilege : privileges.granted) {
        const QString object = privilege.kind + u' ' + privilege.object;
        // A grant is skipped when its object is not the program's or absent here, when its column
        // is absent, or when its named role does not exist; an empty grantee stands for PUBLIC and
        // is always kept.
        if (!isProgramObject(object) || !present.contains(object) ||
            (!privilege.column.isEmpty() &&
             !present.contains(QStringLiteral("COLUMN ") + privilege.object + u'.' + privilege.column)) ||
            (!privilege.grantee.isEmpty() && !roles.contains(privilege.grantee)))
            continue;
        if (!keyword.match(privilege.type).hasMatch())
            throw DatabaseError(QStringLiteral("不认识的权限 %1").arg(privilege.type));
        QString statement = QStringLiteral("GRANT %1").arg(privilege.type);
        // A column grant reads, for example, GRANT SELECT ("xm") ON TABLE "tf1" TO "clerk".
        if (!privilege.column.isEmpty())
            statement += QStringLiteral(" (%1)").arg(quotedIdentifier(privilege.column));
        statement +=
            QStringLiteral(" ON %1 TO %2")
                .arg(grantedObject(privilege.kind, privilege.object),
                     privilege.grantee.isEmpty() ? QStringLiteral("PUBLIC") : quotedIdentifier(privilege.grantee));
        // Grantable rights are given with the grant option, so the role can pass them on as
        // before.
        if (privilege.grantable)
            statement += QStringLiteral(" WITH GRANT OPTION");
        statements << statement;
    }
    try {
        // A failure is rethrown with the reason prefixed, keeping the statement that failed.
        executeTogether(engine, statements);
    } catch (const DatabaseError& error) {
        throw DatabaseError(QStringLiteral("无法把原数据库里各角色的权限给恢复出的数据库：%1").arg(error.reason()),
                            error.statement());
    }
}

// A pg_restore listing line "215; 1259 16386 TABLE public baseinfo qitang" gives "TABLE public
// baseinfo qitang"; a line not in that shape gives an empty string.
QString archiveEntry(const QString& line)
{
    static const QRegularExpression numbered(QStringLiteral(R"(^\s*\d+;\s*\d+\s+\d+\s+(.*)$)"));
    return numbered.match(line).captured(1);
}

// Returns the first listing entry that is not the program's, empty when all are; the set of the
// program's entries is built once, on the first call.
QString foreignArchiveEntry(const QString& listing)
{
    // Each entry as "description namespace tag", the owner after it left off.
    static const QSet<QString> ours = [] {
        const Schema::ServerObjects& objects = Schema::serverObjects();
        QSet<QString> entries;
        for (const QString& extension : objects.extensions)
            entries << QStringLiteral("EXTENSION - ") + extension << QStringLiteral("COMMENT - EXTENSION ") + extension;
        for (const QString& table : objects.tables) {
            for (const char* kind : {"TABLE public ", "TABLE DATA public ", "STATISTICS DATA public "})
                entries << QLatin1String(kind) + table;
            // Defaults a dump keeps apart from their table (a key drawn by a column's default).
            QStringList columns{Schema::serverRowKey()};
            for (const TableColumn& column : Schema::columnsOf(table))
                columns << column.name.toLower();
            for (const QString& column : std::as_const(columns))
                entries << QStringLiteral("DEFAULT public %1 %2").arg(table, column);
        }
        for (const QString& sequence : objects.sequences)
            for (const char* kind : {"SEQUENCE public ", "SEQUENCE SET public ", "SEQUENCE OWNED BY public "})
                entries << QLatin1String(kind) + sequence;
        for (const QString& constraint : objects.constraints)
            entries << QStringLiteral("CONSTRAINT public ") + constraint;
        for (const QString& index : objects.indexes)
            entries << QStringLiteral("INDEX public ") + index << QStringLiteral("STATISTICS DATA public ") + index;
        for (const QString& function : objects.functions)
            entries << QStringLiteral("FUNCTION public ") + function;
        for (const QString& trigger : objects.triggers)
            entries << QStringLiteral("TRIGGER public ") + trigger;
        for (const QString& policy : objects.policies)
            entries << QStringLiteral("POLICY public ") + policy;
        for (const QString& table : objects.rowSecurity)
            entries << QStringLiteral("ROW SECURITY public ") + table;
        return entries;
    }();
    for (const QString& line : listing.split(u'\n')) {
        const QString entry = archiveEntry(line);
        // A line with no entry is passed over only when blank or a ';' comment; any other unparsed
        // line is returned, trimmed, as foreign.
        if (entry.isEmpty() && (line.trimmed().isEmpty() || line.trimmed().startsWith(u';')))
            continue;
        // Rights are not restored (--no-privileges): the live database's are given afterwards.
        if (entry.startsWith(QLatin1String("ACL ")) || entry.startsWith(QLatin1String("DEFAULT ACL ")))
            continue;
        // An owner's name holds no blank here; a tag with one is never the program's.
        if (!ours.contains(entry.left(entry.lastIndexOf(u' '))))
            return entry.isEmpty() ? line.trimmed() : entry.trimmed();
    }
    // Empty: every entry was the program's or a rights entry.
    return {};
}

// Tries base + suffix, then base + suffix + "_2", "_3" and so on until pg_database has no such
// name: "office" with "_old" tries "office_old", then "office_old_2".
QString freeName(DatabaseEngine& maintenance, const QString& base, const QString& suffix)
{
    // Names longer than 63 bytes would be cut short by the server, perhaps onto another's.
    constexpr int kLongest = 63;
    QString head = base;
    const auto taken = maintenance.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?1"));
    for (int number = 1;; ++number) {
        const QString tail = number == 1 ? suffix : suffix + u'_' + QString::number(number);
        // The base is chopped a character at a time until the whole name fits 63 UTF-8 bytes; head
        // is kept between rounds, so it only ever gets shorter.
        while (!head.isEmpty() && (head + tail).toUtf8().size() > kLongest)
            head.chop(1);
        const QString name = head + tail;
        // Reset lets the one prepared statement be bound again for each candidate.
        taken->reset();
        taken->bind(1, name);
        if (!taken->step())
            return name;
    }
}

void createDatabase(DatabaseEngine& maintenance, const QString& name, const QString& owner)
{
    // The name and owner are quoted; Schema::serverDatabaseOptions supplies the same options
    // requireCharacterTypeC's message tells a user to create a database with.
    maintenance.execute(QStringLiteral("CREATE DATABASE %1 OWNER %2 %3")
                            .arg(quotedIdentifier(name), quotedIdentifier(owner), Schema::serverDatabaseOptions()));
}

void dropDatabase(DatabaseEngine& maintenance, const QString& name)
{
    // FORCE ends the other sessions on the database first; IF EXISTS makes a missing one no error.
    maintenance.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotedIdentifier(name)));
}

void renameDatabase(DatabaseEngine& maintenance, const QString& from, const QString& to)
{
    maintenance.execute(
        QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quotedIdentifier(from), quotedIdentifier(to)));
}

// One line per session of the program (application_name 'qitang') on the database, except the
// backend `exceptBackend`; the client's host name is preferred to its address, and parts the role
// may not read come back empty and are left out. Sessions are ordered by start, unknown starts
// last, pid breaking ties.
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
    // Unlike programSessions, any application's session counts here.
    const auto rows =
        maintenance.prepare(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE datname = ?1 AND pid <> ?2"));
    rows->bind(1, database);
    rows->bindInteger(2, exceptBackend);
    return rows->step();
}

// First the tables the program needs; then each program table present is counted, and the first
// one that cannot be read gives the reason. Only a thrown DatabaseError counts as a problem; the
// step's result is not looked at.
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
