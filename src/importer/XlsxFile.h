// A list kept in a spreadsheet and saved as an .xlsx workbook: the first sheet read a row at
// a time, each cell as the spreadsheet shows it (texts, numbers in their shortest form, dates
// and times, "1" and "0" for ticks), each field under its header's column.
#pragma once

#include "importer/ListReader.h"
#include "importer/XlsxWorkbook.h"

#include <QString>
#include <QStringList>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <memory>

struct ArchiveReader;
class ArchiveEntryDevice;

class XlsxFile : public ListReader {
public:
    // Reads the workbook's small parts and opens its first sheet. Throws DatabaseError, in
    // Chinese, naming the file, for a file that is not a workbook or has no first sheet.
    explicit XlsxFile(const QString& path);
    ~XlsxFile() override;

    // The next row that has a value, with its row number; false at the end. Empty fields fill
    // the columns a row skips; the row ends at its last value. A row that cannot be read is
    // refused with its number (DatabaseError).
    bool next(QStringList& fields, qint64& line) override;
    double fractionRead() const override;

private:
    void readRow(QStringList& fields);
    QString readCell(const QXmlStreamAttributes& attributes, int column);
    [[noreturn]] void failRow(const QString& reason) const;
    [[noreturn]] void failSheet() const;

    QString m_path;
    XlsxWorkbook m_book;
    qint64 m_fileSize = 0;
    // The sheet is streamed: the XML reader asks the device for blocks as it needs them.
    std::unique_ptr<ArchiveReader> m_archive;
    std::unique_ptr<ArchiveEntryDevice> m_sheet;
    QXmlStreamReader m_xml;
    qint64 m_row = 0;
    bool m_inRow = false;
    bool m_done = false;
};
