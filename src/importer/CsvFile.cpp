#include "importer/CsvFile.h"

#include "data/engine/DatabaseError.h"
#include "support/IniFile.h"

#include <QDir>
#include <algorithm>

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF");

// GBK when the text has bytes above ASCII and is not Chinese in UTF-8. The sample ends at a
// line break, so that it never cuts a character in two.
CsvFile::Encoding encodingOf(QByteArray sample)
{
    if (sample.size() >= 65536 && sample.contains('\n'))
        sample.truncate(sample.lastIndexOf('\n'));
    const bool ascii = std::all_of(sample.cbegin(), sample.cend(), [](char c) { return uchar(c) < 0x80; });
    return ascii || isChineseUtf8(sample) ? CsvFile::Encoding::Utf8 : CsvFile::Encoding::Gbk;
}

// The separator of a header line: a tab where there are more tabs than commas outside quotes.
QChar separatorOf(const QString& line)
{
    int commas = 0;
    int tabs = 0;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u'\t')
            ++tabs;
    }
    return tabs > commas ? QChar(u'\t') : QChar(u',');
}

} // namespace

CsvFile::CsvFile(const QString& path) : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw DatabaseError(
            QStringLiteral("无法打开 %1：%2").arg(QDir::toNativeSeparators(path), m_file.errorString()));
    const QByteArray head = m_file.peek(65536);
    if (head.startsWith(kUtf8Mark)) {
        m_file.skip(kUtf8Mark.size());
        m_encoding = Encoding::Utf8;
    } else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        m_file.skip(2);
        m_encoding = head.startsWith("\xFF\xFE") ? Encoding::Utf16LE : Encoding::Utf16BE;
    } else {
        m_encoding = encodingOf(head);
    }
    const qint64 start = m_file.pos();
    m_separator = separatorOf(readLine());
    m_file.seek(start);
    m_decoded.clear();
    if (isUtf16())
        m_decoder =
            QStringDecoder(m_encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    m_line = 0;
}

bool CsvFile::atEnd() const
{
    return m_decoded.isEmpty() && m_file.atEnd();
}

// One physical line without its line break. A line feed is never part of a GBK or UTF-8
// character, so the bytes can be split there before they are decoded.
QString CsvFile::readLine()
{
    if (isUtf16()) {
        if (!m_decoder.isValid())
            m_decoder =
                QStringDecoder(m_encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        qsizetype end = m_decoded.indexOf(u'\n');
        while (end < 0 && !m_file.atEnd()) {
            m_decoded += m_decoder.decode(m_file.read(65536));
            end = m_decoded.indexOf(u'\n');
        }
        QString line = end < 0 ? m_decoded : m_decoded.left(end);
        m_decoded.remove(0, end < 0 ? m_decoded.size() : end + 1);
        ++m_line;
        if (line.endsWith(u'\r'))
            line.chop(1);
        return line;
    }
    QByteArray bytes = m_file.readLine();
    ++m_line;
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return m_encoding == Encoding::Utf8 ? QString::fromUtf8(bytes) : decodeGbk(bytes);
}

double CsvFile::fractionRead() const
{
    const qint64 size = m_file.size();
    return size > 0 ? double(m_file.pos()) / double(size) : 1.0;
}

bool CsvFile::next(QStringList& fields, qint64& line)
{
    fields.clear();
    // Blank lines between records are skipped.
    QString text;
    do {
        if (atEnd())
            return false;
        text = readLine();
    } while (text.isEmpty());
    line = m_line;

    QString field;
    bool quoted = false;
    qsizetype i = 0;
    while (true) {
        if (i >= text.size()) {
            if (!quoted)
                break;
            // A quoted field goes on over the line break.
            if (atEnd())
                throw DatabaseError(QStringLiteral("第 %1 行的引号没有结束").arg(line));
            field += u'\n';
            text = readLine();
            i = 0;
            continue;
        }
        const QChar c = text.at(i++);
        if (quoted) {
            if (c != u'"') {
                field += c;
            } else if (i < text.size() && text.at(i) == u'"') {
                field += c; // a doubled quote stands for one
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == m_separator) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return true;
}
