#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

struct SharedValues;

// What 系统设置 edits: every value of the settings files as text, as the files hold it.
struct OfficeSettings {
    QString serverName;         // login_sd.ini [login1] ip
    QString settlementDay;      // login_sd.ini [login1] jsr, 0..31
    QString officeName;         // login_sd.ini [office] name
    QString backupFolder;       // login_sd.ini [office] backupfolder
    QString backupsKept;        // login_sd.ini [office] backupkeep, 1..999
    QStringList chargeCaptions; // fields.ini [Ffield] field1..field4
    QString databaseUrl;        // login_sd.ini [database] url: a server's address, empty for ss.mdb

    // The values as the shared values hold them (read from the files).
    static OfficeSettings of(const SharedValues& shared);
    // What differs from `before`, for the record of changes: "结算日：25 → 20；..." by the
    // fields' captions in the settings window; empty when nothing does.
    QString changesFrom(const OfficeSettings& before) const;
};

namespace SettingsFiles {

// Why the values cannot be saved, naming the field; empty when they can.
QString problemWith(const OfficeSettings& values);

// Writes the values into the settings files of the folder (ending with "/"): only the keys whose
// value changed, each file in its own encoding with its other lines as they were. All or nothing:
// values are checked first (a text the file's encoding cannot hold is refused), and when the
// second file cannot be written the first is put back as it was. False with `error` (naming the
// field or the file) when nothing was written.
bool write(const QString& folder, const OfficeSettings& values, QString* error);

} // namespace SettingsFiles

// Told when the settings files were written and the shared values read again, so that what
// shows a setting outside the settings window (the status bar's server name) can follow.
class SettingsNotice : public QObject {
    Q_OBJECT
signals:
    void reread();
};

SettingsNotice& settingsNotice();
