/*
 * Builds the fixture in a fixed order: shared values reset, prepare run on the folder, the
 * database moved to the server for Postgres, the data module made, the server source set, then the
 * connection made and its engine checked. Any failure ends the program with qFatal.
 */
#include "common/ConnectedModule.h"

#include "data/engine/DatabaseError.h"
#include "support/SharedValues.h"

#include <QtGlobal>

ConnectedModule::ConnectedModule(const std::function<void(TestFolder&)>& prepare, SqlDialect engine)
{
    resetSharedValues();
    if (prepare)
        prepare(folder);
    if (engine == SqlDialect::Postgres) {
        try {
            folder.moveToServer();
        } catch (const DatabaseError& error) {
            qFatal("the test server's database cannot be made: %s", qPrintable(error.message()));
        }
    }
    dm = std::make_unique<DataModule>(folder.path(), folder.path());
    // After the module has read the settings files, which name no server.
    if (engine == SqlDialect::Postgres)
        Shared().databaseUrl = folder.databaseSource();
    // The reason is taken from the last scripted message box.
    if (!dm->connectDatabase(QString()))
        qFatal("the test database does not connect: %s", qPrintable(messages.lastText()));
    // A connection on an engine other than the one asked for would let engine-specific tests pass
    // on the wrong one.
    if (dm->connection.dialect() != engine)
        qFatal("the test database is not on the engine asked for");
}
