// Copying files and making them durable, and clearing what an interrupted backup or restore left.
#include "support/FileCopy.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Bytes copied between two progress reports.
constexpr qint64 kCopyPiece = 8 << 20;
// An unfinished file not written to for this long belongs to no running backup.
constexpr qint64 kAbandonedAfterSecs = 60;

} // namespace

namespace FileCopy {

bool syncFile(const QString& path)
{
#ifdef Q_OS_UNIX
    // The file is opened read-only because fsync needs only a descriptor. A file that cannot be
    // opened reports false without any sync.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    QFile file(path);
    // Off Unix this is true whenever the file opens for writing and Qt's own buffer flushes.
    return file.open(QIODevice::ReadWrite) && file.flush();
#endif
}

bool syncFileInPieces(const QString& path, const std::function<void(int)>& progress)
{
#if defined(Q_OS_LINUX)
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const qint64 size = QFileInfo(path).size();
    bool ok = true;
    // Each pass syncs one piece of up to kCopyPiece (8 MiB). For a 20 MiB file, that is 0–8, 8–16
    // and 16–20 MiB. An empty file skips the loop, so it gets no progress report, only the fsync.
    for (qint64 at = 0; ok && at < size; at += kCopyPiece) {
        ok = ::sync_file_range(fd, at, qMin(kCopyPiece, size - at),
                               SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0;
        // The percentage is computed only inside the loop, where size is above zero. The 20 MiB
        // example reports 40, 80 and 100.
        progress(int(100 * qMin(size, at + kCopyPiece) / size));
    }
    // The file's size and place on the disk as well.
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    return ok;
#else
    // Without sync_file_range the sync is a single step, so progress jumps to 100 before it
    // starts.
    progress(100);
    return syncFile(path);
#endif
}

void syncFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    // O_DIRECTORY makes the open fail on a path that is not a folder. Failures are silent here,
    // since nothing is returned.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    // Off Unix a folder cannot be synced this way, so nothing is done.
    Q_UNUSED(folder);
#endif
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

QString copyBytes(QFile& in, QFile& out, qint64 length, const std::function<void(qint64)>& progress,
                  const std::function<bool()>& stop)
{
    // A missing stop function means the copy is never stopped.
    const auto stopped = [&stop] { return stop && stop(); };
    qint64 done = 0;
#ifdef Q_OS_LINUX
    const int from = in.handle();
    const int to = out.handle();
    bool inKernel = true; // no round trip through this process where the file system allows
    QByteArray buffer;
    while (done < length) {
        if (stopped())
            return QStringLiteral("已停止");
        const qint64 want = qMin(kCopyPiece, length - done);
        ssize_t copied = -1;
        if (inKernel) {
            loff_t fromAt = done;
            loff_t toAt = done;
            // Explicit offsets place each piece at `done` in both files and leave the descriptors'
            // own positions alone.
            copied = ::copy_file_range(from, &fromAt, to, &toAt, size_t(want), 0);
            // The code falls back to pread/pwrite only when the very first piece fails with an
            // error meaning the kernel cannot copy between these files. `continue` retries that
            // same piece. A failure after some bytes were copied is reported instead.
            if (copied < 0 && done == 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                inKernel = false;
                continue;
            }
        } else {
            // The buffer is allocated once, and only when the fallback is used.
            if (buffer.isEmpty())
                buffer.resize(kCopyPiece);
            copied = ::pread(from, buffer.data(), size_t(want), done);
            // Short writes are repeated until the whole piece is written. A write of zero or an
            // error sets `copied` to -1, so errno is reported below.
            for (ssize_t written = 0; copied > 0 && written < copied;) {
                const ssize_t n = ::pwrite(to, buffer.constData() + written, size_t(copied - written), done + written);
                if (n <= 0)
                    copied = -1;
                else
                    written += n;
            }
        }
        // errno still holds the failing call's error. A full disk gets its own message, anything
        // else the system's text.
        if (copied < 0)
            return errno == ENOSPC ? QStringLiteral("磁盘已满") : QString::fromLocal8Bit(std::strerror(errno));
        // The input ended before `length` bytes were read.
        if (copied == 0)
            return QStringLiteral("文件比预期的短");
        ::sync_file_range(to, done, copied, SYNC_FILE_RANGE_WRITE);
        // For a 20 MiB length, progress hears 8388608, 16777216 and 20971520.
        done += copied;
        progress(done);
    }
#else
    // This path reads and writes through QFile's current positions, so the copy starts wherever
    // `in` and `out` stand.
    QByteArray buffer(kCopyPiece, Qt::Uninitialized);
    while (done < length) {
        if (stopped())
            return QStringLiteral("已停止");
        const qint64 read = in.read(buffer.data(), qMin(kCopyPiece, length - done));
        if (read < 0)
            return in.errorString();
        if (read == 0)
            return QStringLiteral("文件比预期的短");
        if (out.write(buffer.constData(), read) != read)
            return out.errorString();
        done += read;
        progress(done);
    }
#endif
    // An empty text means success. A length of 0 returns it at once, with no progress report.
    return {};
}

void sweepLeftovers(const QString& folder, const QString& pattern)
{
    // Entries changed within the last 60 seconds are left alone, since a running backup may still
    // be writing them.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-kAbandonedAfterSecs);
    const QFileInfoList found =
        QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : found) {
        if (entry.lastModified().toUTC() > before)
            continue;
        // Only files directly inside an extraction folder are removed.
        if (entry.isDir()) {
            QDir dir(entry.absoluteFilePath());
            for (const QString& member : dir.entryList(QDir::Files | QDir::Hidden))
                dir.remove(member);
            // rmdir removes only an empty folder, so a folder that still holds a subfolder stays.
            QDir(folder).rmdir(entry.fileName());
        } else {
            QFile::remove(entry.absoluteFilePath());
        }
    }
}

QString reserveBackupPartial(const QString& backup, QString& failure)
{
    const QString folder = folderOf(backup);
    // The pattern matches the six characters QTemporaryFile puts in place of XXXXXX for a backup
    // ending in .jbk.
    sweepLeftovers(folder, QStringLiteral("*.jbk-??????.part"));
    // QTemporaryFile makes the XXXXXX part unique and creates the file. Two backups to the same
    // name therefore get different partial files.
    QTemporaryFile reserve(backup + QStringLiteral("-XXXXXX.part"));
    // Auto-removal is turned off so the file outlives `reserve`. The caller then renames it or
    // removes it with removeBackupPartial.
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        failure =
            QStringLiteral("不能在文件夹 %1 中写入：%2").arg(QDir::toNativeSeparators(folder), reserve.errorString());
        return {};
    }
    return reserve.fileName();
}

void removeBackupPartial(const QString& partial)
{
    // Removing a file that is not there simply fails, so all four calls are made regardless.
    QFile::remove(partial);
    QFile::remove(partial + QStringLiteral("-journal"));
    QFile::remove(partial + QStringLiteral("-wal"));
    QFile::remove(partial + QStringLiteral("-shm"));
}

} // namespace FileCopy
