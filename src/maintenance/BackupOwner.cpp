/*
 * Writes and reads the owner file beside a database's automatic backups. describeOwner stores the
 * office, the computer and the data folder in one section. otherOwner takes the identity out of a
 * backup file's name. For another database's backup, it reads that identity's owner file from the
 * backup's own folder and builds a description people can read.
 */
#include "maintenance/BackupOwner.h"

#include "maintenance/AutoBackup.h"
#include "maintenance/BackupRecord.h"
#include "support/AppPaths.h"
#include "support/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace AutoBackup {

namespace {

const QString kOwnerSection = QStringLiteral("owner");

QString ownerFile(const QString& backupFolder, const QString& identity)
{
    // For example, identity 0123456789ab gives <folder>/.ss-0123456789ab.owner.
    return AppPaths::withTrailingSeparator(backupFolder) + QStringLiteral(".ss-%1.owner").arg(identity);
}

} // namespace

bool describeOwner(const QString& backupFolder, const QString& identity, const QString& office,
                   const QString& dataFolder)
{
    IniFile owner(ownerFile(backupFolder, identity));
    owner.setValue(kOwnerSection, QStringLiteral("office"), office);
    owner.setValue(kOwnerSection, QStringLiteral("computer"), QSysInfo::machineHostName());
    // Native separators, since the folder is shown to people.
    owner.setValue(kOwnerSection, QStringLiteral("folder"), QDir::toNativeSeparators(dataFolder));
    return owner.save();
}

QString otherOwner(const QString& backupFile, const QString& dataFolder)
{
    const QFileInfo file(backupFile);
    const QString theirs = identityIn(file.fileName());
    // A name with no identity, or one with this data folder's identity, gives an empty answer.
    if (theirs.isEmpty() || theirs == identity(dataFolder))
        return {};
    const IniFile owner(ownerFile(file.absolutePath(), theirs));
    const QString office = owner.value(kOwnerSection, QStringLiteral("office"));
    const QString computer = owner.value(kOwnerSection, QStringLiteral("computer"));
    const QString folder = owner.value(kOwnerSection, QStringLiteral("folder"));
    // Without an owner file, or with none of the three values in it, the description still names
    // the identity.
    if (office.isEmpty() && computer.isEmpty() && folder.isEmpty())
        return QStringLiteral("另一个数据库（标识 %1）").arg(theirs);
    QString whose = office.isEmpty() ? QStringLiteral("另一个数据库") : QStringLiteral("“%1”").arg(office);
    QStringList where;
    if (!computer.isEmpty())
        where << QStringLiteral("电脑 %1").arg(computer);
    if (!folder.isEmpty())
        where << QStringLiteral("数据文件夹 %1").arg(folder);
    // Computer and folder go in parentheses after the office, joined in the order they were added.
    // Either one may be missing.
    if (!where.isEmpty())
        whose += QStringLiteral("（%1）").arg(where.join(QStringLiteral("，")));
    return whose;
}

} // namespace AutoBackup
