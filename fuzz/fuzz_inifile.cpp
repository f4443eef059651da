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
    // code units of the file (two bytes after a UTF-16 byte-order mark).
    const bool utf16 = (before.startsWith("\xFF\xFE") || before.startsWith("\xFE\xFF")) && before.size() % 2 == 0;
    const qsizetype width = utf16 ? 2 : 1;
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    prefix -= prefix % width;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    suffix -= suffix % width;
    for (qsizetype i = prefix; i + width <= before.size() - suffix; i += width) {
        int unit = uchar(before[i]);
        if (utf16)
            unit = before.startsWith("\xFF\xFE") ? unit | uchar(before[i + 1]) << 8 : unit << 8 | uchar(before[i + 1]);
        if (unit == '\n' || unit == '\r')
            finding("a line the program did not set was changed", before, after);
    }
    return 0;
}
