/*
 * A temporary folder holding ss.mdb, with helpers that each open a new Connection to the database
 * that databaseSource() names, run one statement or query, and let the connection go when the
 * helper returns. moveToServer() points that source at a new server database holding a copy of the
 * SQLite rows, and every later helper call follows it.
 */
#include "common/TestFolder.h"

#include "common/ServerDatabase.h"
#include "data/connection/Connection.h"
#include "data/database/DatabaseCopy.h"
#include "data/database/SchemaCreation.h"
#include "data/dataset/Dataset.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/ValueConversion.h"
#include "data/postgres/PostgresEngine.h"
#include "data/sqlite/SqliteEngine.h"
#include "support/IniFile.h"

#include <QFile>
#include <QStringList>

TestFolder::TestFolder(bool withDatabase)
{
    if (withDatabase)
        createDatabaseFile(file(QStringLiteral("ss.mdb")));
}

TestFolder::~TestFolder() = default;

void TestFolder::moveToServer()
{
    auto server = std::make_unique<ServerDatabase>();
    QString error;
    // The new database is kept in m_server only after the schema and the rows are copied. If the
    // copy throws, the unique_ptr destroys it, and m_server keeps what it held before.
    if (!server->open(&error))
        throw DatabaseError(error);
    {
        PostgresEngine target(server->uri());
        createSchema(target, InitialRows::None);
        copyRows(*SqliteEngine::open(file(QStringLiteral("ss.mdb"))), target);
    }
    m_server = std::move(server);
}

QString TestFolder::databaseSource() const
{
    // The same helpers address either engine, because only the Data Source changes.
    return m_server ? m_server->uri() : file(QStringLiteral("ss.mdb"));
}

QString TestFolder::path() const
{
    return m_dir.path() + '/';
}

void TestFolder::writeBytes(const QString& name, const QByteArray& bytes) const
{
    QFile out(file(name));
    // When the file cannot be opened, nothing is written and no error is reported; readBytes()
    // likewise returns empty bytes.
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
}

void TestFolder::writeGbk(const QString& name, const QString& text) const
{
    writeBytes(name, encodeGbk(text));
}

QByteArray TestFolder::readBytes(const QString& name) const
{
    QFile in(file(name));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

namespace {

// Connects in its constructor with "Data Source=<path or URI>". The connection lasts only as long
// as the calling helper.
struct Opened {
    explicit Opened(const QString& source)
    {
        connection.setConnectionString(QStringLiteral("Data Source=") + source);
        connection.connect();
    }
    Connection connection;
};

} // namespace

void TestFolder::exec(const QString& jetSql) const
{
    Opened db(databaseSource());
    Dataset query(db.connection, QStringLiteral("test"));
    query.setSql(jetSql);
    query.execute();
}

void TestFolder::execSqlite(const QString& sql) const
{
    Opened db(databaseSource());
    db.connection.execute(sql);
}

QVariant TestFolder::scalar(const QString& jetSql) const
{
    Opened db(databaseSource());
    Dataset query(db.connection, QStringLiteral("test"));
    query.setSql(jetSql);
    query.open();
    return query.isEmpty() ? QVariant() : query.firstValue();
}

QStringList TestFolder::rows(const QString& jetSql) const
{
    Opened db(databaseSource());
    Dataset query(db.connection, QStringLiteral("test"));
    query.setSql(jetSql);
    query.open();
    QStringList result;
    // Each value goes through ValueConversion::toText, and the cells of a row are joined with "|":
    // a row with 'A101' and 200 becomes "A101|200".
    for (int row = 0; row < query.recordCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < query.fieldCount(); ++column)
            cells << ValueConversion::toText(query.valueAt(row, column));
        result << cells.join('|');
    }
    return result;
}
