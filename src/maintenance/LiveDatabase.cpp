#include "maintenance/LiveDatabase.h"

#include "data/DataModule.h"
#include "support/SharedValues.h"

namespace LiveDatabase {

Replaced replace(const std::function<DatabaseInstall::Outcome()>& install)
{
    // The connection goes before its file does.
    for (Dataset* dataset : sharedDataModule->sharedDatasets())
        dataset->close();
    sharedDataModule->connection.disconnect();
    const DatabaseInstall::Outcome installed = install();
    Replaced replaced{installed.done, false, installed.failure, installed.safetyCopy};
    if (!replaced.done)
        replaced.reconnected = sharedDataModule->connectDatabase(Shared().serverName);
    return replaced;
}

QString oldDatabaseState(const Replaced& replaced)
{
    return replaced.reconnected ? QStringLiteral("已经放回并重新连接") : QStringLiteral("没能重新连接");
}

} // namespace LiveDatabase
