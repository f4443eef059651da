// Reads the input as a settings file, sets one value, saves and reads back: the value must be
// there, and the bytes of the original that changed must lie within one line (every other
// line unchanged byte for byte, lines added around them). Anything else aborts.
#include "support/IniFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

[[noreturn]] void finding(const char* what, const QByteArray& before, const QByteArray& after)
{
    std::fprintf(stderr, "%s\nbefore: %s\nafter:  %s\n", what, before.toHex(' ').constData(),
                 after.toHex(' ').constData());
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("login_sd.ini"));
    const QByteArray before(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(before) != before.size())
            abort();
    }
    const QString value = QStringLiteral("服务器 A");
    IniFile ini(path);
    ini.setValue(QStringLiteral("login1"), QStringLiteral("ip"), value);
    if (!ini.save())
        abort();
    const QByteArray after = readAll(path);
    if (IniFile(path).value(QStringLiteral("login1"), QStringLiteral("ip")) != value)
        finding("the value set is not read back", before, after);

    // The part of the original that differs: between the longest common start and end, in
    // code units of the file (two bytes after a UTF-16 byte-order mark; the odd last byte of
    // such a file stays last).
    QByteArray original = before;
    QByteArray saved = after;
    const bool utf16 = before.startsWith("\xFF\xFE") || before.startsWith("\xFE\xFF");
    if (utf16 && original.size() % 2) {
        if (!saved.endsWith(original.back()))
            finding("the odd last byte of a UTF-16 file moved", before, after);
        original.chop(1);
        saved.chop(1);
    }
    const qsizetype width = utf16 ? 2 : 1;
    qsizetype prefix = 0;
    while (prefix < original.size() && prefix < saved.size() && original[prefix] == saved[prefix])
        ++prefix;
    prefix -= prefix % width;
    qsizetype suffix = 0;
    while (suffix < original.size() - prefix && suffix < saved.size() - prefix &&
           original[original.size() - 1 - suffix] == saved[saved.size() - 1 - suffix])
        ++suffix;
    suffix -= suffix % width;
    for (qsizetype i = prefix; i + width <= original.size() - suffix; i += width) {
        int unit = uchar(original[i]);
        if (utf16)
            unit = original.startsWith("\xFF\xFE") ? unit | uchar(original[i + 1]) << 8
                                                   : unit << 8 | uchar(original[i + 1]);
        if (unit == '\n' || unit == '\r')
            finding("a line the program did not set was changed", before, after);
    }
    return 0;
}
