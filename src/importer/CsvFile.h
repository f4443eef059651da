// A list kept in a spreadsheet and saved as text: comma- or tab-separated values in GBK or
// UTF-8 (with or without a byte-order mark), or UTF-16 with its mark (a spreadsheet's "Unicode
// text"), fields in double quotes where they hold the separator, a quote or a line break. Read
// a record at a time, so that memory stays flat.
#pragma once

#include "importer/ListReader.h"

#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

class CsvFile : public ListReader {
public:
    enum class Encoding { Gbk, Utf8, Utf16LE, Utf16BE };

    // Opens the file and settles its encoding (from its first 64 KiB) and separator (from its
    // first line). Throws DatabaseError, in Chinese, when it cannot be read.
    explicit CsvFile(const QString& path);

    Encoding encoding() const { return m_encoding; }
    QChar separator() const { return m_separator; }

    // The next record's fields and the line it starts on (counted from 1); false at the end.
    // A record whose quotes are never closed is refused with its line (DatabaseError).
    bool next(QStringList& fields, qint64& line) override;
    double fractionRead() const override;

private:
    QString readLine();
    bool atEnd() const;
    bool isUtf16() const { return m_encoding == Encoding::Utf16LE || m_encoding == Encoding::Utf16BE; }

    QFile m_file;
    Encoding m_encoding = Encoding::Utf8;
    QChar m_separator = u',';
    qint64 m_line = 0;
    // UTF-16 is decoded in pieces (a line feed byte may be half of a character there): what is
    // decoded and not yet handed out as lines.
    QStringDecoder m_decoder;
    QString m_decoded;
};
