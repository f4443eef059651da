/*
 * Runs work on a separate Connection aimed at the same target as the data module's connection,
 * through LongWork, either waiting for it or in the background. runConnected creates, connects and
 * hands over that connection, and turns a DatabaseError into the refusal text. Other exceptions
 * are not caught here.
 */
#include "controls/OwnConnectionWork.h"

#include "data/DataModule.h"
#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "support/LongWork.h"

namespace {

// The work on a new connection to the database; a refusal of the database is kept as its reason.
void runConnected(const ConnectionTarget& database, const std::function<void(Connection&)>& work, QString* refusal)
{
    try {
        // The connection exists only inside the try block and is destroyed on leaving it, whether
        // the work returns or throws.
        Connection own;
        own.setTarget(database);
        own.connect();
        work(own);
    } catch (const DatabaseError& error) {
        *refusal = error.reason();
    }
}

} // namespace

bool runOnOwnConnection(QObject* window, const std::function<void(Connection&)>& work, QString* refusal)
{
    // The target is read here on the calling thread, before the work runs elsewhere.
    const ConnectionTarget database = dataModule().connection.target();
    // Capturing by reference holds only because run does not return before the work has ended.
    return LongWork::run(window, [&](WorkControl&) { runConnected(database, work, refusal); });
}

void startOnOwnConnection(QObject* window, std::function<void(Connection&)> work,
                          std::function<void(const QString& refusal)> done)
{
    const ConnectionTarget database = dataModule().connection.target();
    // This function returns before the work ends, so the refusal lives in a shared pointer held by
    // both lambdas; done reads what runConnected may have written.
    const auto refusal = std::make_shared<QString>();
    LongWork::start(
        window,
        [database, work = std::move(work), refusal](WorkControl&) { runConnected(database, work, refusal.get()); }, {},
        [refusal, done = std::move(done)] { done(*refusal); });
}
