#pragma once

#include <QString>

// The owner files beside the automatic backups (".ss-<identity>.owner"): whose backups of that
// identity they are, so that a restore that picks another database's backup can say whose it is.
namespace AutoBackup {

// Writes beside the backups whose they are (the office, the computer, the data folder).
bool describeOwner(const QString& backupFolder, const QString& identity, const QString& office,
                   const QString& dataFolder);
// Whose the backup file is when it belongs to another database than the data folder's: the
// office's name with the computer and the data folder when known. Empty for this database's
// own backups and for files that carry no identity.
QString otherOwner(const QString& backupFile, const QString& dataFolder);

} // namespace AutoBackup
