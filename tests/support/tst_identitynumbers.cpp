/*
 * Exercises the identity-number helpers: parsing 15- and 18-character numbers into an
 * IdentityInfo, the check character, the digit and comma-split helpers, and region names looked up
 * in a code-sorted region table loaded from GBK files. initTestCase writes a GBK fixture to a
 * temporary folder once and loads it into m_fixture, which the region-name rows read directly.
 * installationRegionTable goes through the process-wide table instead, and cleanup empties that
 * table after each slot so its load cannot carry into another test. Load rows each write their own
 * file and compare the whole resulting table.
 */
#include "support/IdentityNumbers.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The region files are read as GBK, so every fixture is encoded the same way before it is written.
QByteArray gbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// A fixture that cannot be opened or is written short stops the whole run with qFatal, since every
// later check would otherwise read a wrong file.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

// "code=name" per entry, to compare a whole table in one go.
QStringList entries(const RegionEntries& table)
{
    QStringList list;
    // Entries are listed in the table's own order, so a comparison also checks how the load sorted
    // them.
    for (const RegionEntry& rec : table)
        list << rec.code + u'=' + rec.name;
    return list;
}

// A small region table: a municipality with "市辖区" and "县" groupings, a province with two
// cities, province entries at and below the lowest valid province code, and a city and county
// whose province entry is missing.
const char16_t* const kFixture = u"# 测试用行政区划\r\n"
                                 u"090000,九号省\r\n"
                                 u"090100,九号市\r\n"
                                 u"100000,十号省\r\n"
                                 u"100100,十号市\r\n"
                                 u"110000,北京市\r\n"
                                 u"110100,市辖区\r\n"
                                 u"110101,东城区\r\n"
                                 u"120000,天津市\r\n"
                                 u"120200,县\r\n"
                                 u"120225,蓟县\r\n"
                                 u"130000,河北省\r\n"
                                 u"130100,石家庄市\r\n"
                                 u"130101,市辖区\r\n"
                                 u"130102,长安区\r\n"
                                 u"130200,唐山市\r\n"
                                 u"210100,沈阳市\r\n"
                                 u"210102,和平区\r\n";

} // namespace

class TestIdentityNumbers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void parseIDNumber_data();
    void parseIDNumber();
    void checkChar_data();
    void checkChar();
    void allDigits_data();
    void allDigits();
    void splitString_data();
    void splitString();
    void regionName_data();
    void regionName();
    void loadRegionCodeFile_data();
    void loadRegionCodeFile();
    void missingOrUnreadableFile();
    void installationRegionTable();

private:
    // The temporary folder lives as long as the test object, so the fixture file and every per-row
    // load file stay until the run ends.
    QTemporaryDir m_dir;
    // Loaded once in initTestCase and afterwards only read, by the regionName rows.
    RegionEntries m_fixture;
};

void TestIdentityNumbers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString path = writeFile(m_dir, "fixture.dat", gbk(QString::fromUtf16(kFixture)));
    QVERIFY(::loadRegionCodeFile(path, m_fixture));
    // 17 is every data line of the fixture with the comment line dropped: the entries for
    // provinces 09 and 10 are loaded, and only the name lookup refuses them.
    QCOMPARE(m_fixture.size(), 17);
}

void TestIdentityNumbers::cleanup()
{
    // regionTable() is the process-wide table that loadRegionCodes fills; clearing it after each
    // slot keeps the load in installationRegionTable from reaching any other test.
    regionTable().clear();
}

// Every row states what info holds after the call, also after a false result: the parse must
// clear the fields left over from before, and on a late failure the early fields stay filled.
void TestIdentityNumbers::parseIDNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<int>("sex");
    QTest::addColumn<int>("checkState");

    const QDate none;
    // clang-format off
    QTest::newRow("18 characters, check X, female")   << "11010519491231002X" << true  << 1 << "110105" << QDate(1949, 12, 31) << 2 << 2;
    QTest::newRow("18 characters, lower-case x")      << "11010519491231002x" << true  << 1 << "110105" << QDate(1949, 12, 31) << 2 << 2;
    QTest::newRow("18 characters, digit check, male") << "130102198503171236" << true  << 1 << "130102" << QDate(1985, 3, 17)   << 1 << 2;
    QTest::newRow("15 characters, year 85 is 1985")   << "130102850317123"    << true  << 0 << "130102" << QDate(1985, 3, 17)   << 1 << 0;
    // A two-digit year is prefixed with 19, so 00 gives 1900, never 2000.
    QTest::newRow("15 characters, year 00 is 1900")   << "130102000101124"    << true  << 0 << "130102" << QDate(1900, 1, 1)    << 2 << 0;
    QTest::newRow("sex digit 0 is female")            << "130102198503171009" << true  << 1 << "130102" << QDate(1985, 3, 17)   << 2 << 2;
    QTest::newRow("29 February 2000")                 << "130102200002291248" << true  << 1 << "130102" << QDate(2000, 2, 29)   << 2 << 2;
    // A birth date after today is accepted; only dates the calendar cannot hold are refused.
    QTest::newRow("birth date in the future")         << "130102209912310015" << true  << 1 << "130102" << QDate(2099, 12, 31)  << 1 << 2;
    // The rejected dates below carry their correct check characters: only the date is wrong.
    QTest::newRow("29 February 1999")                 << "13010219990229123X" << false << 1 << "130102" << none << 0 << 0;
    QTest::newRow("month 00")                         << "130102198500171230" << false << 1 << "130102" << none << 0 << 0;
    QTest::newRow("month 13")                         << "13010219851317123X" << false << 1 << "130102" << none << 0 << 0;
    QTest::newRow("day 00")                           << "130102198503001237" << false << 1 << "130102" << none << 0 << 0;
    QTest::newRow("year 0000")                        << "130102000001010014" << false << 1 << "130102" << none << 0 << 0;
    QTest::newRow("15 characters, 30 February")       << "130102850230123"    << false << 0 << "130102" << none << 0 << 0;
    // A wrong check character fails last: birth and sex are filled, only checkState stays 0.
    QTest::newRow("wrong check character")            << "130102198503171237" << false << 1 << "130102" << QDate(1985, 3, 17) << 1 << 0;
    QTest::newRow("X where a digit is due")           << "13010219850317123X" << false << 1 << "130102" << QDate(1985, 3, 17) << 1 << 0;
    // Format failures, a non-digit, a wrong length or a blank, come before anything is filled, so
    // every field stays at its empty value.
    QTest::newRow("letter among the first 17")        << "1301A2198503171236" << false << 0 << "" << none << 0 << 0;
    QTest::newRow("letter as 17th character")         << "1301021985031712A6" << false << 0 << "" << none << 0 << 0;
    QTest::newRow("17th character X")                 << "1301021985031712XX" << false << 0 << "" << none << 0 << 0;
    QTest::newRow("18th character a letter")          << "13010219850317123A" << false << 0 << "" << none << 0 << 0;
    QTest::newRow("15 characters with an X")          << "13010285031712X"    << false << 0 << "" << none << 0 << 0;
    // Full-width digits count as no digits, as the isAllDigits rows also show.
    QTest::newRow("full-width digits")                << u"１３０１０２８５０３１７１２３"_qs << false << 0 << "" << none << 0 << 0;
    QTest::newRow("length 14")                        << "13010285031712"     << false << 0 << "" << none << 0 << 0;
    QTest::newRow("length 16")                        << "1301028503171231"   << false << 0 << "" << none << 0 << 0;
    QTest::newRow("length 17")                        << "13010219850317123"  << false << 0 << "" << none << 0 << 0;
    QTest::newRow("length 19")                        << "1301021985031712360" << false << 0 << "" << none << 0 << 0;
    // The number is not trimmed, so surrounding blanks give it a wrong length.
    QTest::newRow("blanks around")                    << " 130102198503171236 " << false << 0 << "" << none << 0 << 0;
    QTest::newRow("empty")                            << ""                   << false << 0 << "" << none << 0 << 0;
    // clang-format on
}

void TestIdentityNumbers::parseIDNumber()
{
    QFETCH(QString, number);
    QFETCH(bool, ok);

    // Every field starts with a stale value, so each row shows the parse overwrites it, also when
    // it fails.
    IdentityInfo info;
    info.kind = 7;
    info.regionCode = "999999";
    info.regionName = "旧地名";
    info.birthDate = QDate(1970, 1, 1);
    info.sex = 9;
    info.checkState = 9;

    QCOMPARE(parseIdentityNumber(number, info), ok);
    QTEST(int(info.kind), "kind");
    QTEST(info.regionCode, "region");
    // regionName is emptied in every row: the parse never looks a name up, which is left to
    // fillRegionName.
    QVERIFY(info.regionName.isEmpty());
    QTEST(info.birthDate, "birth");
    QTEST(int(info.sex), "sex");
    QTEST(int(info.checkState), "checkState");
}

// Worked by hand for 32010619800101001?:
//   digits   3  2  0  1  0  6  1  9  8  0  0  1  0  1  0  0  1
//   weights  7  9 10  5  8  4  2  1  6  3  7  9 10  5  8  4  2
//   products 21+18+0+5+0+24+2+9+48+0+0+9+0+5+0+0+2 = 143 = 13 * 11, remainder 0,
//   and "10X98765432"[0] is '1'.
// The other rows the same way: 11010519491231002 sums to 167 (rem 2, 'X'), 510107197612310010
// to 210 (rem 1, '0'), 440304199201010059 to 190 (rem 3, '9'), 110101199003070214 to 162
// (rem 8, '4').
void TestIdentityNumbers::checkChar_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QChar>("check");

    QTest::newRow("remainder 0") << "320106198001010011" << QChar(u'1');
    QTest::newRow("remainder 1") << "510107197612310010" << QChar(u'0');
    QTest::newRow("remainder 2") << "11010519491231002X" << QChar(u'X');
    QTest::newRow("remainder 3") << "440304199201010059" << QChar(u'9');
    QTest::newRow("remainder 8") << "110101199003070214" << QChar(u'4');
    // Only the first 17 characters are weighed; the 18th, whatever it is, does not change the
    // result.
    QTest::newRow("18th character is ignored") << "110101199003070210" << QChar(u'4');
    // Any length other than 18 yields a blank instead of a check character.
    QTest::newRow("length 17") << "11010119900307021" << QChar(u' ');
    QTest::newRow("length 19") << "1101011990030702140" << QChar(u' ');
    QTest::newRow("empty") << "" << QChar(u' ');
}

void TestIdentityNumbers::checkChar()
{
    QFETCH(QString, number);
    QTEST(checkCharacter(number), "check");
}

void TestIdentityNumbers::allDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("digits");

    // Only ASCII 0 to 9 count, and the empty text is not all digits.
    QTest::newRow("all ten digits") << "0123456789" << true;
    QTest::newRow("one digit") << "7" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letter at the end") << "12345a" << false;
    QTest::newRow("blank") << "12 34" << false;
    QTest::newRow("sign") << "-1234" << false;
    QTest::newRow("full-width digits") << u"１２３"_qs << false;
    // Digits from other scripts are refused as well, not only full-width ones.
    QTest::newRow("Arabic-Indic digits") << u"\u0661\u0662"_qs << false;
}

void TestIdentityNumbers::allDigits()
{
    QFETCH(QString, text);
    QTEST(isAllDigits(text), "digits");
}

void TestIdentityNumbers::splitString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");

    // Empty text gives no parts at all; otherwise n separators give n + 1 parts, empty ones kept
    // and blanks never trimmed.
    QTest::newRow("empty text") << "" << QStringList();
    QTest::newRow("no separator") << "北京市" << QStringList{"北京市"};
    QTest::newRow("two fields") << "110000,北京市" << QStringList{"110000", "北京市"};
    QTest::newRow("separator at the end") << "110000,北京市," << QStringList{"110000", "北京市", ""};
    QTest::newRow("separator at the start") << ",北京市" << QStringList{"", "北京市"};
    QTest::newRow("two separators in a row") << "a,,b" << QStringList{"a", "", "b"};
    QTest::newRow("separator alone") << "," << QStringList{"", ""};
    QTest::newRow("separators only") << ",," << QStringList{"", "", ""};
    QTest::newRow("blanks kept") << " a , b " << QStringList{" a ", " b "};
}

void TestIdentityNumbers::splitString()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);

    // result is seeded with a stale entry to show the call replaces the list rather than appending
    // to it, and the return value is the number of parts.
    QStringList result{"left over"};
    QCOMPARE(::splitString(text, u',', result), parts.size());
    QCOMPARE(result, parts);
}

void TestIdentityNumbers::regionName_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");

    // A name is built from the province entry XX0000, then the city entry XXYY00, then the code's
    // own entry; a level missing from the table ends the name there, so 139901 gives the province
    // alone.
    QTest::newRow("province only, city not in table") << "139901"
                                                      << "河北省";
    QTest::newRow("province's own code") << "130000"
                                         << "河北省";
    QTest::newRow("city's own code, named once") << "130100"
                                                 << "河北省石家庄市";
    QTest::newRow("city without counties, named once") << "130200"
                                                       << "河北省唐山市";
    QTest::newRow("county under a city") << "130102"
                                         << "河北省石家庄市长安区";
    QTest::newRow("county not in table") << "130199"
                                         << "河北省石家庄市";
    // A 市辖区 or 县 entry adds no words: 130101 ends at its city, and 120225 skips its 120200
    // grouping to give 天津市蓟县.
    QTest::newRow("city's own 市辖区 entry") << "130101"
                                             << "河北省石家庄市";
    QTest::newRow("district under 市辖区") << "110101"
                                           << "北京市东城区";
    QTest::newRow("municipality's 市辖区 code") << "110100"
                                                << "北京市";
    QTest::newRow("county under 县") << "120225"
                                     << "天津市蓟县";
    // Without a province entry nothing is named, even when the county itself is in the table.
    QTest::newRow("province missing, county present") << "210102"
                                                      << "";
    // Province codes below 11 give no name although the fixture loaded entries for 09 and 10.
    QTest::newRow("province 10") << "100100"
                                 << "";
    QTest::newRow("province 09") << "090100"
                                 << "";
    QTest::newRow("province 11, lowest valid") << "110000"
                                               << "北京市";
    // The code must be exactly six ASCII digits, with no blank inside.
    QTest::newRow("five characters") << "13010"
                                     << "";
    QTest::newRow("seven characters") << "1301020"
                                      << "";
    QTest::newRow("not all digits") << "1301a2"
                                    << "";
    QTest::newRow("blank inside") << "130 02"
                                  << "";
}

void TestIdentityNumbers::regionName()
{
    QFETCH(QString, code);
    QTEST(regionNameIn(code, m_fixture), "name");
}

void TestIdentityNumbers::loadRegionCodeFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("loaded");

    // A line starting with # is a comment even when the rest is a valid entry, and empty lines are
    // skipped.
    QTest::newRow("comments and empty lines")
        << gbk("# 代码,名称\r\n\r\n110000,北京市\r\n#110100,市辖区\r\n\r\n") << QStringList{"110000=北京市"};
    // A line is kept only as exactly two comma fields, a six-digit code with no blank and a
    // non-empty name. 110100,市辖区, is refused because the trailing comma makes a third, empty
    // field, just as splitString counts it.
    QTest::newRow("unusable lines skipped") << gbk("110000,北京市,多余\r\n"
                                                   "110100,市辖区,\r\n"
                                                   "11010,五位\r\n"
                                                   "1101011,七位\r\n"
                                                   "11010A,字母\r\n"
                                                   " 110102,前有空格\r\n"
                                                   "110105,\r\n"
                                                   "110106\r\n"
                                                   "130000,河北省\r\n")
                                            << QStringList{"130000=河北省"};
    // Blanks around the name are kept as they stand.
    QTest::newRow("blanks around the name kept") << gbk("110000, 北京 市 \r\n") << QStringList{"110000= 北京 市 "};
    QTest::newRow("LF line breaks") << gbk("110000,北京市\n110100,市辖区\n")
                                    << QStringList{"110000=北京市", "110100=市辖区"};
    // A CR alone also ends a line, and a last line without any break still counts.
    QTest::newRow("CR line breaks") << gbk("110000,北京市\r110100,市辖区\r")
                                    << QStringList{"110000=北京市", "110100=市辖区"};
    QTest::newRow("mixed breaks, no break at the end")
        << gbk("110000,北京市\r\n110100,市辖区\n110101,东城区\r110102,西城区")
        << QStringList{"110000=北京市", "110100=市辖区", "110101=东城区", "110102=西城区"};
    // Entries are sorted by code after loading, and equal codes keep their file order, so the sort
    // is stable.
    QTest::newRow("out of order, sorted") << gbk("130000,河北省\r\n110101,东城区\r\n110000,北京市\r\n")
                                          << QStringList{"110000=北京市", "110101=东城区", "130000=河北省"};
    QTest::newRow("equal codes keep file order")
        << gbk("110000,甲\r\n120000,乙\r\n110000,丙\r\n") << QStringList{"110000=甲", "110000=丙", "120000=乙"};
    // Enough entries that an unstable sort would mix up equal codes: every code twice, all
    // first names before all second names, codes descending.
    QString many;
    QStringList manySorted;
    // The file holds 200 lines, codes 110099 down to 110000 with 甲, then the same codes with 乙;
    // sorted, each code's 甲 line must come before its 乙 line.
    for (const QString& tag : {QStringLiteral("甲"), QStringLiteral("乙")}) {
        for (int code = 110099; code >= 110000; --code)
            many += QString::number(code) + u',' + tag + QString::number(code) + "\r\n";
    }
    for (int code = 110000; code <= 110099; ++code) {
        for (const QString& tag : {QStringLiteral("甲"), QStringLiteral("乙")})
            manySorted << QString::number(code) + u'=' + tag + QString::number(code);
    }
    QTest::newRow("many equal codes keep file order") << gbk(many) << manySorted;
    // A file with no usable line loads nothing and reports false, like an empty file.
    QTest::newRow("only unusable lines") << gbk("# 注释\r\n11000,北京市\r\n") << QStringList();
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestIdentityNumbers::loadRegionCodeFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, loaded);

    // Each row writes its own file, named by its data tag, into the shared temporary folder.
    const QString path = writeFile(m_dir, QString("load_%1.dat").arg(QTest::currentDataTag()), content);
    // The stale entry never survives the call, so a load replaces the table whole, also when it
    // returns false.
    RegionEntries table{{"999999", "旧表"}};
    // The result is true exactly when at least one entry was loaded.
    QCOMPARE(::loadRegionCodeFile(path, table), !loaded.isEmpty());
    QCOMPARE(entries(table), loaded);
    // Whatever the file's order, the binary search finds every entry.
    for (const RegionEntry& rec : std::as_const(table))
        QVERIFY2(!findRegionName(rec.code, table).isEmpty(), qPrintable(rec.code));
}

void TestIdentityNumbers::missingOrUnreadableFile()
{
    RegionEntries table{{"110000", "北京市"}};
    // A missing file returns false and still empties the table given in.
    QVERIFY(!::loadRegionCodeFile(m_dir.filePath("no such file.dat"), table));
    QVERIFY(table.isEmpty());

    table = {{"110000", "北京市"}};
    QVERIFY(!::loadRegionCodeFile(m_dir.path(), table)); // a folder: exists, cannot be read as a file
    QVERIFY(table.isEmpty());
}

// The region file of the installation, through the process-wide table.
void TestIdentityNumbers::installationRegionTable()
{
    IdentityInfo info;
    QVERIFY(parseIdentityNumber(u"11010519491231002X", info));
    info.regionName = "未查";
    // Before any load the process-wide table is empty, so the lookup fails and leaves the stale
    // name in place.
    QVERIFY(!fillRegionName(info)); // nothing loaded yet: the name is left alone
    QCOMPARE(info.regionName, "未查");

    QVERIFY(loadRegionCodes(QStringLiteral(QITANG_INSTALL_DIR "/regioncode.dat")));
    const RegionEntries& table = regionTable();
    // The size and order checks hold for whatever file is installed: at least 3000 entries,
    // ascending by numeric code.
    QVERIFY2(table.size() >= 3000, qPrintable(QString::number(table.size())));
    for (qsizetype i = 1; i < table.size(); ++i)
        QVERIFY2(table[i - 1].code.toInt() <= table[i].code.toInt(), qPrintable(table[i].code));

    QCOMPARE(regionNameOf(u"110101"), "北京市东城区");
    QCOMPARE(regionNameOf(u"130100"), "河北省石家庄市");
    QCOMPARE(regionNameOf(u"130102"), "河北省石家庄市长安区");
    QCOMPARE(regionNameOf(u"650000"), "新疆维吾尔自治区");

    // info still holds the region code 110105 from the parse, which the installed table names.
    QVERIFY(fillRegionName(info));
    QCOMPARE(info.regionName, "北京市朝阳区");

    info.regionCode = "990000";
    // An unknown code returns false and keeps the name set before.
    QVERIFY(!fillRegionName(info));
    QCOMPARE(info.regionName, "北京市朝阳区");

    // A later load replaces the table whole, also when it fails.
    QVERIFY(!loadRegionCodes(m_dir.filePath("no such file.dat")));
    // A failed load leaves the table empty, so every lookup afterwards gives an empty name.
    QVERIFY(regionTable().isEmpty());
    QCOMPARE(regionNameOf(u"110101"), "");
}

QTEST_GUILESS_MAIN(TestIdentityNumbers)
#include "tst_identitynumbers.moc"
