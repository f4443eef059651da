/*
 * Fills the shared values from login_sd.ini and fields.ini in the given folder through the
 * IniAndLogFiles helper, one key per value.
 */
#include "support/SettingsFiles.h"

#include "support/IniAndLogFiles.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

namespace SettingsFiles {

void read(SharedValues& shared, const QString& folder)
{
    const IniAndLogFiles& files = SharedHelpers::get<IniAndLogFiles>();
    // The folder is joined to the file name directly, so it must already end with "/".
    const QString login = folder + kLoginFile;
    shared.serverName = files.readIniString(login, kLoginSection, QStringLiteral("ip"));
    // Only the address is trimmed; the other values are kept exactly as the files hold them.
    shared.databaseUrl = files.readIniString(login, kDatabaseSection, QStringLiteral("url")).trimmed();
    shared.settlementDay = files.readIniString(login, kLoginSection, QStringLiteral("jsr"));
    shared.officeName = files.readIniString(login, kOfficeSection, QStringLiteral("name"));
    shared.backupFolderSetting = files.readIniString(login, kOfficeSection, QStringLiteral("backupfolder"));
    shared.backupsKeptSetting = files.readIniString(login, kOfficeSection, QStringLiteral("backupkeep"));
    const QString fields = folder + kFieldsFile;
    shared.chargeCaption1 = files.readIniString(fields, kFieldsSection, QStringLiteral("field1"));
    shared.chargeCaption2 = files.readIniString(fields, kFieldsSection, QStringLiteral("field2"));
    shared.chargeCaption3 = files.readIniString(fields, kFieldsSection, QStringLiteral("field3"));
    shared.chargeCaption4 = files.readIniString(fields, kFieldsSection, QStringLiteral("field4"));
}

} // namespace SettingsFiles
