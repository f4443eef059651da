// Settings files, read and written key by key: GBK, or UTF-8 / UTF-16 as they came.
#include "common/ScriptedMessages.h"
#include "common/TestFolder.h"
#include "support/IniAndLogFiles.h"
#include "support/IniFile.h"

#include <QDate>
#include <QStringEncoder>
#include <QtTest>

namespace {

// Builds the bytes a file saved in the named encoding would hold. Any name that is not GBK or one
// of the two UTF-8 names gives UTF-16, and it is big-endian unless the name is exactly "UTF-16LE
// with BOM", so a misspelt row name silently yields UTF-16BE.
QByteArray encoded(const QString& encoding, const QString& text)
{
    if (encoding == QLatin1String("GBK"))
        return encodeGbk(text);
    if (encoding == QLatin1String("UTF-8"))
        return text.toUtf8();
    if (encoding == QLatin1String("UTF-8 with BOM"))
        return "\xEF\xBB\xBF" + text.toUtf8();
    const bool little = encoding == QLatin1String("UTF-16LE with BOM");
    // With WriteBom the encoder puts the byte-order mark in front of its first output, and this
    // encoder is fresh and called once, so the result always starts with a mark.
    QStringEncoder encoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::WriteBom);
    return encoder(text);
}

} // namespace

// Each private slot is one Qt Test case. A slot ending in _data fills the rows for the slot of the
// same name, which then runs once per row and reads its columns with QFETCH.
class IniFileTest : public QObject {
    Q_OBJECT

private slots:
    void readsValues_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // One GBK file serves most rows. field2 has blanks before, between and after its two
        // characters, and the blanks-around-the-value row expects only the outer ones dropped.
        const QByteArray gbk =
            encodeGbk(QStringLiteral("[Ffield]\r\nfield1=水费\r\nfield2= 电 费 \r\n[login1]\r\njsr=25\r\n"));
        QTest::newRow("GBK value") << gbk << "Ffield"
                                   << "field1" << QStringLiteral("水费");
        QTest::newRow("blanks around the value") << gbk << "Ffield"
                                                 << "field2" << QStringLiteral("电 费");
        // Section and key are given in a case the file does not use, so the row expects both names
        // to match regardless of case.
        QTest::newRow("section and key in other case") << gbk << "LOGIN1"
                                                       << "JSR"
                                                       << "25";
        QTest::newRow("missing key") << gbk << "Ffield"
                                     << "field3"
                                     << "";
        QTest::newRow("missing section") << gbk << "other"
                                         << "field1"
                                         << "";
        // field1 exists only under Ffield, so asking for it under login1 must come back empty: a
        // lookup stays inside its own section.
        QTest::newRow("key of another section") << gbk << "login1"
                                                << "field1"
                                                << "";
        QTest::newRow("LF line breaks") << QByteArray("[a]\nk=v\n") << "a"
                                        << "k"
                                        << "v";
        QTest::newRow("empty value") << QByteArray("[a]\r\nk=\r\n") << "a"
                                     << "k"
                                     << "";
        // Bytes that cannot be decoded must not lose the rest of the value; readsValues checks
        // this row loosely, below.
        QTest::newRow("bytes that are not GBK") << QByteArray("[a]\r\nk=\x81\x7f"
                                                              "ok\r\n")
                                                << "a"
                                                << "k" << QString(QChar::ReplacementCharacter) + "ok";
    }
    void readsValues()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        TestFolder folder(false);
        folder.writeBytes("s.ini", content);
        const QString value = IniAndLogFiles().readIniString(folder.file("s.ini"), section, key);
        // How many replacement characters the bad bytes turn into is not pinned down; the row only
        // needs at least one, with "ok" surviving at the end.
        if (expected.contains(QChar::ReplacementCharacter))
            QVERIFY2(value.endsWith("ok") && value.contains(QChar::ReplacementCharacter), qPrintable(value));
        else
            QCOMPARE(value, expected);
    }

    void missingFileReadsEmpty()
    {
        TestFolder folder(false);
        // A file that does not exist reads as an empty string, not as an error.
        QCOMPARE(IniAndLogFiles().readIniString(folder.file("none.ini"), "a", "b"), QString());
    }

    void writesKeysKeepingTheRest()
    {
        TestFolder folder(false);
        folder.writeGbk("login.ini",
                        QStringLiteral("; note\r\n[login1]\r\nip=old\r\nother=1\r\n\r\n[next]\r\nk=v\r\n"));
        // messages records what the program would show, and the test checks below that the three
        // writes showed nothing.
        ScriptedMessages messages;
        IniAndLogFiles files;
        files.writeIniString(folder.file("login.ini"), "login1", "ip", QStringLiteral("服务器一"));
        // Adds a new key to a section that comes after a blank line, so the key has to land inside
        // [next], not in front of it.
        files.writeIniString(folder.file("login.ini"), "next", "new", "2");
        // A section the file does not have is created.
        files.writeIniString(folder.file("login.ini"), "added", "x", "3");
        QVERIFY(messages.shown().isEmpty());
        QCOMPARE(files.readIniString(folder.file("login.ini"), "login1", "ip"), QStringLiteral("服务器一"));
        QCOMPARE(files.readIniString(folder.file("login.ini"), "login1", "other"), QStringLiteral("1"));
        QCOMPARE(files.readIniString(folder.file("login.ini"), "next", "k"), QStringLiteral("v"));
        QCOMPARE(files.readIniString(folder.file("login.ini"), "next", "new"), QStringLiteral("2"));
        QCOMPARE(files.readIniString(folder.file("login.ini"), "added", "x"), QStringLiteral("3"));
        // The leading comment line must still open the file after the three writes.
        QVERIFY(folder.readBytes("login.ini").startsWith("; note\r\n"));
        // The replaced line is written in GBK, ending in the CRLF break the file uses.
        QVERIFY(folder.readBytes("login.ini").contains(encodeGbk(QStringLiteral("ip=服务器一\r\n"))));
    }

    // A file saved as UTF-8 (with or without a byte-order mark) or UTF-16 reads in that
    // encoding and is written back in it; every line the program does not change stays.
    void encodingOfTheFileIsKept_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::newRow("GBK") << "GBK";
        QTest::newRow("UTF-8 without BOM") << "UTF-8";
        QTest::newRow("UTF-8 with BOM") << "UTF-8 with BOM";
        QTest::newRow("UTF-16LE with BOM") << "UTF-16LE with BOM";
        QTest::newRow("UTF-16BE with BOM") << "UTF-16BE with BOM";
    }
    void encodingOfTheFileIsKept()
    {
        QFETCH(QString, encoding);
        TestFolder folder(false);
        const QString path = folder.file("login_sd.ini");
        folder.writeBytes("login_sd.ini",
                          encoded(encoding, QStringLiteral("; 结算设置\r\n[login1]\r\nip=服务器\r\njsr=25\r\n\r\n"
                                                           "[other]\r\nname=张三\r\n")));
        ScriptedMessages messages;
        IniAndLogFiles files;
        // Reading before any write checks that each encoding decodes from the file as it was
        // saved.
        QCOMPARE(files.readIniString(path, "login1", "ip"), QStringLiteral("服务器"));
        QCOMPARE(files.readIniString(path, "login1", "jsr"), QStringLiteral("25"));
        files.writeIniString(path, "login1", "ip", QStringLiteral("新服务器"));
        files.writeIniString(path, "added", "x", QStringLiteral("值"));
        QVERIFY(messages.shown().isEmpty());
        // The whole file is compared byte for byte. ip is changed in place, the blank line and
        // [other] stay as they were, and [added] is appended at the end with no blank line before
        // it, all in the file's own encoding.
        QCOMPARE(folder.readBytes("login_sd.ini"),
                 encoded(encoding, QStringLiteral("; 结算设置\r\n[login1]\r\nip=新服务器\r\njsr=25\r\n\r\n"
                                                  "[other]\r\nname=张三\r\n[added]\r\nx=值\r\n")));
        QCOMPARE(files.readIniString(path, "other", "name"), QStringLiteral("张三"));
    }

    void newFileIsGbk()
    {
        TestFolder folder(false);
        ScriptedMessages messages;
        IniAndLogFiles().writeIniString(folder.file("new.ini"), "login1", "ip", QStringLiteral("服务器"));
        // A file that did not exist is created in GBK with CRLF breaks, holding only the one
        // section and key.
        QCOMPARE(folder.readBytes("new.ini"), encodeGbk(QStringLiteral("[login1]\r\nip=服务器\r\n")));
    }

    // Setting [login1] ip changes that line only: bytes that are not GBK, line breaks of every
    // kind and a missing last line break stay as they were.
    void untouchedLinesStayByteForByte_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("expected");
        // The replacement line without its break; each row adds the break that its file already
        // used on that line.
        const QByteArray ip = encodeGbk(QStringLiteral("ip=新服务器"));
        QTest::newRow("bytes that are not GBK") << QByteArray("[a]\r\nk=\x81\x7fok\r\n[login1]\r\nip=old\r\n")
                                                << "[a]\r\nk=\x81\x7fok\r\n[login1]\r\n" + ip + "\r\n";
        QTest::newRow("lone lead byte at the end")
            << QByteArray("[login1]\r\nip=old\r\n[b]\r\nk=\x81") << "[login1]\r\n" + ip + "\r\n[b]\r\nk=\x81";
        QTest::newRow("LF and CR line breaks")
            << QByteArray("[login1]\nip=old\n[b]\rk=v\r") << "[login1]\n" + ip + "\n[b]\rk=v\r";
        QTest::newRow("no line break at the end")
            << QByteArray("[b]\r\nk=v\r\n[login1]\r\nip=old") << "[b]\r\nk=v\r\n[login1]\r\n" + ip;
        // The last line had no break, so a CRLF must be put after it before the new key, and the
        // new line ends with one too.
        QTest::newRow("key added after a last line without line break")
            << QByteArray("[login1]\r\nother=1") << "[login1]\r\nother=1\r\n" + ip + "\r\n";
        // The UTF-16 file has an odd byte count. The new section goes before that trailing byte,
        // which stays at the very end.
        QTest::newRow("UTF-16 file with an odd last byte")
            << encoded("UTF-16LE with BOM", QStringLiteral("[b]\r\nk=v\r\n")) + "A"
            << encoded("UTF-16LE with BOM", QStringLiteral("[b]\r\nk=v\r\n[login1]\r\nip=新服务器\r\n")) + "A";
        // A GBK file that also holds one UTF-8 line; those bytes must come out unchanged.
        const QByteArray mixed =
            encodeGbk(QStringLiteral("[a]\r\nk=水费\r\n")) + "u=" + QStringLiteral("张三").toUtf8();
        QTest::newRow("a UTF-8 line in a GBK file") << mixed + "\r\n[login1]\r\nip=old\r\n"
                                                    << mixed + "\r\n[login1]\r\n" + ip + "\r\n";
    }
    void untouchedLinesStayByteForByte()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, expected);
        TestFolder folder(false);
        folder.writeBytes("s.ini", content);
        // IniFile is used here without IniAndLogFiles, and save() reports success as a bool, which
        // the test requires to be true.
        IniFile file(folder.file("s.ini"));
        file.setValue("login1", "ip", QStringLiteral("新服务器"));
        QVERIFY(file.save());
        QCOMPARE(folder.readBytes("s.ini"), expected);
    }

    void writeFailureShowsTheMessage()
    {
        TestFolder folder(false);
        ScriptedMessages messages;
        // None of the folders on the path exist, so the write has to fail.
        IniAndLogFiles().writeIniString(folder.file("no/such/folder/login.ini"), "login1", "ip", "x");
        // Exactly one message is expected, with this text.
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("写InI文件错误，请查看输入信息是否正确！")});
    }

    void dailyLogIsNamedByDateAndAppended()
    {
        TestFolder folder(false);
        IniAndLogFiles files;
        const QString expected = folder.path() + QDate::currentDate().toString("yyyy-MM-dd") + "Log.Txt";
        QCOMPARE(IniAndLogFiles::dailyLogPath(folder.path()), expected);
        QVERIFY(files.appendToDailyLog(folder.path(), QStringLiteral("select 1\r\n")));
        QVERIFY(files.appendToDailyLog(folder.path(), QStringLiteral("select '错'\r\n")));
        // The two appends build up in call order, and the log is read back as GBK.
        QCOMPARE(decodeGbk(folder.readBytes(QFileInfo(expected).fileName())),
                 QStringLiteral("select 1\r\nselect '错'\r\n"));
        QString error;
        // Appending into a folder that does not exist returns false, and the error text names the
        // folder.
        QVERIFY(!files.appendToDailyLog(folder.path() + "missing/", "x", &error));
        QVERIFY(error.contains("missing"));
    }
};

QTEST_MAIN(IniFileTest)
#include "tst_inifile.moc"
