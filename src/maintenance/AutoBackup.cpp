#include "maintenance/AutoBackup.h"

#include "data/database/DatabaseFileCheck.h"
#include "maintenance/BackupWork.h"
#include "support/IniFile.h"
#include "support/LongWork.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <algorithm>

namespace AutoBackup {

int Writer::lockWaitMs = 60000;

namespace {

const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");
const QString kRecordTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kFailureSection = QStringLiteral("failure");
const QString kManualSection = QStringLiteral("manual");
// Held while a program writes into the backup folder and thins it out.
const QString kLockName = QStringLiteral(".ss-autobackup.lock");

const QRegularExpression& automaticName()
{
    static const QRegularExpression named(QStringLiteral("^ss-(\\d{8}-\\d{6})\\.jbk$"));
    return named;
}

QString withSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// The first bytes are those of a database of this program (not an empty or foreign file that
// happens to carry the name).
bool beginsAsDatabase(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && DatabaseFileCheck::headerProblem(file.read(100)).isEmpty();
}

QString recordFile(const QString& dataFolder)
{
    return withSlash(dataFolder) + kRecordFile;
}

} // namespace

QString fileName(const QDateTime& made)
{
    return QStringLiteral("ss-%1.jbk").arg(made.toString(kStampFormat));
}

std::optional<QDateTime> madeAt(const QString& fileName)
{
    const QRegularExpressionMatch match = automaticName().match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime made = QDateTime::fromString(match.captured(1), kStampFormat);
    if (!made.isValid())
        return std::nullopt;
    return made;
}

QList<Backup> list(const QString& folder)
{
    QList<Backup> backups;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("ss-*.jbk")}, QDir::Files | QDir::Hidden)) {
        const std::optional<QDateTime> made = madeAt(info.fileName());
        if (made && beginsAsDatabase(info.absoluteFilePath()))
            backups.append({info.absoluteFilePath(), *made, info.size()});
    }
    std::sort(backups.begin(), backups.end(), [](const Backup& a, const Backup& b) { return a.made > b.made; });
    return backups;
}

void removeOlder(const QString& folder, int kept)
{
    const QList<Backup> backups = list(folder);
    for (qsizetype i = qMax(kept, 1); i < backups.size(); ++i)
        QFile::remove(backups[i].path);
}

std::optional<QDateTime> newest(const QString& backupFolder, const QString& dataFolder)
{
    std::optional<QDateTime> found;
    const QList<Backup> automatic = list(backupFolder);
    if (!automatic.isEmpty())
        found = automatic.first().made;
    const IniFile record(recordFile(dataFolder));
    const QString manualFile = record.value(kManualSection, QStringLiteral("file"));
    const QDateTime manual =
        QDateTime::fromString(record.value(kManualSection, QStringLiteral("time")), kRecordTimeFormat);
    if (manual.isValid() && !manualFile.isEmpty() && QFileInfo(manualFile).isFile() && (!found || manual > *found))
        found = manual;
    return found;
}

QString ageText(const std::optional<QDateTime>& newest, const QDateTime& now)
{
    if (!newest)
        return QStringLiteral("尚无备份");
    const qint64 days = newest->date().daysTo(now.date());
    const QString time = newest->time().toString(QStringLiteral("HH:mm"));
    if (days <= 0)
        return QStringLiteral("最近备份：今天 ") + time;
    if (days == 1)
        return QStringLiteral("最近备份：昨天 ") + time;
    return QStringLiteral("最近备份：%1天前").arg(days);
}

bool isOverdue(const std::optional<QDateTime>& newest, const QDateTime& now)
{
    return !newest || newest->secsTo(now) > 7 * 24 * 3600;
}

bool isDue(const std::optional<QDateTime>& newest, const QDateTime& now)
{
    return !newest || newest->secsTo(now) > 24 * 3600;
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
    if (!lastFailure(dataFolder))
        return true;
    IniFile record(recordFile(dataFolder));
    record.setValue(kFailureSection, QStringLiteral("time"), QString());
    record.setValue(kFailureSection, QStringLiteral("reason"), QString());
    return record.save(error);
}

bool recordManualBackup(const QString& dataFolder, const QString& file, const QDateTime& made)
{
    IniFile record(recordFile(dataFolder));
    record.setValue(kManualSection, QStringLiteral("file"), QFileInfo(file).absoluteFilePath());
    record.setValue(kManualSection, QStringLiteral("time"), made.toString(kRecordTimeFormat));
    return record.save();
}

Writer::Writer(const Connection& connection, QString folder, int kept)
    : m_backup(std::make_unique<BackupWork>(connection, QString(), BackupWork::BackupMode, 1)),
      m_folder(withSlash(std::move(folder))), m_kept(kept)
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
    // Another program on the same records may be backing up into the folder: its backup is
    // waited for (this one may hold changes made since), but not for ever. A lock left by a
    // program that ended is taken over; one held by a running program never is.
    QLockFile lock(m_folder + kLockName);
    lock.setStaleLockTime(0);
    QElapsedTimer waiting;
    waiting.start();
    while (!lock.tryLock(100)) {
        if (lock.error() != QLockFile::LockFailedError) {
            outcome.failure = QStringLiteral("不能在备份文件夹 %1 中写入").arg(shown);
            return outcome;
        }
        if (waiting.hasExpired(lockWaitMs) || control.stopRequested()) {
            outcome.failure = QStringLiteral("另一个程序正在向备份文件夹 %1 做备份，等待 %2 秒后仍未结束")
                                  .arg(shown)
                                  .arg(lockWaitMs / 1000);
            return outcome;
        }
    }
    // Named by the time it is made; a second backup within the same second takes the next one.
    QDateTime made = QDateTime::currentDateTime();
    while (QFileInfo::exists(m_folder + fileName(made)))
        made = made.addSecs(1);
    m_backup->fileName = m_folder + fileName(made);
    if (!m_backup->run(control)) {
        outcome.failure = m_backup->failure();
        return outcome;
    }
    outcome.written = true;
    outcome.file = m_backup->backupFile();
    // Only once the new one has passed its check do the oldest go.
    removeOlder(m_folder, m_kept);
    return outcome;
}

} // namespace AutoBackup
