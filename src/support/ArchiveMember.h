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
    bool writeTo(QFile& out, const std::function<void(qint64 written, qint64 size)>& progress, QString& reason);

private:
    std::unique_ptr<ArchiveReader> m_reader;
    archive_entry* m_entry = nullptr;
};
