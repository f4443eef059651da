// libFuzzer target for the workbook reader. An input that begins as a zip archive is read as
// the workbook itself; any other is a list of parts, each starting with a line "--- <name>",
// zipped into a workbook first, so that the mutations reach the XML rather than the archive.
// Every record must have a value in its last field, at most 16384 fields and a line above 0;
// the share read stays within 0 and 1; a refusal is a DatabaseError naming the file.

#include "data/engine/DatabaseError.h"
#include "importer/XlsxFile.h"
#include "importer/XlsxValues.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// The parts of a text input: each "--- name" line starts one.
QList<QPair<QByteArray, QByteArray>> partsOf(const QByteArray& input)
{
    QList<QPair<QByteArray, QByteArray>> parts;
    const QByteArray marker = "--- ";
    qsizetype at = input.startsWith(marker) ? 0 : input.indexOf("\n" + marker);
    while (at >= 0) {
        const qsizetype nameStart = at + (input.at(at) == '\n' ? 1 : 0) + marker.size();
        const qsizetype nameEnd = input.indexOf('\n', nameStart);
        if (nameEnd < 0)
            break;
        const qsizetype next = input.indexOf("\n" + marker, nameEnd);
        parts.append(
            {input.mid(nameStart, nameEnd - nameStart), input.mid(nameEnd + 1, next < 0 ? -1 : next - nameEnd - 1)});
        at = next;
    }
    return parts;
}

bool writeZip(const QString& path, const QList<QPair<QByteArray, QByteArray>>& parts)
{
    archive* out = archive_write_new();
    archive_write_set_format_zip(out);
    bool written = archive_write_open_filename(out, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const auto& [name, bytes] : parts) {
        if (!written || name.isEmpty())
            continue;
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.constData());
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list.xlsx"));
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (input.startsWith("PK")) {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(input) == input.size(),
                "the workbook could not be written");
    } else if (!writeZip(path, partsOf(input))) {
        return 0;
    }

    try {
        XlsxFile list(path);
        QStringList fields;
        qint64 line = 0;
        while (list.next(fields, line)) {
            require(!fields.isEmpty() && !fields.last().isEmpty(), "a record ends in an empty field");
            require(fields.size() <= XlsxValues::kMaxColumns, "a record has more fields than a sheet has columns");
            require(line > 0, "a record's line is not above 0");
            const double share = list.fractionRead();
            require(share >= 0 && share <= 1, "the share read is outside 0 and 1");
        }
        require(list.fractionRead() == 1.0, "the share read is not 1 at the end");
    } catch (const DatabaseError& error) {
        require(error.message().contains(path), "a refusal does not name the file");
    }
    return 0;
}
