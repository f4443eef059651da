#include "maintenance/AutoBackup.h"

#include "data/database/DatabaseFileCheck.h"
#include "maintenance/BackupWork.h"
#include "support/FolderLock.h"
#include "support/IniFile.h"
#include "support/LongWork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>
#include <algorithm>

namespace AutoBackup {

int Writer::lockWaitMs = 60000;

namespace {

const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");
const QString kRecordTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kFailureSection = QStringLiteral("failure");
const QString kManualSection = QStringLiteral("manual");
const QString kClockSection = QStringLiteral("clock");
const QString kSkippedSection = QStringLiteral("skipped");
const QString kFutureSeenKey = QStringLiteral("futureseen");

QString withSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

const QRegularExpression& automaticName()
{
    static const QRegularExpression named(QStringLiteral("^ss-(?:([0-9a-f]{12})-)?(\\d{8}-\\d{6})\\.jbk$"));
    return named;
}

const QString kDatabaseSection = QStringLiteral("database");
const QString kOwnerSection = QStringLiteral("owner");

QString ownerFile(const QString& backupFolder, const QString& identity)
{
    return withSlash(backupFolder) + QStringLiteral(".ss-%1.owner").arg(identity);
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

QString recordFile(const QString& dataFolder)
{
    return withSlash(dataFolder) + kRecordFile;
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

QString identity(const QString& dataFolder, bool create)
{
    static const QRegularExpression wellFormed(QStringLiteral("^[0-9a-f]{12}$"));
    IniFile record(recordFile(dataFolder));
    const QString known = record.value(kDatabaseSection, QStringLiteral("identity"));
    if (wellFormed.match(known).hasMatch() || !create)
        return wellFormed.match(known).hasMatch() ? known : QString();
    const QString made = QUuid::createUuid().toString(QUuid::Id128).left(12);
    record.setValue(kDatabaseSection, QStringLiteral("identity"), made);
    // Without its record the identity would change at every backup: none is used then.
    return record.save() ? made : QString();
}

bool describeOwner(const QString& backupFolder, const QString& identity, const QString& office,
                   const QString& dataFolder)
{
    IniFile owner(ownerFile(backupFolder, identity));
    owner.setValue(kOwnerSection, QStringLiteral("office"), office);
    owner.setValue(kOwnerSection, QStringLiteral("computer"), QSysInfo::machineHostName());
    owner.setValue(kOwnerSection, QStringLiteral("folder"), QDir::toNativeSeparators(dataFolder));
    return owner.save();
}

QString otherOwner(const QString& backupFile, const QString& dataFolder)
{
    const QFileInfo file(backupFile);
    const QString theirs = identityIn(file.fileName());
    if (theirs.isEmpty() || theirs == identity(dataFolder))
        return {};
    const IniFile owner(ownerFile(file.absolutePath(), theirs));
    const QString office = owner.value(kOwnerSection, QStringLiteral("office"));
    const QString computer = owner.value(kOwnerSection, QStringLiteral("computer"));
    const QString folder = owner.value(kOwnerSection, QStringLiteral("folder"));
    if (office.isEmpty() && computer.isEmpty() && folder.isEmpty())
        return QStringLiteral("另一个数据库（标识 %1）").arg(theirs);
    QString whose = office.isEmpty() ? QStringLiteral("另一个数据库") : QStringLiteral("“%1”").arg(office);
    QStringList where;
    if (!computer.isEmpty())
        where << QStringLiteral("电脑 %1").arg(computer);
    if (!folder.isEmpty())
        where << QStringLiteral("数据文件夹 %1").arg(folder);
    if (!where.isEmpty())
        whose += QStringLiteral("（%1）").arg(where.join(QStringLiteral("，")));
    return whose;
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

QList<Backup> list(const QString& folder, const QString& dataFolder, const QDateTime& now)
{
    QDateTime futureRank = now;
    const QString own = dataFolder.isEmpty() ? QString() : identity(dataFolder);
    if (!dataFolder.isEmpty()) {
        const QDateTime seen = QDateTime::fromString(
            IniFile(recordFile(dataFolder)).value(kClockSection, kFutureSeenKey), kRecordTimeFormat);
        // A time recorded in the future is itself a mistake of the clock.
        if (seen.isValid() && seen <= now)
            futureRank = seen;
    }
    QList<Backup> backups;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("ss-*.jbk")}, QDir::Files | QDir::Hidden)) {
        const std::optional<QDateTime> made = madeAt(info.fileName());
        const QString theirs = identityIn(info.fileName());
        if (!dataFolder.isEmpty() && !theirs.isEmpty() && theirs != own)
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

void noteFutureBackups(const QString& backupFolder, const QString& dataFolder, const QDateTime& now)
{
    const QList<Backup> backups = list(backupFolder, dataFolder, now);
    const bool anyFuture = std::any_of(backups.begin(), backups.end(), [](const Backup& b) { return b.future; });
    IniFile record(recordFile(dataFolder));
    const QDateTime seen = QDateTime::fromString(record.value(kClockSection, kFutureSeenKey), kRecordTimeFormat);
    if (anyFuture == (seen.isValid() && seen <= now))
        return;
    record.setValue(kClockSection, kFutureSeenKey, anyFuture ? now.toString(kRecordTimeFormat) : QString());
    record.save();
}

void removeOlder(const QString& folder, int kept, const QString& justMade, const QString& dataFolder)
{
    QList<Backup> backups = list(folder, dataFolder);
    // Backups of the older form carry no identity: in a folder another data folder may share,
    // they may be another's, so only a folder inside the data folder thins them out.
    const QString inside = withSlash(QFileInfo(dataFolder).absoluteFilePath());
    if (!dataFolder.isEmpty() && !withSlash(QFileInfo(folder).absoluteFilePath()).startsWith(inside))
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
    BackupAge found;
    for (const Backup& backup : list(backupFolder, dataFolder, now))
        take(found, backup.made, now);
    const IniFile record(recordFile(dataFolder));
    const QString manualFile = record.value(kManualSection, QStringLiteral("file"));
    const QDateTime manual =
        QDateTime::fromString(record.value(kManualSection, QStringLiteral("time")), kRecordTimeFormat);
    if (manual.isValid() && !manualFile.isEmpty() && QFileInfo(manualFile).isFile())
        take(found, manual, now);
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

std::optional<Failure> lastFailure(const QString& dataFolder)
{
    const IniFile record(recordFile(dataFolder));
    const QString reason = record.value(kFailureSection, QStringLiteral("reason"));
    const QDateTime when =
        QDateTime::fromString(record.value(kFailureSection, QStringLiteral("time")), kRecordTimeFormat);
    if (reason.isEmpty() && !when.isValid())
        return std::nullopt;
    return Failure{when, reason};
}

bool recordFailure(const QString& dataFolder, const Failure& failure, QString* error)
{
    IniFile record(recordFile(dataFolder));
    // One line each: a reason may carry line breaks.
    QString reason = failure.reason.simplified();
    if (reason.isEmpty())
        reason = QStringLiteral("原因不明");
    record.setValue(kFailureSection, QStringLiteral("time"), failure.when.toString(kRecordTimeFormat));
    record.setValue(kFailureSection, QStringLiteral("reason"), reason);
    return record.save(error);
}

bool clearFailure(const QString& dataFolder, QString* error)
{
    if (!lastFailure(dataFolder) && !lastSkipped(dataFolder))
        return true;
    IniFile record(recordFile(dataFolder));
    record.setValue(kFailureSection, QStringLiteral("time"), QString());
    record.setValue(kFailureSection, QStringLiteral("reason"), QString());
    record.setValue(kSkippedSection, QStringLiteral("time"), QString());
    return record.save(error);
}

bool recordManualBackup(const QString& dataFolder, const QString& file, const QDateTime& made)
{
    IniFile record(recordFile(dataFolder));
    record.setValue(kManualSection, QStringLiteral("file"), QFileInfo(file).absoluteFilePath());
    record.setValue(kManualSection, QStringLiteral("time"), made.toString(kRecordTimeFormat));
    return record.save();
}

std::optional<QDateTime> lastSkipped(const QString& dataFolder)
{
    const QDateTime when = QDateTime::fromString(
        IniFile(recordFile(dataFolder)).value(kSkippedSection, QStringLiteral("time")), kRecordTimeFormat);
    return when.isValid() ? std::optional<QDateTime>(when) : std::nullopt;
}

bool recordSkipped(const QString& dataFolder, const QDateTime& when, QString* error)
{
    IniFile record(recordFile(dataFolder));
    record.setValue(kSkippedSection, QStringLiteral("time"), when.toString(kRecordTimeFormat));
    return record.save(error);
}

bool clearSkipped(const QString& dataFolder, QString* error)
{
    if (!lastSkipped(dataFolder))
        return true;
    IniFile record(recordFile(dataFolder));
    record.setValue(kSkippedSection, QStringLiteral("time"), QString());
    return record.save(error);
}

Writer::Writer(const Connection& connection, QString folder, int kept, QString dataFolder, QString office)
    : m_backup(std::make_unique<BackupWork>(connection, QString(), BackupWork::BackupMode, 1)),
      m_folder(withSlash(std::move(folder))), m_kept(kept), m_dataFolder(std::move(dataFolder)),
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
