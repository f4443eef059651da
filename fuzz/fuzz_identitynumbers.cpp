// libFuzzer target for the identity-number and region-file routines. Every input is used twice:
// as an identity number (Latin-1 and UTF-8 readings) and as the bytes of a region file, which is
// then searched for its own codes and for the number's region. A broken invariant aborts.

#include "support/IdentityNumbers.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// The digits of value, zero-filled to width, as they must stand in the number.
QString digits(int value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

void checkNumber(const QString& number)
{
    IdentityInfo info;
    info.regionName = QStringLiteral("stale");
    const bool ok = parseIdentityNumber(number, info);
    require(info.regionName.isEmpty(), "parseIdentityNumber clears the fields it does not fill");
    if (!ok)
        return;

    const bool shortForm = number.size() == 15;
    require(shortForm || number.size() == 18, "an accepted number has 15 or 18 characters");
    require(info.kind == (shortForm ? 0 : 1), "the kind follows the length");
    require(isAllDigits(QStringView(number).first(shortForm ? 15 : 17)), "an accepted number is digits");
    require(info.regionCode == number.first(6), "the region code is the first six characters");
    require(info.birthDate.isValid(), "an accepted number has a valid date of birth");
    require(info.sex == 1 || info.sex == 2, "the sex is male or female");

    // The date and the sex digit read back from the number itself.
    const int sexDigit = number[shortForm ? 14 : 16].unicode() - u'0';
    require(info.sex == (sexDigit % 2 == 1 ? 1 : 2), "an odd sex digit is male, an even one female");
    const QDate& birth = info.birthDate;
    const QString date = shortForm ? digits(birth.year() - 1900, 2) + digits(birth.month(), 2) + digits(birth.day(), 2)
                                   : digits(birth.year(), 4) + digits(birth.month(), 2) + digits(birth.day(), 2);
    require(!shortForm || (birth.year() >= 1900 && birth.year() <= 1999), "a 15-character number is of the 1900s");
    require(number.mid(6, shortForm ? 6 : 8) == date, "the date of birth is the one the number spells");

    if (!shortForm) {
        require(info.checkState == 2, "an accepted 18-character number has a matching check character");
        require(checkCharacter(number) == number[17].toUpper(), "the check character is the computed one");
    } else {
        require(info.checkState == 0, "a 15-character number has no check character");
    }
}

void checkSplit(const QString& text)
{
    QStringList parts;
    const int count = splitString(text, u',', parts);
    require(count == parts.size(), "splitString returns the number of parts");
    if (text.isEmpty()) {
        require(count == 0, "an empty text has no parts");
        return;
    }
    require(count == text.count(u',') + 1, "one part more than separators");
    require(parts.join(u',') == text, "the parts join back into the text");
}

void checkRegionFile(const QByteArray& bytes, const QString& number)
{
    static QTemporaryDir folder;
    require(folder.isValid(), "a temporary folder for the region file");
    const QString path = folder.filePath(QStringLiteral("regioncode.dat"));
    {
        // A new file each time: rewriting a file in place makes some file systems flush it on close.
        QFile::remove(path);
        QFile file(path);
        require(file.open(QIODevice::WriteOnly), "the region file can be written");
        require(file.write(bytes) == bytes.size(), "the region file is written whole");
    }

    RegionEntries table;
    const bool loaded = loadRegionCodeFile(path, table);
    require(loaded == !table.isEmpty(), "the load reports whether it found entries");
    for (qsizetype i = 0; i < table.size(); ++i) {
        const RegionEntry& rec = table[i];
        require(rec.code.size() == 6 && isAllDigits(rec.code), "every code has six digits");
        require(!rec.name.isEmpty(), "every name is non-empty");
        require(!rec.name.contains(u'\n') && !rec.name.contains(u'\r'), "a name is one line");
        require(i == 0 || table[i - 1].code.toInt() <= rec.code.toInt(), "the table is in code order");
    }

    // Every code of the table is found, with the name of one of its entries, and the composed
    // name of any code is looked up without harm.
    const qsizetype limit = qMin<qsizetype>(table.size(), 64);
    for (qsizetype i = 0; i < limit; ++i) {
        const QString name = findRegionName(table[i].code, table);
        require(!name.isEmpty(), "a code of the table is found");
        bool ofSameCode = false;
        for (const RegionEntry& rec : table)
            ofSameCode = ofSameCode || (rec.code == table[i].code && rec.name == name);
        require(ofSameCode, "the name found belongs to an entry of that code");
        const QString composed = regionNameIn(table[i].code, table);
        require(composed.isEmpty() || table[i].code.left(2).toInt() > 10, "no place name below province 11");
    }
    regionNameIn(number.left(6), table);
    findRegionName(number.left(9), table);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString latin1 = QString::fromLatin1(bytes);
    const QString utf8 = QString::fromUtf8(bytes);
    checkNumber(latin1);
    checkNumber(utf8);
    checkSplit(utf8);
    checkRegionFile(bytes, latin1);
    return 0;
}
