#include "app/ProgramFolders.h"

#include "support/FileCopy.h"

#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "support/DataFolder.h"

#include <QDir>
#include <QFileInfo>

bool setUpProgramFolders(QStringList& arguments, const QString& programFolder, ProgramFolders& folders,
                         QString& problem)
{
    const QString option = DataFolder::takeDataOption(arguments, &problem);
    if (!problem.isEmpty())
        return false;
    const DataFolder::Choice choice =
        DataFolder::choose(option, programFolder, DataFolder::UserHome::fromEnvironment());
    folders.data = choice.folder;
    folders.installed = DataFolder::installedFolder(programFolder);
    if (!DataFolder::prepare(folders.data, folders.installed, &problem))
        return false;
    folders.lock.reset(); // a lock of an earlier choice goes before the new one is taken
    folders.lock = std::make_shared<ProgramLock>(folders.data);
    if (!folders.lock->take(&problem)) {
        folders.lock.reset();
        return false;
    }
    // What an import cut short left: copies of an old office's records (plain passwords and
    // identity numbers among them). No import runs now: it would hold the folder.
    FileCopy::sweepLeftovers(folders.data, QStringLiteral(".ss-import-*-??????.mdb*"));
    const QString database = folders.data + QStringLiteral("ss.mdb");
    if (QFileInfo::exists(database))
        return true;
    try {
        createDatabaseFile(database);
    } catch (const DatabaseError& error) {
        problem =
            QStringLiteral("无法在 %1 建立新的数据库：%2").arg(QDir::toNativeSeparators(folders.data), error.message());
        return false;
    }
    return true;
}
