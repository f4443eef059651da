#include "maintenance/AutoBackup.h"

#include "data/database/DatabaseFileCheck.h"
#include "maintenance/BackupOwner.h"
#include "maintenance/BackupRecord.h"
#include "maintenance/BackupWork.h"
#include "support/AppPaths.h"
#include "support/FolderLock.h"
#include "support/LongWork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <algorithm>

namespace AutoBackup {

int Writer::lockWaitMs = 60000;

namespace {

const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");

const QRegularExpression& automaticName()
{
    static const QRegularExpression named(QStringLiteral("^ss-(?:([0-9a-f]{12})-)?(\\d{8}-\\d{6})\\.jbk$"));
    return named;
}

// The first bytes are those of a database of this program (not an empty or foreign file that
// happens to carry the name). A file is read once: the answer is kept while its size and time
// stay, so that the status bar's look every minute opens no file it has seen, also on a slow
// shared folder.
bool beginsAsDatabase(const QFileInfo& info)
{
    struct Seen {
        qint64 size = -1;
        QDateTime modified;
        bool database = false;
    };
    static QMutex mutex;
    static QHash<QString, Seen> seen;
    const QString path = info.absoluteFilePath();
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    {
        const QMutexLocker locker(&mutex);
        const auto known = seen.constFind(path);
        if (known != seen.cend() && known->size == size && known->modified == modified)
            return known->database;
    }
    QFile file(path);
    const bool database = file.open(QIODevice::ReadOnly) && DatabaseFileCheck::headerProblem(file.read(100)).isEmpty();
    const QMutexLocker locker(&mutex);
    seen.insert(path, {size, modified, database});
    return database;
}

// Later than the clock by more than a clock put right by a little or a second backup within
// the same second (named a second on) can make it.
bool isFuture(const QDateTime& made, const QDateTime& now)
{
    return made > now.addSecs(10 * 60);
}

} // namespace

QString fileName(const QDateTime& made, const QString& identity)
{
    const QString stamp = made.toString(kStampFormat);
    return identity.isEmpty() ? QStringLiteral("ss-%1.jbk").arg(stamp)
                              : QStringLiteral("ss-%1-%2.jbk").arg(identity, stamp);
}

QString identityIn(const QString& fileName)
{
    return automaticName().match(fileName).captured(1);
}

std::optional<QDateTime> madeAt(const QString& fileName)
{
    const QRegularExpressionMatch match = automaticName().match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime made = QDateTime::fromString(match.captured(2), kStampFormat);
    if (!made.isValid())
        return std::nullopt;
    return made;
}

namespace {

// When the record says backups dated in the future were first found. A time recorded in the
// future is itself a mistake of the clock.
std::optional<QDateTime> futureFound(const Record& record, const QDateTime& now)
{
    if (record.futureSeen.isValid() && record.futureSeen <= now)
        return record.futureSeen;
    return std::nullopt;
}

// list() with the data folder's record already read; without one every backup counts.
QList<Backup> listed(const QString& folder, const Record* record, const QDateTime& now)
{
    const QDateTime futureRank = record ? futureFound(*record, now).value_or(now) : now;
    QList<Backup> backups;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("ss-*.jbk")}, QDir::Files | QDir::Hidden)) {
        const std::optional<QDateTime> made = madeAt(info.fileName());
        const QString theirs = identityIn(info.fileName());
        if (record && !theirs.isEmpty() && theirs != record->identity)
            continue;
        if (made && beginsAsDatabase(info))
            backups.append({info.absoluteFilePath(), *made, info.size(), theirs, isFuture(*made, now)});
    }
    // Newest first by when each was made as far as can be known: a future name counts as made
    // at futureRank, below the backups really made then, and among themselves by name.
    std::sort(backups.begin(), backups.end(), [&futureRank](const Backup& a, const Backup& b) {
        const QDateTime madeA = a.future ? futureRank : a.made;
        const QDateTime madeB = b.future ? futureRank : b.made;
        if (madeA != madeB)
            return madeA > madeB;
        if (a.future != b.future)
            return !a.future;
        return a.made > b.made;
    });
    return backups;
}

} // namespace

QList<Backup> list(const QString& folder, const QString& dataFolder, const QDateTime& now)
{
    if (dataFolder.isEmpty())
        return listed(folder, nullptr, now);
    const Record record = readRecord(dataFolder);
    return listed(folder, &record, now);
}

void noteFutureBackups(const QString& backupFolder, const QString& dataFolder, const QDateTime& now)
{
    const Record record = readRecord(dataFolder);
    const QList<Backup> backups = listed(backupFolder, dataFolder.isEmpty() ? nullptr : &record, now);
    const bool anyFuture = std::any_of(backups.begin(), backups.end(), [](const Backup& b) { return b.future; });
    if (anyFuture != futureFound(record, now).has_value())
        recordFutureSeen(dataFolder, anyFuture ? now : QDateTime());
}

void removeOlder(const QString& folder, int kept, const QString& justMade, const QString& dataFolder)
{
    QList<Backup> backups = list(folder, dataFolder);
    // Backups of the older form carry no identity: in a folder another data folder may share,
    // they may be another's, so only a folder inside the data folder thins them out.
    const QString inside = AppPaths::withTrailingSeparator(QFileInfo(dataFolder).absoluteFilePath());
    if (!dataFolder.isEmpty() &&
        !AppPaths::withTrailingSeparator(QFileInfo(folder).absoluteFilePath()).startsWith(inside))
        backups.removeIf([&justMade](const Backup& backup) {
            return backup.identity.isEmpty() && QFileInfo(backup.path) != QFileInfo(justMade);
        });
    const auto made = std::find_if(backups.begin(), backups.end(), [&justMade](const Backup& backup) {
        return !justMade.isEmpty() && QFileInfo(backup.path) == QFileInfo(justMade);
    });
    if (made != backups.end())
        std::rotate(backups.begin(), made, made + 1);
    for (qsizetype i = qMax(kept, 1); i < backups.size(); ++i)
        QFile::remove(backups[i].path);
}

namespace {

// Counts a backup made at that time: as the newest, or as one dated in the future.
void take(BackupAge& age, const QDateTime& made, const QDateTime& now)
{
    std::optional<QDateTime>& slot = isFuture(made, now) ? age.future : age.newest;
    if (!slot || made > *slot)
        slot = made;
}

} // namespace

BackupAge age(const QString& backupFolder, const QString& dataFolder, const QDateTime& now)
{
    const Record record = readRecord(dataFolder);
    BackupAge found;
    for (const Backup& backup : listed(backupFolder, dataFolder.isEmpty() ? nullptr : &record, now))
        take(found, backup.made, now);
    if (record.manualMade.isValid() && !record.manualFile.isEmpty() && QFileInfo(record.manualFile).isFile())
        take(found, record.manualMade, now);
    return found;
}

QString ageText(const BackupAge& age, const QDateTime& now)
{
    QString text;
    if (!age.newest) {
        text = QStringLiteral("尚无备份");
    } else {
        const qint64 days = age.newest->date().daysTo(now.date());
        const QString time = age.newest->time().toString(QStringLiteral("HH:mm"));
        if (days <= 0)
            text = QStringLiteral("最近备份：今天 ") + time;
        else if (days == 1)
            text = QStringLiteral("最近备份：昨天 ") + time;
        else
            text = QStringLiteral("最近备份：%1天前").arg(days);
    }
    if (age.future)
        text += QStringLiteral("；有备份的日期在将来（%1），请检查电脑时钟")
                    .arg(age.future->toString(QStringLiteral("yyyy-MM-dd")));
    return text;
}

bool isOverdue(const BackupAge& age, const QDateTime& now)
{
    return !age.newest || age.newest->secsTo(now) > 7 * 24 * 3600;
}

bool isDue(const BackupAge& age, const QDateTime& now)
{
    return !age.newest || age.newest->secsTo(now) > 24 * 3600;
}

Writer::Writer(const Connection& connection, QString folder, int kept, QString dataFolder, QString office)
    : m_backup(std::make_unique<BackupWork>(connection, QString(), BackupWork::BackupMode, 1)),
      m_folder(AppPaths::withTrailingSeparator(folder)), m_kept(kept), m_dataFolder(std::move(dataFolder)),
      m_office(std::move(office))
{
}

Writer::~Writer() = default;

Outcome Writer::run(WorkControl& control)
{
    Outcome outcome;
    const QString shown = QDir::toNativeSeparators(m_folder);
    if (!QDir().mkpath(m_folder) || !QFileInfo(m_folder).isDir()) {
        outcome.failure = QStringLiteral("不能建立备份文件夹 %1").arg(shown);
        return outcome;
    }
    // Another program may be backing up into the folder: see FolderLock.
    FolderLock lock(m_folder, QStringLiteral(".ss-autobackup.lock"));
    switch (lock.acquire(lockWaitMs, control)) {
    case FolderLock::Result::Held: break;
    case FolderLock::Result::Unwritable:
        outcome.failure = QStringLiteral("不能在备份文件夹 %1 中写入").arg(shown);
        return outcome;
    case FolderLock::Result::Stopped: outcome.skipped = true; return outcome;
    case FolderLock::Result::Busy:
        outcome.failure = QStringLiteral("另一个程序正在向备份文件夹 %1 做备份，等待 %2 秒后仍未结束")
                              .arg(shown)
                              .arg(lockWaitMs / 1000);
        return outcome;
    }
    // Backups dated in the future rank as made when first found, which is before this one.
    if (!m_dataFolder.isEmpty())
        noteFutureBackups(m_folder, m_dataFolder);
    // Named by the database and the time it is made; a second backup within the same second
    // takes the next one.
    const QString own = m_dataFolder.isEmpty() ? QString() : identity(m_dataFolder, true);
    if (!own.isEmpty())
        describeOwner(m_folder, own, m_office, m_dataFolder);
    QDateTime made = QDateTime::currentDateTime();
    while (QFileInfo::exists(m_folder + fileName(made, own)))
        made = made.addSecs(1);
    m_backup->fileName = m_folder + fileName(made, own);
    if (!m_backup->run(control)) {
        outcome.skipped = control.stopRequested();
        outcome.failure = m_backup->failure();
        return outcome;
    }
    outcome.written = true;
    outcome.file = m_backup->backupFile();
    // Only once the new one has passed its check do the oldest go; never the new one itself.
    removeOlder(m_folder, m_kept, outcome.file, m_dataFolder);
    return outcome;
}

} // namespace AutoBackup
