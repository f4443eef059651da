/*
 * Decides whether the live database file may be replaced and carries out the replacement.
 * refusal() checks whether another program holds the data folder's lock. replace() asks it once
 * more, then closes the shared datasets and the connection before running the given install, and
 * reconnects when the install fails. recordRestore logs a restore event through a connection of
 * its own, and oldDatabaseState words the outcome of that reconnect.
 */
#include "maintenance/LiveDatabase.h"

#include "data/ChangeEvents.h"
#include "data/DataModule.h"
#include "data/engine/DatabaseError.h"
#include "support/ProgramLock.h"
#include "support/SharedValues.h"

namespace LiveDatabase {

QString refusal()
{
    const QString dataFolder = Shared().applicationFolder;
    // Only a lock held by another program refuses; the message names that holder.
    if (const std::optional<ProgramLock::Holder> holder = ProgramLock::heldByAnother(dataFolder))
        return ProgramLock::inUse(dataFolder, *holder) + QStringLiteral("，请先关闭它");
    return {};
}

QString recordRestore(const QString& detail)
{
    try {
        Connection restored;
        // Connects to the configured database URL, or to ss.mdb in the application folder when
        // none is set.
        restored.setConnectionString(sharedDataModule->connectionStringFor(
            Shared().databaseUrl.isEmpty() ? sharedDataModule->applicationFolder() + QStringLiteral("ss.mdb")
                                           : Shared().databaseUrl));
        restored.connect();
        ChangeEvents::record(restored.engine(), ChangeEvents::Kind::Restore, detail);
        return {};
    } catch (const DatabaseError& error) {
        // A failure to record comes back as its reason text; an empty answer means the event was
        // written.
        return error.reason();
    }
}

Replaced replace(const std::function<DatabaseInstall::Outcome()>& install)
{
    // The last look before the file goes: nothing has been closed yet.
    if (const QString refused = refusal(); !refused.isEmpty())
        return Replaced{false, true, refused, {}};
    // The connection goes before its file does.
    for (Dataset* dataset : sharedDataModule->sharedDatasets())
        dataset->close();
    sharedDataModule->connection.disconnect();
    const DatabaseInstall::Outcome installed = install();
    Replaced replaced{installed.done, false, installed.failure, installed.safetyCopy};
    // Only a failed install reconnects. After a successful one the program stays without a
    // connection.
    if (!replaced.done)
        replaced.reconnected = sharedDataModule->connectDatabase(Shared().serverName);
    return replaced;
}

QString oldDatabaseState(const Replaced& replaced)
{
    return replaced.reconnected ? QStringLiteral("已经放回并重新连接") : QStringLiteral("没能重新连接");
}

} // namespace LiveDatabase
