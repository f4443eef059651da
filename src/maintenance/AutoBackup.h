#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class Connection;
class BackupWork;
class WorkControl;

// Automatic backups: verified ".jbk" files named "ss-<identity>-yyyyMMdd-HHmmss.jbk" (the
// database's identity and the local time they were made) in the office's backup folder, written
// by the backup's own routine (BackupWork), the newest few kept. The identity keeps the backups
// of several data folders apart in one folder (a shared drive): each rotates, counts and lists
// its own, and beside them a file names whose they are (BackupOwner.h). Their record, the
// identity, the last failure and the last backup made by hand, is backups.ini in the data folder
// (BackupRecord.h). Nothing here touches widgets.
namespace AutoBackup {

struct Backup {
    QString path;
    QDateTime made; // as its name says
    qint64 size = 0;
    QString identity; // of the database, as its name says; empty in a name of the older form
    // Its name is later than the clock (by more than ten minutes): it was made before the clock
    // was set back (a clock that ran ahead put right, a dead battery), so when it was really
    // made is not known.
    bool future = false;
};

// What the backups tell of the office's newest backup.
struct BackupAge {
    std::optional<QDateTime> newest; // the newest backup whose time is not in the future
    std::optional<QDateTime> future; // the latest backup time that is in the future, if any
};

// "ss-0123456789ab-20240507-093000.jbk" for that identity and time; without an identity the
// older form "ss-20240507-093000.jbk".
QString fileName(const QDateTime& made, const QString& identity = QString());
// The time in a name of either form; none for any other name.
std::optional<QDateTime> madeAt(const QString& fileName);
// The identity in a name; empty for the older form and any other name.
QString identityIn(const QString& fileName);

// The automatic backups in the folder, newest first: files named as above that begin as a
// database does; with a data folder only its database's (and those of the older form). A backup only takes its name
// once it has passed its check, so an unfinished or failed one is never among them. One whose name is later than `now`
// (by more than ten minutes) was made before the clock was set back: it ranks as made when the program first found it
// so (the record of `dataFolder`; now without one), below the backups really made then, so that new backups never rank
// below old ones.
QList<Backup> list(const QString& folder, const QString& dataFolder = QString(),
                   const QDateTime& now = QDateTime::currentDateTime());
// Records in the data folder's record when backups dated in the future were first found
// (now, when there are some and none was recorded); clears it when there are none.
void noteFutureBackups(const QString& backupFolder, const QString& dataFolder,
                       const QDateTime& now = QDateTime::currentDateTime());
// Removes the data folder's automatic backups after the newest `kept` (ranked as list() does);
// nothing named otherwise, never another database's, those of the older form only from a
// folder inside the data folder (a shared folder may hold another's), and never `justMade` (a
// path), which counts as the newest.
void removeOlder(const QString& folder, int kept, const QString& justMade = QString(),
                 const QString& dataFolder = QString());

// The newest backup the office has: the newest automatic one, or the last one made by hand
// when it is newer and its file is still there. A time in the future never counts as the
// newest: it only says that the clock was set back.
BackupAge age(const QString& backupFolder, const QString& dataFolder,
              const QDateTime& now = QDateTime::currentDateTime());
// "最近备份：今天 14:05", "最近备份：昨天 09:30", "最近备份：3天前", "尚无备份", with a word on a
// backup dated in the future.
QString ageText(const BackupAge& age, const QDateTime& now);
// More than a week without a backup.
bool isOverdue(const BackupAge& age, const QDateTime& now);
// More than a day since the newest backup (or none at all): the login makes one.
bool isDue(const BackupAge& age, const QDateTime& now);

// The outcome of one automatic backup.
struct Outcome {
    bool written = false;
    bool skipped = false; // the operator ended it before it was written
    QString file;         // the backup written
    QString failure;      // why none was written
};

// The work of one automatic backup, on a worker thread: the folder is created when missing, a
// second program backing up into it is waited for (at most `lockWaitMs`), the backup is written
// and verified, and only then are the older ones beyond `kept` removed. `database` is the
// connection's file, learned when the writer is made (on the user-interface thread).
class Writer {
public:
    // `dataFolder` holds the database's identity and the record of when backups dated in the
    // future were found; without it the backups carry no identity and every one in the folder
    // counts. `office` names whose they are beside them.
    Writer(const Connection& connection, QString folder, int kept, QString dataFolder = QString(),
           QString office = QString());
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
    QString m_dataFolder;
    QString m_office;
};

} // namespace AutoBackup
