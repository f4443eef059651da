// Reading archives through libarchive: the reader with its errors in the user's words, and a
// member read as a device a block at a time.
#pragma once

#include <QIODevice>
#include <QString>

struct archive;
struct archive_entry;

// A reader of an archive, freed when it goes.
struct ArchiveReader {
    archive* handle;
    ArchiveReader();
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // An archive of any format and compression.
    bool open(const QString& path);
    // A zip archive only (a workbook, read through its central directory).
    bool openZip(const QString& path);
    // What went wrong, in the user's words, with libarchive's own in brackets.
    QString error() const;
};

// The member the reader has just reached (archive_read_next_header), read as a sequential
// device: each read takes the next block from libarchive, so the member is never held whole.
class ArchiveEntryDevice : public QIODevice {
public:
    ArchiveEntryDevice(ArchiveReader& reader, archive_entry* entry);

    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_finished && QIODevice::atEnd(); }
    // The member's bytes read so far, and its size when the archive tells it (else -1).
    qint64 delivered() const { return m_delivered; }
    qint64 entrySize() const { return m_size; }
    // True when libarchive failed before the member's end; the reason is the reader's error().
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    ArchiveReader& m_reader;
    qint64 m_size = -1;
    qint64 m_delivered = 0;
    bool m_finished = false;
    bool m_failed = false;
};
