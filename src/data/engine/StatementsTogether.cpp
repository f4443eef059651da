/*
 * Sends BEGIN, each statement in order, then COMMIT through one engine; the first DatabaseError
 * stops the rest, the open transaction is rolled back and the error passed on.
 */
#include "data/engine/StatementsTogether.h"

#include "data/engine/DatabaseEngine.h"
#include "data/engine/DatabaseError.h"

void executeTogether(DatabaseEngine& engine, const QStringList& statements)
{
    engine.execute(QStringLiteral("BEGIN"));
    try {
        for (const QString& statement : statements)
            engine.execute(statement);
        engine.execute(QStringLiteral("COMMIT"));
    } catch (const DatabaseError&) {
        try {
            if (engine.inTransaction())
                engine.execute(QStringLiteral("ROLLBACK"));
        } catch (const DatabaseError&) {
            // Closing the connection undoes it as well.
        }
        // Rethrows the statement's own error, never one raised by the rollback.
        throw;
    }
}
