#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A Windows INI file, read and written key by key. Sections and keys are found without regard
// to letter case, as Windows does; values are text, blanks around them are not part of the
// value. The file is GBK unless it starts with a UTF-8 or UTF-16 byte-order mark, or is valid
// UTF-8 with Chinese text in it; it is written back in the encoding it came in, and every line
// the program does not change keeps its bytes and its line break.
class IniFile {
public:
    enum class Encoding { Gbk, Utf8, Utf16LE, Utf16BE };

    // Reads the file; a missing or unreadable file reads as empty (and is written as GBK).
    // Bytes that are not valid in the file's encoding become replacement characters.
    explicit IniFile(const QString& path);

    QString value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    // Writes the whole file atomically (a failed write leaves the old file as it was).
    bool save(QString* error = nullptr) const;

    Encoding encoding() const { return m_encoding; }

private:
    struct Line {
        QString text;
        QByteArray bytes;  // as read; empty for a line the program wrote
        QByteArray ending; // the line break as read, empty for none
        bool changed = false;
    };

    int findSection(const QString& section) const;
    int findKey(int sectionLine, const QString& key) const;
    QString decode(const QByteArray& bytes) const;
    QByteArray encode(const QString& text) const;

    QString m_path;
    Encoding m_encoding = Encoding::Gbk;
    QByteArray m_byteOrderMark;
    QByteArray m_oddByte; // the last byte of a UTF-16 file of an odd length
    QList<Line> m_lines;
};

QString decodeGbk(const QByteArray& bytes);
// Valid UTF-8 with at least one Chinese character: GBK text almost never is.
bool isChineseUtf8(const QByteArray& bytes);
QByteArray encodeGbk(const QString& text);
