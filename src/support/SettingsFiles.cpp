#include "support/SettingsFiles.h"

#include "support/SharedValues.h"
#include "support/TclassAllClass.h"
#include "support/TclassFileBase.h"

namespace SettingsFiles {

void read(SharedValues& shared, const QString& folder)
{
    const TclassFileBase& files = TclassAllClass::get<TclassFileBase>();
    const QString login = folder + kLoginFile;
    shared.ServerName = files.ReadIniString(login, kLoginSection, QStringLiteral("ip"));
    shared.DatabaseUrl = files.ReadIniString(login, kDatabaseSection, QStringLiteral("url")).trimmed();
    shared.SettlementDay = files.ReadIniString(login, kLoginSection, QStringLiteral("jsr"));
    shared.OfficeName = files.ReadIniString(login, kOfficeSection, QStringLiteral("name"));
    shared.BackupFolder = files.ReadIniString(login, kOfficeSection, QStringLiteral("backupfolder"));
    shared.BackupsKept = files.ReadIniString(login, kOfficeSection, QStringLiteral("backupkeep"));
    const QString fields = folder + kFieldsFile;
    shared.FieldCaption1 = files.ReadIniString(fields, kFieldsSection, QStringLiteral("field1"));
    shared.FieldCaption2 = files.ReadIniString(fields, kFieldsSection, QStringLiteral("field2"));
    shared.FieldCaption3 = files.ReadIniString(fields, kFieldsSection, QStringLiteral("field3"));
    shared.FieldCaption4 = files.ReadIniString(fields, kFieldsSection, QStringLiteral("field4"));
}

} // namespace SettingsFiles
