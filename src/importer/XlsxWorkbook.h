// The parts of an .xlsx workbook that the cells of its first sheet need: where that sheet is
// kept, the shared strings, which cell styles show dates, and the workbook's date system.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QXmlStreamReader;

struct XlsxWorkbook {
    QString sheetPart;         // the archive member of the first sheet, as partName() gives it
    QStringList sharedStrings; // held whole: cells name them by number, in any order
    QList<bool> dateStyles;    // by cell style number (the s of a cell)
    bool date1904 = false;

    // Reads them from the workbook at the path in one pass over the archive. Throws
    // DatabaseError, in Chinese, naming the file, for a file that is not a zip archive, not a
    // workbook, has no first sheet, or whose parts are not well-formed XML.
    static XlsxWorkbook read(const QString& path);

    // The shared texts are held whole: a workbook whose texts take more memory than this (in
    // bytes) is refused rather than let grow without bound (a zip of a few megabytes can
    // hold gigabytes of them).
    static qint64 sharedStringsLimit;
};

// An archive member's name as a part name: forward slashes, no leading slash, lower case (part
// names are compared regardless of case).
QString partName(const QString& memberName);

// The text of a string item the reader stands on (<si> of the shared strings, <is> of a cell):
// its <t>, or the <t> of every run of rich text, without the phonetic guide; escaped
// characters put back. The reader is left on the item's end.
QString readStringItem(QXmlStreamReader& xml);
