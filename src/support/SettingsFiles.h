#pragma once

#include <QString>

struct SharedValues;

// The office's settings as the files of the data folder hold them:
//   login_sd.ini  [login1] ip (the server name shown), jsr (the settlement day);
//                 [office] name (printed at the head of the papers), backupfolder, backupkeep;
//   fields.ini    [Ffield] field1..field4 (the custom charges' captions).
// The files' names, sections and keys, and the one routine that reads them into the shared values.
namespace SettingsFiles {

inline const QString kLoginFile = QStringLiteral("login_sd.ini");
inline const QString kFieldsFile = QStringLiteral("fields.ini");
inline const QString kLoginSection = QStringLiteral("login1");
inline const QString kOfficeSection = QStringLiteral("office");
inline const QString kDatabaseSection = QStringLiteral("database");
inline const QString kFieldsSection = QStringLiteral("Ffield");

// Reads every setting from the files in the folder (ending with "/"); a missing file or key
// reads as empty.
void read(SharedValues& shared, const QString& folder);

} // namespace SettingsFiles
