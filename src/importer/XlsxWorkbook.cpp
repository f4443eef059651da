/*
 * Reads the small parts of an .xlsx in one pass through its zip and gathers what reading its first
 * sheet needs: the date system, the shared strings, which cell styles show dates, and the sheet's
 * part name. Member names are compared after partName lowers them and turns backslashes into
 * slashes. The workbook part names the first sheet's relationship, the relationships give its
 * target, and the target is checked against every member seen, only after the pass since parts
 * come in any order.
 */
#include "importer/XlsxWorkbook.h"

#include "data/engine/DatabaseError.h"
#include "importer/XlsxValues.h"
#include "support/ArchiveReader.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <archive.h>
#include <archive_entry.h>

// A bound in bytes on the shared strings' estimated memory, 512 MB; assignable, and shown in
// megabytes in the refusal.
qint64 XlsxWorkbook::sharedStringsLimit = 512LL * 1024 * 1024;

namespace {

const QString kWorkbook = QStringLiteral("xl/workbook.xml");
const QString kRelations = QStringLiteral("xl/_rels/workbook.xml.rels");
// Lowercase, as every member name is compared after partName has lowered it.
const QString kSharedStrings = QStringLiteral("xl/sharedstrings.xml");
const QString kStyles = QStringLiteral("xl/styles.xml");
const QString kDefaultSheet = QStringLiteral("xl/worksheets/sheet1.xml");

bool isTrue(QStringView value)
{
    return value == u"1" || value == u"true";
}

// The first <sheet>'s relationship (empty when it has none), and the date system.
void readWorkbookPart(QXmlStreamReader& xml, QString& firstSheet, bool& date1904)
{
    // Only the first sheet element's relationship is kept; workbookPr sets the date system, false
    // when its attribute is missing.
    bool seen = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"workbookPr") {
            date1904 = isTrue(xml.attributes().value(QLatin1String("date1904")));
        } else if (xml.name() == u"sheet" && !seen) {
            seen = true;
            // r:id, in whichever namespace the workbook's edition uses for relationships
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                // An id without a namespace is not the relationship and is passed over.
                if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                    firstSheet = attribute.value().toString();
            }
        }
    }
}

// Relationship identifiers to their targets.
void readRelations(QXmlStreamReader& xml, QHash<QString, QString>& targets)
{
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
            const QXmlStreamAttributes attributes = xml.attributes();
            targets.insert(attributes.value(QLatin1String("Id")).toString(),
                           attributes.value(QLatin1String("Target")).toString());
        }
    }
}

// False once the texts outgrow the bound: they are held whole in memory.
bool readSharedStrings(QXmlStreamReader& xml, QStringList& strings)
{
    qint64 bytes = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
            strings << readStringItem(xml);
            // Each item counts its UTF-16 bytes plus one QString; reading stops at the first item
            // over the bound, before the rest of the part.
            bytes += strings.constLast().size() * qint64(sizeof(QChar)) + qint64(sizeof(QString));
            if (bytes > XlsxWorkbook::sharedStringsLimit)
                return false;
        }
    }
    return true;
}

// Whether each cell style shows its number as a date: its number format is a built-in date
// format or a custom one whose code shows one.
void readStyles(QXmlStreamReader& xml, QList<bool>& dateStyles)
{
    // customFormats maps a format id to whether its code shows a date; styleFormats holds each
    // cell style's format in order, so its index is a cell's s attribute.
    QHash<int, bool> customFormats;
    QList<int> styleFormats;
    // A depth count keeps the xf elements of other lists, such as cellStyleXfs, out of the cell
    // styles.
    int inCellStyles = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.name() == u"numFmt") {
            const QXmlStreamAttributes attributes = xml.attributes();
            customFormats.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                                 XlsxValues::isDateFormat(attributes.value(QLatin1String("formatCode"))));
        } else if (token == QXmlStreamReader::StartElement && xml.name() == u"cellXfs") {
            ++inCellStyles;
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
            --inCellStyles;
        } else if (token == QXmlStreamReader::StartElement && inCellStyles > 0 && xml.name() == u"xf") {
            styleFormats << xml.attributes().value(QLatin1String("numFmtId")).toInt();
        }
    }
    // Formats are resolved after the whole part, a custom format winning over the built-in one of
    // its id: an xf with format 14 is a date, one with format 164 coded "0.00" is not.
    for (const int format : styleFormats)
        dateStyles << customFormats.value(format, XlsxValues::isDateFormat(format));
}

// The part a relationship of the workbook points to: relative to xl/, or from the archive's
// root when it starts with a slash.
QString targetPart(const QString& target)
{
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", "../other.xml" is cleaned to
    // "other.xml", and "/xl/worksheets/sheet2.xml" loses its slash in partName.
    const QString path = target.startsWith(u'/') ? target : QStringLiteral("xl/") + target;
    return partName(QDir::cleanPath(path));
}

} // namespace

QString partName(const QString& memberName)
{
    QString name = QString(memberName).replace(u'\\', u'/').toLower();
    while (name.startsWith(u'/'))
        name.remove(0, 1);
    return name;
}

QString readStringItem(QXmlStreamReader& xml)
{
    QString text;
    // Called on the start of an si or is element; depth counts that element, so the loop stops
    // after its end tag. The t texts of rich-text runs are joined; phonetic runs and run
    // properties are skipped so their text stays out.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"t")
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (xml.name() == u"rPh" || xml.name() == u"rPr" || xml.name() == u"phoneticPr")
                xml.skipCurrentElement();
            else
                ++depth;
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        default: break;
        }
    }
    return XlsxValues::unescaped(text);
}

XlsxWorkbook XlsxWorkbook::read(const QString& path)
{
    const QString file = QDir::toNativeSeparators(path);
    ArchiveReader archive;
    if (!archive.openZip(path))
        throw DatabaseError(QStringLiteral("无法打开 %1：%2").arg(file, archive.error()));

    XlsxWorkbook book;
    bool hasWorkbook = false;
    QString firstSheet;
    QHash<QString, QString> targets;
    bool hasRelations = false;
    QSet<QString> parts;
    archive_entry* entry = nullptr;
    int rc = ARCHIVE_OK;
    // Every member's name is recorded; only the four small parts are parsed, each through its own
    // XML reader over the entry.
    while ((rc = archive_read_next_header(archive.handle, &entry)) == ARCHIVE_OK) {
        const char* utf8 = archive_entry_pathname_utf8(entry);
        const QString memberName =
            utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
        const QString name = partName(memberName);
        parts.insert(name);
        if (name != kWorkbook && name != kRelations && name != kSharedStrings && name != kStyles)
            continue;
        ArchiveEntryDevice member(archive, entry);
        QXmlStreamReader xml(&member);
        if (name == kWorkbook) {
            hasWorkbook = true;
            readWorkbookPart(xml, firstSheet, book.date1904);
        } else if (name == kRelations) {
            hasRelations = true;
            readRelations(xml, targets);
        } else if (name == kSharedStrings) {
            if (!readSharedStrings(xml, book.sharedStrings))
                throw DatabaseError(
                    QStringLiteral("%1 的共享文字超过 %2 MB，工作簿太大：请把名单分成几个较小的文件再导入")
                        .arg(file)
                        .arg(XlsxWorkbook::sharedStringsLimit / 1048576));
        } else {
            readStyles(xml, book.dateStyles);
        }
        // A failed read is checked before the XML error so the refusal names the read's own
        // failure.
        if (member.failed())
            throw DatabaseError(QStringLiteral("无法读取 %1：%2").arg(file, member.errorString()));
        if (xml.hasError())
            throw DatabaseError(
                QStringLiteral("%1 已损坏：其中的 %2 不是完好的 XML（%3）").arg(file, memberName, xml.errorString()));
    }
    // The loop ends on the first status that is not ARCHIVE_OK; only ARCHIVE_EOF means every
    // header was read.
    if (rc != ARCHIVE_EOF)
        throw DatabaseError(QStringLiteral("无法读取 %1：%2").arg(file, archive.error()));

    if (!hasWorkbook || !hasRelations) {
        // A workbook without its list of sheets: the first sheet has its usual name.
        if (!parts.contains(kDefaultSheet))
            throw DatabaseError(QStringLiteral("%1 不是 .xlsx 工作簿：里面没有工作表").arg(file));
        book.sheetPart = kDefaultSheet;
        return book;
    }
    // A first sheet without a relationship id, or with one its relationships do not list, is
    // refused.
    if (firstSheet.isEmpty() || !targets.contains(firstSheet))
        throw DatabaseError(QStringLiteral("%1 的工作簿里找不到第一张工作表").arg(file));
    book.sheetPart = targetPart(targets.value(firstSheet));
    if (!parts.contains(book.sheetPart))
        throw DatabaseError(QStringLiteral("%1 的工作簿里缺少第一张工作表（%2）").arg(file, targets.value(firstSheet)));
    return book;
}
