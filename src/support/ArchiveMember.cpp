// Reading the database out of an archive chosen for a restore.
#include "support/ArchiveMember.h"

#include "support/ArchiveReader.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QStorageInfo>
#include <archive.h>
#include <archive_entry.h>

namespace {

// The member of an archive that holds the database: the one named after the archive (its file
// name with ".mdb" for its extension, in any folder of the archive and any letter case), else
// the one regular file, or the one whose name ends in ".mdb" when there are several. Empty
// with a reason when there is none.
bool chooseMember(const QString& archivePath, int& index, QString& reason)
{
    // The scan uses its own reader because libarchive reads forward only. open() then opens the
    // archive again to reach the chosen member.
    ArchiveReader reader;
    if (!reader.open(archivePath)) {
        reason = reader.error();
        return false;
    }
    archive_entry* entry = nullptr;
    QList<QPair<int, QString>> files;
    int at = 0;
    int rc = ARCHIVE_OK;
    // Every header advances `at`, including directories and links. The index is therefore the
    // member's position among all headers, which is what open() counts when it reads the headers
    // again.
    while ((rc = archive_read_next_header(reader.handle, &entry)) == ARCHIVE_OK) {
        if (archive_entry_filetype(entry) == AE_IFREG) {
            const char* name = archive_entry_pathname_utf8(entry);
            // Without a UTF-8 form of the name, the raw pathname is read in the local encoding.
            files.append({at, name ? QString::fromUtf8(name) : QString::fromLocal8Bit(archive_entry_pathname(entry))});
        }
        ++at;
        archive_read_data_skip(reader.handle);
    }
    // Any stop other than the archive's end counts as a read error, even after some members were
    // listed.
    if (rc != ARCHIVE_EOF) {
        reason = reader.error();
        return false;
    }
    const QFileInfo archive(archivePath);
    const QString ownName = archive.completeBaseName() + QStringLiteral(".mdb");
    QList<int> named;
    for (const auto& [position, name] : files) {
        // Only the part after the last slash or backslash is compared. In "a.Jbk", both "a.mdb"
        // and "backup\A.MDB" match "a.mdb".
        if (QString(name).replace(u'\\', u'/').section(u'/', -1).compare(ownName, Qt::CaseInsensitive) == 0)
            named << position;
    }
    // Two members with the archive's name in different folders leave this rule undecided, and the
    // later rules choose.
    if (named.size() == 1) {
        index = named.first();
        return true;
    }
    if (files.size() == 1) {
        index = files.first().first;
        return true;
    }
    QList<int> databases;
    for (const auto& [position, name] : files) {
        if (name.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive))
            databases << position;
    }
    if (databases.size() == 1) {
        index = databases.first();
        return true;
    }
    reason = files.isEmpty() ? QStringLiteral("压缩文件里没有文件")
                             : QStringLiteral("压缩文件里有 %1 个文件，分不出哪个是数据库").arg(files.size());
    return false;
}

} // namespace

ArchiveMember::ArchiveMember() = default;

ArchiveMember::~ArchiveMember() = default;

bool ArchiveMember::open(const QString& archivePath, QString& reason)
{
    int member = -1;
    // The reason chooseMember gave gets the common prefix, as every failure of open does.
    if (!chooseMember(archivePath, member, reason)) {
        reason = QStringLiteral("不能解开压缩文件：%1").arg(reason);
        return false;
    }
    m_reader = std::make_unique<ArchiveReader>();
    if (!m_reader->open(archivePath)) {
        reason = QStringLiteral("不能解开压缩文件：%1").arg(m_reader->error());
        return false;
    }
    // Reads member + 1 headers. With member 2 it reads headers 0, 1 and 2, leaving m_entry on the
    // chosen member and the reader at its data, which writeTo reads next.
    for (int at = 0; at <= member; ++at) {
        if (archive_read_next_header(m_reader->handle, &m_entry) != ARCHIVE_OK) {
            reason = QStringLiteral("不能解开压缩文件：%1").arg(m_reader->error());
            return false;
        }
    }
    return true;
}

// The default asks QStorageInfo about the folder's volume; being a static std::function, it can be
// replaced.
std::function<qint64(const QString& folder)> ArchiveMember::freeBytes = [](const QString& folder) {
    return QStorageInfo(folder).bytesAvailable();
};

bool ArchiveMember::writeTo(QFile& out, const std::function<void(qint64 written, qint64 size)>& progress,
                            QString& reason)
{
    // An unknown size counts as 0. That passes the check before writing and turns progress off,
    // leaving only the check on each block.
    const qint64 size = archive_entry_size_is_set(m_entry) ? archive_entry_size(m_entry) : 0;
    // What the disk can take, keeping a reserve for the checks and the system.
    constexpr qint64 kReserve = 64LL * 1024 * 1024;
    // Room is negative when less than the reserve is free, and then any member with bytes is
    // refused.
    const qint64 room = freeBytes(QFileInfo(out.fileName()).absolutePath()) - kReserve;
    const auto tooLarge = [&reason, room](qint64 bytes) {
        // The member's size is rounded up to whole MB (1 byte shows as 1 MB), and the room is
        // rounded down and never shown below 0.
        reason = QStringLiteral("压缩文件里的数据库有 %1 MB，磁盘上只剩 %2 MB 可用，没有解开")
                     .arg((bytes + 1048575) / 1048576)
                     .arg(qMax<qint64>(room, 0) / 1048576);
        return false;
    };
    if (size > room)
        return tooLarge(size);
    qint64 written = 0;
    const void* block = nullptr;
    size_t length = 0;
    la_int64_t offset = 0;
    int rc = ARCHIVE_OK;
    while ((rc = archive_read_data_block(m_reader->handle, &block, &length, &offset)) == ARCHIVE_OK) {
        // The end of each block is checked against the room. This catches a member whose size the
        // header does not tell before the disk fills.
        if (offset + qint64(length) > room)
            return tooLarge(offset + qint64(length));
        // A block that starts past the bytes written so far, as in a sparse member, is written
        // after seeking to its offset.
        if (offset != written && !out.seek(offset)) {
            reason = out.errorString();
            return false;
        }
        if (out.write(static_cast<const char*>(block), qint64(length)) != qint64(length)) {
            reason = QStringLiteral("不能写入解开的文件：%1").arg(out.errorString());
            return false;
        }
        written = offset + qint64(length);
        // Progress is reported only when the header told the size, so it never gets a size of 0.
        if (size > 0)
            progress(written, size);
    }
    // The loop also ends on a warning or failure, and anything but the archive's end is reported
    // as a failure.
    if (rc != ARCHIVE_EOF) {
        reason = QStringLiteral("不能解开压缩文件：%1").arg(m_reader->error());
        return false;
    }
    return true;
}
