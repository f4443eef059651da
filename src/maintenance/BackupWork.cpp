#include "maintenance/BackupWork.h"

#include "data/connection/Connection.h"
#include "data/database/DatabaseFileBackup.h"
#include "data/database/DatabaseFileCheck.h"
#include "support/ArchiveMember.h"
#include "support/DatabaseInstall.h"
#include "support/FileCopy.h"
#include "support/LongWork.h"
#include "support/ServerAddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using DatabaseFileCheck::headerProblem;
using DatabaseFileCheck::Reading;
using FileCopy::copyBytes;
using FileCopy::folderOf;
using FileCopy::removeBackupPartial;
using FileCopy::reserveBackupPartial;
using FileCopy::sweepLeftovers;
using FileCopy::syncFile;
using FileCopy::syncFileInPieces;
using FileCopy::syncFolder;

std::function<bool(const QString& step)> BackupWork::failStep;
int BackupWork::busyDeadlineMs = 10000;

namespace {

#ifdef Q_OS_UNIX
// What tells whether a file was changed: where it lies, its size and its change times.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};
    bool operator==(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

// The open file lies on the same disk as the database's folder (not on a stick or a share).
bool onDatabaseDisk(int fd, const QString& folder)
{
    struct stat file {};
    struct stat databaseFolder {};
    return ::fstat(fd, &file) == 0 && ::stat(QFile::encodeName(folder).constData(), &databaseFolder) == 0 &&
           file.st_dev == databaseFolder.st_dev;
}

FileStamp stampOf(int fd)
{
    struct stat s {};
    FileStamp stamp;
    if (::fstat(fd, &s) == 0)
        stamp = {s.st_dev, s.st_ino, s.st_size, s.st_mtim, s.st_ctim};
    return stamp;
}

// The open file is unchanged since `before` and is still the one its path names (not replaced
// by another under the same name).
bool unchangedSince(const FileStamp& before, int fd, const QString& path)
{
    struct stat now {};
    const FileStamp after = stampOf(fd);
    return after == before && ::stat(QFile::encodeName(path).constData(), &now) == 0 && now.st_ino == after.inode &&
           now.st_dev == after.device;
}
#endif

const QString kChangedWhileCopied = QStringLiteral("所选的文件在恢复时被改动了，请再试一次");

} // namespace

QString backupFileName(const QString& chosen)
{
    const QFileInfo info(chosen);
    if (info.suffix().isEmpty())
        return chosen + QStringLiteral(".jbk");
    return chosen.left(chosen.size() - info.suffix().size()) + QStringLiteral("jbk");
}

BackupWork::BackupWork(const Connection& connection, const QString& fileName, int mode, int useArchiver)
    : fileName(fileName), mode(mode), connection(&connection), useArchiver(useArchiver),
      m_database(Connection::dataSourceOf(connection.connectionString()))
{
}

BackupWork::~BackupWork()
{
    if (!m_staged.isEmpty())
        QFile::remove(m_staged);
}

bool BackupWork::fail(const QString& reason)
{
    m_failure = reason;
    return false;
}

bool BackupWork::run(WorkControl& control)
{
    m_failure.clear();
    // The work here is on a database file; a server's database is backed up on the server.
    if (ServerAddress::isServerAddress(m_database))
        return fail(QStringLiteral("服务器上的数据库不能在这里备份或恢复，请由系统管理员在服务器上备份（pg_dump）"));
    switch (mode) {
    case BackupMode: return writeBackup(control);
    case RestoreMode: return stageRestore(control);
    default: return fail(QStringLiteral("未知的操作"));
    }
}

bool BackupWork::writeBackup(WorkControl& control)
{
    m_backup = backupFileName(fileName);
    m_copiedFile = false;
    if (QFileInfo::exists(m_backup))
        return fail(QStringLiteral("文件 %1 已经存在").arg(QDir::toNativeSeparators(m_backup)));
    const QFileInfo target(m_backup);
    if (!target.absoluteDir().exists())
        return fail(QStringLiteral("文件夹 %1 不存在").arg(QDir::toNativeSeparators(target.absolutePath())));
    QString reason;
    const QString partial = reserveBackupPartial(m_backup, reason);
    if (partial.isEmpty())
        return fail(reason);
    const auto failRemoving = [this, &partial](const QString& why) {
        removeBackupPartial(partial);
        return fail(why);
    };

    DatabaseFileBackup source(m_database, busyDeadlineMs);
    reason = source.writeTo(partial, control);
    m_copiedFile = source.copiedFile();
    if (!reason.isEmpty())
        return failRemoving(reason);
    if (!syncFileInPieces(partial, [&control](int percent) { control.report(90 + percent * 9 / 100); }))
        return failRemoving(QStringLiteral("备份文件不能写入磁盘"));
    // The rename never replaces a file that appeared meanwhile.
    if (QFileInfo::exists(m_backup) || !QFile::rename(partial, m_backup))
        return failRemoving(QStringLiteral("不能把备份文件命名为 %1").arg(QDir::toNativeSeparators(m_backup)));
    syncFolder(target.absolutePath());
    control.report(100);
    return true;
}

bool BackupWork::stageRestore(WorkControl& control)
{
    const QString folder = folderOf(m_database);
    const QFileInfo chosen(fileName);
    if (!chosen.isFile())
        return fail(QStringLiteral("文件 %1 不存在").arg(QDir::toNativeSeparators(fileName)));
    // The database in use copied byte for byte lacks what its write-ahead log still holds.
    if (chosen.canonicalFilePath() == QFileInfo(m_database).canonicalFilePath())
        return fail(QStringLiteral("所选文件就是正在使用的数据库，不能用它恢复"));
    const QString stagedPattern = QFileInfo(m_database).completeBaseName() + QStringLiteral("-restore-XXXXXX.part");
    sweepLeftovers(folder, QString(stagedPattern).replace(QStringLiteral("XXXXXX"), QStringLiteral("??????")));

    if (useArchiver == 1) {
        // Extracted into a folder of its own beside the database: never into the working
        // folder, and the member moves into place by a rename.
        m_extractFolder = std::make_unique<QTemporaryDir>(folder + u'/' + stagedPattern);
        if (!m_extractFolder->isValid())
            return fail(QStringLiteral("不能在文件夹 %1 中写入").arg(QDir::toNativeSeparators(folder)));
        if (!extractMember(control))
            return false;
        if (!syncFileInPieces(m_staged, [&control](int percent) { control.report(50 + percent / 10); }))
            return fail(QStringLiteral("不能把文件写入磁盘"));
        // The copy is what gets checked, so nothing can change between the check and the move.
        const QString problem =
            databaseFileProblem(m_staged, [&control](int percent) { control.report(60 + percent * 39 / 100); });
        if (!problem.isEmpty())
            return fail(problem);
        if (!syncFile(m_staged))
            return fail(QStringLiteral("不能把文件写入磁盘"));
        control.report(100);
        return true;
    }

    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("不能读取 %1：%2").arg(QDir::toNativeSeparators(fileName), in.errorString()));
    const QByteArray head = in.read(100);
    const QString header = headerProblem(head);
    if (!header.isEmpty())
        return fail(header);
    if (head[18] != 1 || head[19] != 1)
        return restoreWithLog(in, folder + u'/' + stagedPattern, control);
    {
        QTemporaryFile staged(folder + u'/' + stagedPattern);
        staged.setAutoRemove(false);
        if (!staged.open())
            return fail(QStringLiteral("不能在文件夹 %1 中写入：%2")
                            .arg(QDir::toNativeSeparators(folder), staged.errorString()));
        m_staged = staged.fileName();
    }
    QFile out(m_staged);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("不能写入：%1").arg(out.errorString()));
    const qint64 length = in.size();
    in.seek(0);

    // A file in rollback-journal mode (every backup this program makes) is checked where it is,
    // under a read transaction, while it is copied: the transaction's shared lock keeps any
    // database writer out of it, and its size and change times, the same before and after,
    // show that nothing else wrote to it either, so the copy holds the bytes that were checked.
    {
        DatabaseFileSnapshotCheck check;
        if (const QString reason = check.begin(fileName); !reason.isEmpty())
            return fail(reason);
#ifdef Q_OS_UNIX
        const FileStamp before = stampOf(in.handle());
        const Reading reading = onDatabaseDisk(in.handle(), folder) ? Reading::Mapped : Reading::Plain;
#else
        const Reading reading = Reading::Plain;
#endif
        check.start(length, reading);
        const QString copyError = copyBytes(in, out, length, [&](qint64 copied) {
            control.report(int(45 * copied / qMax<qint64>(1, length)) + check.percent() * 45 / 100);
        });
        if (!copyError.isEmpty())
            return fail(QStringLiteral("不能复制所选的文件：%1").arg(copyError));
        const QString problem = check.finish([&] { control.report(45 + check.percent() * 45 / 100); });
        if (!problem.isEmpty())
            return fail(problem);
#ifdef Q_OS_UNIX
        if (!unchangedSince(before, in.handle(), fileName) || before.size != length)
            return fail(kChangedWhileCopied);
#endif
    }
    out.close();
    if (!syncFileInPieces(m_staged, [&control](int percent) { control.report(90 + percent * 9 / 100); }))
        return fail(QStringLiteral("不能把文件写入磁盘"));
    control.report(100);
    return true;
}

// A file in write-ahead-log mode may have committed transactions in the log beside it that
// the file itself lacks. The file and its log are copied as a pair into a folder of their own
// beside the database, where opening the copy reads the log into it and the check leaves it
// standing alone. The source is never opened through SQLite: that would leave a shared-memory
// file (and an empty log, when there is none) beside it, and fails on a disk that cannot be
// written. The sizes and change times of both, the same before and after, show that the pair
// was copied as one.
bool BackupWork::restoreWithLog(QFile& in, const QString& folderTemplate, WorkControl& control)
{
    m_extractFolder = std::make_unique<QTemporaryDir>(folderTemplate);
    if (!m_extractFolder->isValid())
        return fail(QStringLiteral("不能在文件夹 %1 中写入").arg(QDir::toNativeSeparators(folderOf(m_database))));
    const QString logName = fileName + QStringLiteral("-wal");
    QFile log(logName);
    const bool hasLog = log.exists();
    if (hasLog && !log.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("不能读取 %1：%2").arg(QDir::toNativeSeparators(logName), log.errorString()));
#ifdef Q_OS_UNIX
    const FileStamp fileBefore = stampOf(in.handle());
    const FileStamp logBefore = hasLog ? stampOf(log.handle()) : FileStamp{};
#endif
    const qint64 length = in.size();
    const qint64 logLength = hasLog ? log.size() : 0;
    const qint64 total = qMax<qint64>(1, length + logLength);

    m_staged = m_extractFolder->filePath(QStringLiteral("member.mdb"));
    const auto copyInto = [&](QFile& from, qint64 bytes, const QString& to, qint64 copiedBefore) {
        QFile out(to);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return QStringLiteral("不能写入：%1").arg(out.errorString());
        from.seek(0);
        const QString error = copyBytes(
            from, out, bytes, [&](qint64 copied) { control.report(int(50 * (copiedBefore + copied) / total)); });
        return error.isEmpty() ? error : QStringLiteral("不能复制所选的文件：%1").arg(error);
    };
    QString error = copyInto(in, length, m_staged, 0);
    if (error.isEmpty() && hasLog)
        error = copyInto(log, logLength, m_staged + QStringLiteral("-wal"), length);
    if (!error.isEmpty())
        return fail(error);
#ifdef Q_OS_UNIX
    if (!unchangedSince(fileBefore, in.handle(), fileName) || fileBefore.size != length ||
        (hasLog && (!unchangedSince(logBefore, log.handle(), logName) || logBefore.size != logLength)))
        return fail(kChangedWhileCopied);
#endif
    // A log that appeared meanwhile holds transactions the copy lacks.
    if (!hasLog && QFileInfo(logName).size() > 0)
        return fail(kChangedWhileCopied);

    const QString problem =
        databaseFileProblem(m_staged, [&control](int percent) { control.report(50 + percent * 40 / 100); });
    if (!problem.isEmpty())
        return fail(problem);
    if (!syncFileInPieces(m_staged, [&control](int percent) { control.report(90 + percent * 9 / 100); }))
        return fail(QStringLiteral("不能把文件写入磁盘"));
    control.report(100);
    return true;
}

bool BackupWork::extractMember(WorkControl& control)
{
    ArchiveMember member;
    QString reason;
    if (!member.open(fileName, reason))
        return fail(reason);
    const QString target = m_extractFolder->filePath(QStringLiteral("member.mdb"));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("不能写入 %1：%2").arg(QDir::toNativeSeparators(target), out.errorString()));
    m_staged = target;
    const auto progress = [&control](qint64 written, qint64 size) {
        control.report(int(50 * qMin(written, size) / size));
    };
    if (!member.writeTo(out, progress, reason))
        return fail(reason);
    if (!out.flush())
        return fail(QStringLiteral("不能写入：%1").arg(out.errorString()));
    return true;
}

bool BackupWork::install()
{
    if (mode != RestoreMode || m_staged.isEmpty())
        return fail(QStringLiteral("没有可恢复的文件"));
    if (connection && connection->connected())
        return fail(QStringLiteral("数据库仍然连接着"));
    const DatabaseInstall::Outcome outcome = DatabaseInstall::install(m_staged, m_database, failStep);
    if (!outcome.done)
        return fail(outcome.failure);
    m_safetyCopy = outcome.safetyCopy;
    m_staged.clear();
    return true;
}
