/*
 * Loads an INI file as a list of lines, each keeping its decoded text, its raw bytes and its own
 * line break, so that save writes unchanged lines back byte for byte. The constructor picks the
 * encoding once, from a byte-order mark or a UTF-8 check, and decode and encode follow it for
 * every line. Lookups find a section header, then scan for a key until the next header. setValue
 * edits or inserts lines and marks them changed. save joins the mark, the lines and any odd
 * trailing byte into one atomic write.
 */
#include "support/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

QString decodeGbk(const QByteArray& bytes)
{
    // Stateless, so each call decodes only the bytes it is given. It falls back to the local 8-bit
    // codec when no GBK converter is available.
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLocal8Bit(bytes);
    return decoder(bytes);
}

QByteArray encodeGbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        return text.toLocal8Bit();
    return encoder(text);
}

namespace {

bool isSectionHeader(const QString& trimmed)
{
    return trimmed.startsWith('[') && trimmed.endsWith(']');
}

QString sectionName(const QString& trimmed)
{
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

bool isComment(const QString& trimmed)
{
    return trimmed.startsWith(';') || trimmed.startsWith('#');
}

} // namespace

bool isChineseUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    // Any invalid UTF-8 sequence sets the error flag, so most GBK text with high bytes returns
    // false here before the character check.
    if (decoder.hasError())
        return false;
    // Plain ASCII is valid UTF-8 but has no Chinese character, so an ASCII-only file stays GBK;
    // the two encodings agree on ASCII anyway.
    for (const QChar c : text)
        if ((c.unicode() >= 0x3000 && c.unicode() <= 0x9fff) || (c.unicode() >= 0xff00 && c.unicode() <= 0xffef))
            return true;
    return false;
}

IniFile::IniFile(const QString& path) : m_path(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_encoding = Encoding::Utf8;
        m_byteOrderMark = bytes.left(3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        m_encoding = Encoding::Utf16LE;
        m_byteOrderMark = bytes.left(2);
    } else if (bytes.startsWith("\xFE\xFF")) {
        m_encoding = Encoding::Utf16BE;
        m_byteOrderMark = bytes.left(2);
    } else if (isChineseUtf8(bytes)) {
        m_encoding = Encoding::Utf8;
    }
    // The mark is dropped before splitting so that it does not join the first line; save puts
    // m_byteOrderMark back in front.
    bytes.remove(0, m_byteOrderMark.size());

    // Lines end at CR LF, LF or CR, counted in code units (two bytes in UTF-16).
    const int width = m_encoding == Encoding::Utf16LE || m_encoding == Encoding::Utf16BE ? 2 : 1;
    // Returns the code unit at byte offset `at`. In UTF-16 two bytes are joined in the file's byte
    // order, e.g. little-endian 0x0A 0x00 gives 0x000A, a line feed.
    auto unit = [&](qsizetype at) -> int {
        if (width == 1)
            return uchar(bytes[at]);
        return m_encoding == Encoding::Utf16LE ? uchar(bytes[at]) | uchar(bytes[at + 1]) << 8
                                               : uchar(bytes[at]) << 8 | uchar(bytes[at + 1]);
    };
    // A UTF-16 file of an odd length keeps its last byte at the very end, whatever is added.
    m_oddByte = bytes.right(bytes.size() % width);
    // m_oddByte is one byte only for UTF-16 of odd length; with a width of 1 it is always empty.
    bytes.chop(m_oddByte.size());
    const qsizetype end = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < end; i += width) {
        const int u = unit(i);
        if (u != '\n' && u != '\r')
            continue;
        qsizetype breakEnd = i + width;
        // CR followed by LF is one break. A lone CR ends a line by itself, so "a\rb" gives two
        // lines.
        if (u == '\r' && breakEnd < end && unit(breakEnd) == '\n')
            breakEnd += width;
        const QByteArray content = bytes.mid(start, i - start);
        m_lines.append({decode(content), content, bytes.mid(i, breakEnd - i)});
        start = breakEnd;
        // The loop adds width next, so scanning resumes just after the break. Example: width 1, CR
        // LF at bytes 5 and 6 gives breakEnd 7, i becomes 6, then 7.
        i = breakEnd - width;
    }
    // Text after the last break becomes a final line with an empty ending. A file that ends with a
    // break gets no extra empty line.
    if (start < bytes.size()) {
        const QByteArray content = bytes.mid(start);
        m_lines.append({decode(content), content, {}});
    }
}

QString IniFile::decode(const QByteArray& bytes) const
{
    switch (m_encoding) {
    case Encoding::Gbk: return decodeGbk(bytes);
    case Encoding::Utf8: return QString::fromUtf8(bytes);
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        // ConvertInitialBom keeps a leading U+FEFF in a line's bytes as a character instead of
        // dropping it.
        QStringDecoder decoder(m_encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        return decoder(bytes);
    }
    }
    return {};
}

QByteArray IniFile::encode(const QString& text) const
{
    switch (m_encoding) {
    case Encoding::Gbk: return encodeGbk(text);
    case Encoding::Utf8: return text.toUtf8();
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        QStringEncoder encoder(m_encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        return encoder(text);
    }
    }
    return {};
}

int IniFile::findSection(const QString& section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString trimmed = m_lines[i].text.trimmed();
        // The bracketed name is trimmed and compared without case, so "[ Login ]" matches "login".
        // Of duplicate headers, the first one wins.
        if (isSectionHeader(trimmed) && sectionName(trimmed).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::findKey(int sectionLine, const QString& key) const
{
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        const QString trimmed = m_lines[i].text.trimmed();
        if (isSectionHeader(trimmed))
            break;
        if (isComment(trimmed))
            continue;
        // equals > 0 skips lines without '=' and lines that start with it. The key is the trimmed
        // text before the first '='.
        const int equals = trimmed.indexOf('=');
        if (equals > 0 && trimmed.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::value(const QString& section, const QString& key) const
{
    const int sectionLine = findSection(section);
    if (sectionLine < 0)
        return {};
    const int keyLine = findKey(sectionLine, key);
    if (keyLine < 0)
        return {};
    const QString& line = m_lines[keyLine].text;
    // The value is everything after the first '=', trimmed, so "a = b=c " yields "b=c".
    return line.mid(line.indexOf('=') + 1).trimmed();
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    // A line the program adds ends with CR LF; a changed line keeps its own line break.
    const QByteArray lineBreak = encode(QStringLiteral("\r\n"));
    // Empty bytes with changed set makes save encode the text instead of writing stored bytes.
    const Line line{key + '=' + value, {}, lineBreak, true};
    int sectionLine = findSection(section);
    if (sectionLine < 0) {
        // A missing section is appended at the end of the file with the key right after it. save
        // adds a break to a former last line that had none.
        m_lines << Line{'[' + section + ']', {}, lineBreak, true} << line;
        return;
    }
    const int keyLine = findKey(sectionLine, key);
    if (keyLine >= 0) {
        // The whole line becomes "key=value" in the caller's spelling of the key; its original
        // line break is kept.
        m_lines[keyLine].text = line.text;
        m_lines[keyLine].changed = true;
        return;
    }
    int insertAt = sectionLine + 1;
    while (insertAt < m_lines.size() && !isSectionHeader(m_lines[insertAt].text.trimmed()))
        ++insertAt;
    // Keep blank lines that separate sections after the new key.
    while (insertAt > sectionLine + 1 && m_lines[insertAt - 1].text.trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, line);
}

bool IniFile::save(QString* error) const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Encoded in the file's own encoding, so a UTF-16 file gets two-byte breaks.
    const QByteArray lineBreak = encode(QStringLiteral("\r\n"));
    QByteArray bytes = m_byteOrderMark;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        bytes += line.changed ? encode(line.text) : line.bytes;
        // A last line without a line break gets one once another follows it.
        bytes += line.ending.isEmpty() && i + 1 < m_lines.size() ? lineBreak : line.ending;
    }
    // A failed write makes QSaveFile's commit fail, so the commit check below covers the write
    // too.
    file.write(bytes + m_oddByte);
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
