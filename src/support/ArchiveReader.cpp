/*
 * Wraps a libarchive read handle: the constructor makes it and the destructor frees it. open and
 * openZip enable formats and open a file in 64 KiB blocks. error turns libarchive's errno and
 * message into a message for the user. ArchiveEntryDevice reads the current member's data through
 * the same handle, block by block, counting the bytes delivered and noting whether reading ended
 * by failure.
 */
#include "support/ArchiveReader.h"

#include <QFile>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>

ArchiveReader::ArchiveReader() : handle(archive_read_new()) {}

ArchiveReader::~ArchiveReader()
{
    archive_read_free(handle);
}

bool ArchiveReader::open(const QString& path)
{
    archive_read_support_filter_all(handle);
    archive_read_support_format_all(handle);
    // 1 << 16 is the block size, in bytes, in which libarchive reads the file.
    return archive_read_open_filename(handle, QFile::encodeName(path).constData(), 1 << 16) == ARCHIVE_OK;
}

bool ArchiveReader::openZip(const QString& path)
{
    archive_read_support_format_zip(handle);
    return archive_read_open_filename(handle, QFile::encodeName(path).constData(), 1 << 16) == ARCHIVE_OK;
}

QString ArchiveReader::error() const
{
    const char* text = archive_error_string(handle);
    if (!text)
        return QStringLiteral("无法读取压缩文件");
    QString what;
    switch (archive_errno(handle)) {
    case EILSEQ: // what libarchive reports for a file that is no archive it knows, or a damaged one
        what = QStringLiteral("不是能识别的压缩文件，或压缩文件已损坏");
        break;
    case ENOENT: what = QStringLiteral("文件不存在"); break;
    case EACCES:
    case EPERM: what = QStringLiteral("没有读取文件的权限"); break;
    case ENOSPC: what = QStringLiteral("磁盘已满"); break;
    case EIO: what = QStringLiteral("读写磁盘出错"); break;
    default: what = QStringLiteral("压缩文件读取出错"); break;
    }
    // The user's words come first, with libarchive's own text in full-width brackets.
    return QStringLiteral("%1（%2）").arg(what, QString::fromLocal8Bit(text));
}

ArchiveEntryDevice::ArchiveEntryDevice(ArchiveReader& reader, archive_entry* entry) : m_reader(reader)
{
    if (entry && archive_entry_size_is_set(entry))
        m_size = archive_entry_size(entry);
    QIODevice::open(QIODevice::ReadOnly);
}

qint64 ArchiveEntryDevice::readData(char* data, qint64 maxSize)
{
    // After the member's end or a failure, every read returns -1, so QIODevice sees no more data.
    if (m_finished)
        return -1;
    if (maxSize <= 0)
        return 0;
    const la_ssize_t got = archive_read_data(m_reader.handle, data, size_t(maxSize));
    if (got > 0) {
        m_delivered += got;
        return got;
    }
    // Zero (the member's end) and a negative result both finish the device; only a negative one
    // marks it failed.
    m_finished = true;
    if (got < 0) {
        m_failed = true;
        setErrorString(m_reader.error());
    }
    return -1;
}
