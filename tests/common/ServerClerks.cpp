#include "common/ServerClerks.h"

#include "data/database/SchemaCreation.h"
#include "data/postgres/PostgresEngine.h"

bool openWithTables(ServerDatabase& database, QString* error)
{
    if (!database.open(error))
        return false;
    try {
        PostgresEngine engine(database.uri());
        createSchema(engine, InitialRows::Operator);
    } catch (const DatabaseError& failure) {
        *error = failure.message();
        return false;
    }
    database.closeSession();
    return true;
}

std::unique_ptr<Connection> clerkConnection(const QString& uri)
{
    auto connection = std::make_unique<Connection>();
    connection->setConnectionString(QStringLiteral("Data Source=") + Connection::quotedConnectionValue(uri));
    connection->connect();
    return connection;
}

std::optional<DatabaseError> failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const DatabaseError& error) {
        return error;
    }
    return std::nullopt;
}

QString failureMessageOf(const std::function<void()>& call)
{
    const std::optional<DatabaseError> failure = failureOf(call);
    return failure ? failure->message() : QString();
}
