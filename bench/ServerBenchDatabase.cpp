/*
 * Creates a uniquely named server database with the program's schema, and keeps a plain libpq
 * session on it for baselines and fixture statements. The database is dropped when the object is
 * destroyed. Every setup failure prints the server's message and exits the process.
 */
#include "ServerBenchDatabase.h"

#include "data/connection/Connection.h"
#include "data/database/SchemaCreation.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/SqlQuote.h"
#include "data/postgres/PostgresEngine.h"
#include "data/schema/Schema.h"

#include <QUuid>
#include <QVariant>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>

namespace {

[[noreturn]] void die(const QString& what)
{
    // Failure messages go to stderr, and the process exits with status 1.
    std::fprintf(stderr, "server bench setup failed: %s\n", qPrintable(what));
    std::exit(1);
}

void run(PGconn* connection, const QString& sql)
{
    // The error message is copied out before PQclear, because it lives in the result.
    PGresult* result = PQexec(connection, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    const QString message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    // Queries that return rows count as success as well as commands.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        die(message + " in " + sql.left(200));
}

PGconn* connectTo(const QString& uri)
{
    PGconn* connection = PQconnectdb(uri.toUtf8().constData());
    if (PQstatus(connection) != CONNECTION_OK)
        die(QString::fromUtf8(PQerrorMessage(connection)).trimmed());
    // An empty notice processor silences server notices on this session.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    // ISO, YMD dates make the dates read through this session come back in one form.
    run(connection, QStringLiteral("SET client_min_messages = warning; SET DateStyle = 'ISO, YMD'"));
    return connection;
}

QString testServer()
{
    return qEnvironmentVariable("QITANG_TEST_PG_URL");
}

} // namespace

QString uriOfDatabase(const QString& uri, const QString& database)
{
    // postgresql://user@host/dbname?params: the path names the database.
    const qsizetype query = uri.indexOf(u'?');
    const QString base = query < 0 ? uri : uri.left(query);
    const QString params = query < 0 ? QString() : uri.mid(query);
    const qsizetype slash = base.indexOf(u'/', base.indexOf(QLatin1String("//")) + 2);
    return (slash < 0 ? base : base.left(slash)) + u'/' + database + params;
}

ServerBenchDatabase::ServerBenchDatabase(const QString& name)
{
    // Twelve hex digits of a new UUID keep parallel or repeated runs from sharing a database name.
    m_name = "qitang_bench_" + name + "_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    PGconn* admin = connectTo(testServer());
    // The database is created from an admin session on the test server's own URI, because it
    // cannot be created from inside itself.
    run(admin, "CREATE DATABASE " + quotedIdentifier(m_name) + ' ' + Schema::serverDatabaseOptions());
    PQfinish(admin);
    m_uri = uriOfDatabase(testServer(), m_name);
    try {
        // The engine is scoped to the try block, so its connection closes before the plain session
        // opens.
        PostgresEngine engine(m_uri);
        createSchema(engine, InitialRows::Operator);
    } catch (const DatabaseError& error) {
        die(error.message());
    }
    m_plain = connectTo(m_uri);
}

ServerBenchDatabase::~ServerBenchDatabase()
{
    // The bench's own session is closed before the drop; FORCE ends any other session still on the
    // database.
    PQfinish(m_plain);
    PGconn* admin = connectTo(testServer());
    run(admin, "DROP DATABASE IF EXISTS " + quotedIdentifier(m_name) + " WITH (FORCE)");
    PQfinish(admin);
}

QString ServerBenchDatabase::connectionString() const
{
    return "Data Source=" + Connection::quotedConnectionValue(m_uri);
}

void ServerBenchDatabase::execute(const QStringList& statements) const
{
    // A fixture's rows are not a clerk's writes: they stay out of the record of changes, as a
    // copy's do (the bench's role owns the tables).
    run(m_plain, QStringLiteral("SET qitang.recording = off"));
    for (const QString& sql : statements)
        run(m_plain, sql);
    run(m_plain, QStringLiteral("RESET qitang.recording"));
}

QString ServerBenchDatabase::columnsOf(const QString& table) const
{
    const QByteArray name = table.toUtf8();
    // The hidden row_key column is passed as the second parameter, so it is excluded from the
    // list.
    const char* values[] = {name.constData(), "row_key"};
    PGresult* result = PQexecParams(m_plain,
                                    "SELECT string_agg(quote_ident(attname), ', ' ORDER BY attnum) FROM pg_attribute"
                                    " WHERE attrelid = $1::regclass AND attnum > 0 AND NOT attisdropped"
                                    " AND attname <> $2",
                                    2, nullptr, values, nullptr, nullptr, 0);
    const QString columns = QString::fromUtf8(PQgetvalue(result, 0, 0));
    PQclear(result);
    // When the table has no columns, string_agg yields NULL, which PQgetvalue returns as empty.
    if (columns.isEmpty())
        die("no columns of " + table);
    return columns;
}

qint64 plainServerRead(pg_conn* connection, const QString& sql, int* rows)
{
    PGresult* result = PQexec(connection, sql.toUtf8().constData());
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        die(QString::fromUtf8(PQresultErrorMessage(result)).trimmed() + " in " + sql);
    const int columns = PQnfields(result);
    *rows = PQntuples(result);
    // Counts the non-null values that were converted. For example, 2 rows of 3 columns with one
    // NULL give 5. Returning the count keeps the conversions from being discarded.
    qint64 sink = 0;
    for (int row = 0; row < *rows; ++row)
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(result, row, c))
                continue;
            const char* value = PQgetvalue(result, row, c);
            QVariant held;
            switch (PQftype(result, c)) {
            // The first character of a boolean decides its value: 't' is true.
            case 16: held = qlonglong(value[0] == 't'); break; // boolean
            case 20:
            case 21:
            // The switch reads these type codes as integers and the next three as doubles; any
            // other type is read as UTF-8 text of its stored length.
            case 23: held = qlonglong(std::strtoll(value, nullptr, 10)); break;
            case 700:
            case 701:
            case 1700: held = std::strtod(value, nullptr); break;
            default: held = QString::fromUtf8(value, PQgetlength(result, row, c));
            }
            sink += held.isValid();
        }
    PQclear(result);
    return sink;
}
