// The program's own database replaced while the program runs: the last step of a restore and
// of an import of an old installation's database.
#pragma once

#include "support/DatabaseInstall.h"

#include <QString>
#include <functional>

namespace LiveDatabase {

struct Replaced {
    bool done = false;
    bool reconnected = false; // after a failure: the old database is open again
    QString failure;
    QString safetyCopy;     // on a server: the name the replaced database keeps there
    bool untouched = false; // refused before anything was closed: the database is as it was
};

// Closes the shared query objects and the connection (the file is replaced only while nothing
// has it open), runs `install`, and after a failure connects again to the database that stayed
// in place. After a success the program has no connection: it ends, to be started on the new
// database.
Replaced replace(const std::function<DatabaseInstall::Outcome()>& install);

// Records a restore done by replace() in the database now in place, through a connection of
// its own (the program's is closed); the reason when it could not, else empty.
QString recordRestore(const QString& detail);

// Why the database may not be replaced now: another copy of the program holds the data folder
// (it would go on writing into the replaced file). Empty when it may.
QString refusal();

// The prepared database of a restore or an import put in the live one's place by its worker
// (BackupWork, ServerBackup), and where the replaced one stays (`kept`, asked once the step is done).
template <class Worker, class Kept> DatabaseInstall::Outcome installedBy(Worker& worker, Kept kept)
{
    DatabaseInstall::Outcome installed;
    installed.done = worker.install();
    installed.failure = worker.failure();
    installed.safetyCopy = kept();
    return installed;
}

// What a failure left: "已经放回并重新连接" or "没能重新连接", for the failure's message.
QString oldDatabaseState(const Replaced& replaced);

} // namespace LiveDatabase
