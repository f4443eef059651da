/*
 * Reads the first sheet of an .xlsx workbook as a list, one row per call, streaming the sheet
 * rather than holding it. The constructor takes the shared strings, date styles and sheet part
 * from XlsxWorkbook::read, then opens the zip again and stands on the sheet's entry. next() walks
 * to each row and keeps its number, readRow places each cell's text at its column, and readCell
 * turns a cell into text by its type and style. Unreadable rows or broken XML end the read with a
 * DatabaseError.
 */
#include "importer/XlsxFile.h"

#include "data/engine/DatabaseError.h"
#include "importer/XlsxValues.h"
#include "support/ArchiveReader.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <limits>

namespace {

// "C" for column 3.
QString columnName(int column)
{
    // Letters count from 1 with no zero digit: 28 gives (27 % 26) = 1, "B", then column 1 gives
    // "A", so "AB"; zero or less gives an empty name.
    QString name;
    for (; column > 0; column = (column - 1) / 26)
        name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

// A date written as text (t="d"), as a serial date would give it.
QString isoDateText(const QString& text)
{
    // A date-time at midnight loses its time, as a whole serial date would; a date alone is tried
    // next, and text that reads as neither is returned as written.
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    if (moment.isValid())
        return moment.time() == QTime(0, 0) ? moment.toString(QStringLiteral("yyyy-MM-dd"))
                                            : moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : text;
}

} // namespace

XlsxFile::XlsxFile(const QString& path)
    : m_path(path), m_book(XlsxWorkbook::read(path)), m_fileSize(QFileInfo(path).size()),
      m_archive(std::make_unique<ArchiveReader>())
{
    // Zip members come in any order, so the sheet is reached in a second pass.
    const QString file = QDir::toNativeSeparators(path);
    if (!m_archive->openZip(path))
        throw DatabaseError(QStringLiteral("无法打开 %1：%2").arg(file, m_archive->error()));
    archive_entry* entry = nullptr;
    int rc = ARCHIVE_OK;
    while ((rc = archive_read_next_header(m_archive->handle, &entry)) == ARCHIVE_OK) {
        const char* utf8 = archive_entry_pathname_utf8(entry);
        if (partName(utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry))) ==
            m_book.sheetPart)
            break;
    }
    // The loop leaves rc at ARCHIVE_OK only when it broke at the sheet; reaching the archive's end
    // without it, or a failed header read, lands here.
    if (rc != ARCHIVE_OK)
        throw DatabaseError(QStringLiteral("无法读取 %1：%2").arg(file, m_archive->error()));
    m_sheet = std::make_unique<ArchiveEntryDevice>(*m_archive, entry);
    m_xml.setDevice(m_sheet.get());
}

XlsxFile::~XlsxFile() = default;

// Once the end is reached, 1.0. Before that, the sheet's bytes delivered over its uncompressed
// size when the zip records one; otherwise the compressed bytes consumed over the file's size, so
// 3 MB of a 12 MB file gives 0.25.
double XlsxFile::fractionRead() const
{
    if (m_done)
        return 1.0;
    if (m_sheet->entrySize() > 0)
        return std::clamp(double(m_sheet->delivered()) / double(m_sheet->entrySize()), 0.0, 1.0);
    const la_int64_t position = archive_filter_bytes(m_archive->handle, -1);
    return m_fileSize > 0 ? std::clamp(double(position) / double(m_fileSize), 0.0, 1.0) : 0.0;
}

bool XlsxFile::next(QStringList& fields, qint64& line)
{
    fields.clear();
    while (!m_done) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::StartElement && m_xml.name() == u"row") {
            const QStringView number = m_xml.attributes().value(QLatin1String("r"));
            // A row without r follows the one before it: after row 4 it is row 5.
            if (number.isEmpty()) {
                if (m_row == std::numeric_limits<qint64>::max())
                    failRow(QStringLiteral("行号太大"));
                ++m_row;
            } else {
                bool ok = false;
                const qint64 row = number.toLongLong(&ok);
                if (!ok || row < 1) {
                    // The counter moves on first, without passing the qint64 maximum, so the
                    // refusal names the row this one would have been; failRow never returns.
                    m_row = m_row < std::numeric_limits<qint64>::max() ? m_row + 1 : m_row;
                    failRow(QStringLiteral("行号“%1”无法识别").arg(number));
                }
                m_row = row;
            }
            readRow(fields);
            // Rows without a value are skipped, as blank lines of a text list are.
            if (!fields.isEmpty()) {
                line = m_row;
                return true;
            }
        } else if ((token == QXmlStreamReader::EndElement && m_xml.name() == u"sheetData") ||
                   token == QXmlStreamReader::EndDocument) {
            m_done = true;
        } else if (token == QXmlStreamReader::Invalid) {
            failSheet();
        }
    }
    return false;
}

void XlsxFile::readRow(QStringList& fields)
{
    m_inRow = true;
    int column = 0;
    while (true) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::StartElement && m_xml.name() == u"c") {
            const QXmlStreamAttributes attributes = m_xml.attributes();
            const QStringView reference = attributes.value(QLatin1String("r"));
            // at is 0 for an empty reference and -1 for one columnOf refuses; cells A, then one
            // without r, then D, take columns 1, 2 and 4.
            const int at = XlsxValues::columnOf(reference);
            if (at < 0)
                failRow(QStringLiteral("单元格位置“%1”无法识别（一行最多 %2 列）")
                            .arg(reference)
                            .arg(XlsxValues::kMaxColumns));
            // A cell without a reference follows the one before it.
            column = at > 0 ? at : column + 1;
            if (column > XlsxValues::kMaxColumns)
                failRow(QStringLiteral("单元格超过了 %1 列").arg(XlsxValues::kMaxColumns));
            const QString text = readCell(attributes, column);
            // An empty cell adds no field, so a row ends at its last value, and a row of empty
            // cells gives no fields and is skipped by next().
            if (text.isEmpty())
                continue;
            // Skipped columns become empty fields: a row whose only value is in C gives "", "",
            // value.
            while (fields.size() < column)
                fields << QString();
            fields[column - 1] = text;
        } else if (token == QXmlStreamReader::StartElement) {
            m_xml.skipCurrentElement();
        } else if (token == QXmlStreamReader::EndElement) {
            break; // the row's end: cells are read to their own ends
        } else if (token == QXmlStreamReader::Invalid) {
            failSheet();
        }
    }
    m_inRow = false;
}

// The cell's children are read to its end first, the value from v and inline text from is; only
// then does the t attribute decide what they mean.
QString XlsxFile::readCell(const QXmlStreamAttributes& attributes, int column)
{
    QString value;
    QString inlineText;
    bool hasInline = false;
    while (true) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::StartElement && m_xml.name() == u"v") {
            value = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (token == QXmlStreamReader::StartElement && m_xml.name() == u"is") {
            inlineText = readStringItem(m_xml);
            hasInline = true;
        } else if (token == QXmlStreamReader::StartElement) {
            m_xml.skipCurrentElement(); // a formula (its result is the value), extensions
        } else if (token == QXmlStreamReader::EndElement) {
            break;
        } else if (token == QXmlStreamReader::Invalid) {
            failSheet();
        }
    }

    const QStringView type = attributes.value(QLatin1String("t"));
    // v holds an index into the workbook's shared strings; with two strings, index 2, a negative
    // index or one that does not read refuses the row.
    if (type == u"s") {
        if (value.isEmpty())
            return {};
        bool ok = false;
        const qint64 index = value.toLongLong(&ok);
        if (!ok || index < 0 || index >= m_book.sharedStrings.size())
            failRow(QStringLiteral("%1 列的单元格指向不存在的共享文本（%2）").arg(columnName(column), value));
        return m_book.sharedStrings.at(index);
    }
    if (type == u"inlineStr")
        return hasInline ? inlineText : XlsxValues::unescaped(value);
    if (type == u"str")
        return XlsxValues::unescaped(value);
    if (type == u"b")
        return value.isEmpty()                     ? QString()
               : value == u"1" || value == u"true" ? QStringLiteral("1")
                                                   : QStringLiteral("0");
    if (type == u"e")
        return value;
    if (type == u"d")
        return isoDateText(value);
    // Other types keep their text as written; a cell without t, or with n, is a number.
    if (!type.isEmpty() && type != u"n")
        return value;
    if (value.isEmpty())
        return {};
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        failRow(QStringLiteral("%1 列的单元格应是数字，却是“%2”").arg(columnName(column), value));
    if (!std::isfinite(number))
        return value;
    bool styled = false;
    // s indexes the cell styles read from styles.xml; under a date style, 45000.5 becomes that day
    // at 12:00:00, and a serial outside the day range falls back to the number's text.
    const int style = attributes.value(QLatin1String("s")).toInt(&styled);
    if (styled && style >= 0 && style < m_book.dateStyles.size() && m_book.dateStyles.at(style)) {
        if (const std::optional<QString> date = XlsxValues::serialDateText(number, m_book.date1904))
            return *date;
    }
    return XlsxValues::numberText(number);
}

void XlsxFile::failRow(const QString& reason) const
{
    throw DatabaseError(
        QStringLiteral("%1 的第 %2 行无法读取：%3").arg(QDir::toNativeSeparators(m_path)).arg(m_row).arg(reason));
}

void XlsxFile::failSheet() const
{
    const QString reason = m_sheet->failed() ? m_sheet->errorString()
                                             : QStringLiteral("工作表不是完好的 XML（%1）").arg(m_xml.errorString());
    if (m_inRow)
        failRow(reason);
    throw DatabaseError(QStringLiteral("%1 已损坏：%2").arg(QDir::toNativeSeparators(m_path), reason));
}
