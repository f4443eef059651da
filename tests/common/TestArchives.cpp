/*
 * Writes a test archive with libarchive, one regular file of mode 0644 per member. "7z" selects
 * 7-Zip, "tar.gz" selects restricted pax with a gzip filter, and any other string gives zip.
 */
#include "TestArchives.h"

#include <QFile>
#include <archive.h>
#include <archive_entry.h>

bool writeArchive(const QString& path, const QList<QPair<QString, QByteArray>>& members, const QString& format)
{
    archive* out = archive_write_new();
    if (format == QLatin1String("7z")) {
        archive_write_set_format_7zip(out);
    } else if (format == QLatin1String("tar.gz")) {
        archive_write_set_format_pax_restricted(out);
        archive_write_add_filter_gzip(out);
    } else {
        archive_write_set_format_zip(out);
    }
    // written holds the first failure. Later members are skipped after one, but the archive is
    // still closed and freed, and a failed close also makes the result false.
    bool written = archive_write_open_filename(out, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const auto& [name, bytes] : members) {
        if (!written)
            break;
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.toUtf8().constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, bytes.size());
        written = archive_write_header(out, entry) == ARCHIVE_OK &&
                  archive_write_data(out, bytes.constData(), size_t(bytes.size())) == la_ssize_t(bytes.size());
        archive_entry_free(entry);
    }
    written = archive_write_close(out) == ARCHIVE_OK && written;
    archive_write_free(out);
    return written;
}
