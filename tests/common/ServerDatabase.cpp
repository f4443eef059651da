#include "common/ServerDatabase.h"

#include "data/schema/Schema.h"

#include <QCoreApplication>
#include <QUuid>

#include <libpq-fe.h>

namespace {

QString urlOfDatabase(const QString& url, const QString& database)
{
    // postgresql://user@host/dbname?params: the path names the database.
    const qsizetype query = url.indexOf(u'?');
    const QString base = query < 0 ? url : url.left(query);
    const QString params = query < 0 ? QString() : url.mid(query);
    const qsizetype slash = base.indexOf(u'/', base.indexOf(QLatin1String("//")) + 2);
    return (slash < 0 ? base : base.left(slash)) + u'/' + database + params;
}

QString messageOf(PGconn* conn)
{
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

// Runs one statement without rows on a connection; the reason it failed, empty on success.
QString executeOn(PGconn* conn, const QString& sql)
{
    PGresult* result = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    QString error;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed() + QStringLiteral(" in ") + sql;
    PQclear(result);
    return error;
}

QString kindOf(Oid type)
{
    switch (type) {
    case 20: // int8
    case 21: // int2
    case 23: // int4
        return QStringLiteral("integer");
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return QStringLiteral("real");
    case 16: return QStringLiteral("boolean");
    default: return QStringLiteral("text"); // text, citext, unknown, and dates, which SQLite holds as text
    }
}

} // namespace

QString ServerDatabase::unavailable()
{
    if (qEnvironmentVariableIsEmpty("QITANG_TEST_PG_URL"))
        return QStringLiteral("no PostgreSQL test server: set QITANG_TEST_PG_URL to the URI of a database in which "
                              "the test may create databases");
    return {};
}

bool ServerDatabase::required()
{
    return qEnvironmentVariableIntValue("QITANG_REQUIRE_PG") == 1;
}

ServerDatabase::~ServerDatabase()
{
    close();
}

void ServerDatabase::close()
{
    closeSession();
    if (m_name.isEmpty())
        return;
    PGconn* admin = PQconnectdb(qgetenv("QITANG_TEST_PG_URL").constData());
    if (PQstatus(admin) == CONNECTION_OK) {
        // The database and those made from its name (a restore's dated ones, the name cut short
        // to leave room for the date: its first twelve random digits stay).
        PGresult* names = PQexec(admin, QStringLiteral("SELECT datname FROM pg_database WHERE datname = '%1' OR "
                                                       "starts_with(datname, '%2')")
                                            .arg(m_name, derivedPrefix())
                                            .toUtf8()
                                            .constData());
        for (int row = 0; row < PQntuples(names); ++row)
            executeOn(admin, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)")
                                 .arg(QString::fromUtf8(PQgetvalue(names, row, 0))));
        PQclear(names);
    }
    PQfinish(admin);
    m_name.clear();
}

void ServerDatabase::closeSession() const
{
    if (!m_conn)
        return;
    PQfinish(m_conn);
    m_conn = nullptr;
}

bool ServerDatabase::reopenSession() const
{
    if (m_conn)
        return true;
    m_conn = PQconnectdb(uri().toUtf8().constData());
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    return PQstatus(m_conn) == CONNECTION_OK &&
           executeOn(m_conn, QStringLiteral("SET client_min_messages = warning; SET DateStyle = ISO")).isEmpty();
}

QString ServerDatabase::derivedPrefix() const
{
    return m_name.left(int(QStringLiteral("qitang_test_").size()) + 12);
}

QString ServerDatabase::uri() const
{
    return urlOfDatabase(qEnvironmentVariable("QITANG_TEST_PG_URL"), m_name);
}

bool ServerDatabase::open(QString* error)
{
    close();
    const QString url = qEnvironmentVariable("QITANG_TEST_PG_URL");
    PGconn* admin = PQconnectdb(url.toUtf8().constData());
    if (PQstatus(admin) != CONNECTION_OK) {
        *error = messageOf(admin);
        PQfinish(admin);
        return false;
    }
    m_name = QStringLiteral("qitang_test_") + QUuid::createUuid().toString(QUuid::Id128);
    *error = executeOn(admin, QStringLiteral("CREATE DATABASE ") + m_name + u' ' + Schema::serverDatabaseOptions());
    PQfinish(admin);
    if (!error->isEmpty())
        return false;
    m_conn = PQconnectdb(urlOfDatabase(url, m_name).toUtf8().constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        *error = messageOf(m_conn);
        return false;
    }
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    *error = executeOn(m_conn, QStringLiteral("SET client_min_messages = warning; SET DateStyle = ISO"));
    return error->isEmpty();
}

ServerDatabase::Rows ServerDatabase::run(const QString& sql, const QStringList& values) const
{
    Rows rows;
    if (!reopenSession()) {
        rows.error = messageOf(m_conn);
        return rows;
    }
    QList<QByteArray> utf8;
    for (const QString& value : values)
        utf8 << value.toUtf8();
    QList<const char*> pointers;
    for (const QByteArray& value : utf8)
        pointers << value.constData();
    PGresult* result = PQexecParams(m_conn, sql.toUtf8().constData(), int(pointers.size()), nullptr,
                                    pointers.constData(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        rows.error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed() + QStringLiteral(" in ") + sql;
        PQclear(result);
        return rows;
    }
    for (int row = 0; row < PQntuples(result); ++row) {
        QStringList line;
        for (int column = 0; column < PQnfields(result); ++column)
            line << (PQgetisnull(result, row, column) ? QStringLiteral("NULL")
                                                      : QString::fromUtf8(PQgetvalue(result, row, column)));
        rows.rows << line;
        if (PQnfields(result) > 0) {
            rows.firstColumn << line.first();
            rows.firstColumnTypes << (PQgetisnull(result, row, 0) ? QStringLiteral("null")
                                                                  : kindOf(PQftype(result, 0)));
        }
    }
    PQclear(result);
    return rows;
}

QString ServerDatabase::execute(const QStringList& statements) const
{
    if (!reopenSession())
        return messageOf(m_conn);
    for (const QString& sql : statements) {
        const QString error = executeOn(m_conn, sql);
        if (!error.isEmpty())
            return error;
    }
    return {};
}
