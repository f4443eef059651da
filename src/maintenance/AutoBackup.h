#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class Connection;
class BackupWork;
class WorkControl;

// Automatic backups: verified ".jbk" files named "ss-yyyyMMdd-HHmmss.jbk" (the local time they
// were made) in the office's backup folder, written by the backup's own routine (BackupWork), the
// newest few kept. Their record, the last failure and the last backup made by hand, is
// backups.ini in the data folder. Nothing here touches widgets.
namespace AutoBackup {

inline const QString kRecordFile = QStringLiteral("backups.ini");

struct Backup {
    QString path;
    QDateTime made;
    qint64 size = 0;
};

struct Failure {
    QDateTime when;
    QString reason;
};

// "ss-20240507-093000.jbk" for that time.
QString fileName(const QDateTime& made);
// The time in a name of that form; none for any other name.
std::optional<QDateTime> madeAt(const QString& fileName);

// The automatic backups in the folder, newest first: files named as above that begin as a
// database does. A backup only takes its name once it has passed its check, so an unfinished
// or failed one is never among them.
QList<Backup> list(const QString& folder);
// Removes the automatic backups after the newest `kept`; nothing named otherwise.
void removeOlder(const QString& folder, int kept);

// The newest backup the office has: the newest automatic one, or the last one made by hand
// when it is newer and its file is still there.
std::optional<QDateTime> newest(const QString& backupFolder, const QString& dataFolder);
// "最近备份：今天 14:05", "最近备份：昨天 09:30", "最近备份：3天前", "尚无备份".
QString ageText(const std::optional<QDateTime>& newest, const QDateTime& now);
// More than a week without a backup.
bool isOverdue(const std::optional<QDateTime>& newest, const QDateTime& now);
// More than a day since the newest backup (or none at all): the login makes one.
bool isDue(const std::optional<QDateTime>& newest, const QDateTime& now);

// The record in the data folder (through the settings files' writer). False with `error` when
// it cannot be written.
std::optional<Failure> lastFailure(const QString& dataFolder);
bool recordFailure(const QString& dataFolder, const Failure& failure, QString* error = nullptr);
bool clearFailure(const QString& dataFolder, QString* error = nullptr);
bool recordManualBackup(const QString& dataFolder, const QString& file, const QDateTime& made);

// The outcome of one automatic backup.
struct Outcome {
    bool written = false;
    QString file;    // the backup written
    QString failure; // why none was written
};

// The work of one automatic backup, on a worker thread: the folder is created when missing, a
// second program backing up into it is waited for (at most `lockWaitMs`), the backup is written
// and verified, and only then are the older ones beyond `kept` removed. `database` is the
// connection's file, learned when the writer is made (on the user-interface thread).
class Writer {
public:
    Writer(const Connection& connection, QString folder, int kept);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    Outcome run(WorkControl& control);

    // How long a backup waits for another program's backup into the same folder.
    static int lockWaitMs;

private:
    std::unique_ptr<BackupWork> m_backup;
    QString m_folder;
    int m_kept;
};

} // namespace AutoBackup
