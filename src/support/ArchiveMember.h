// Reading the database out of an archive: a backup chosen for a restore or an import.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QFile;
struct ArchiveReader;
struct archive_entry;

// The member of an archive that holds the database: the one named after the archive
// ("a.Jbk" holds "a.mdb"), else the one regular file, or the one whose name ends in ".mdb"
// when there are several.
class ArchiveMember {
public:
    ArchiveMember();
    ~ArchiveMember();
    ArchiveMember(const ArchiveMember&) = delete;
    ArchiveMember& operator=(const ArchiveMember&) = delete;

    // Finds the member in the archive and reads up to it; false with the message in `reason`
    // when it cannot.
    bool open(const QString& archivePath, QString& reason);
    // Writes the member's bytes into `out` (open for writing); `progress` hears the bytes
    // written and the member's size, when the archive tells the size. False with the message
    // in `reason` when it cannot.
    // A member larger than the room left on the disk of `out` (less a reserve) is refused before
    // a byte is written, and one whose size the archive does not tell once it outgrows it.
    bool writeTo(QFile& out, const std::function<void(qint64 written, qint64 size)>& progress, QString& reason);

    // The bytes free on the disk that holds the folder; tests make it small.
    static std::function<qint64(const QString& folder)> freeBytes;

private:
    std::unique_ptr<ArchiveReader> m_reader;
    archive_entry* m_entry = nullptr;
};
