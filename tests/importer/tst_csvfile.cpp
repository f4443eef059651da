// Lists saved as text by spreadsheet programs: encodings, separators, quotes and line numbers.
#include "common/TestFolder.h"
#include "data/engine/DatabaseError.h"
#include "importer/CsvFile.h"
#include "support/IniFile.h"

#include <QTest>

using Records = QList<QStringList>;

// Tests for CsvFile: it works out the encoding and the separator from the file's bytes, splits
// records, and reports the line on which each record starts.
class tst_csvfile : public QObject {
    Q_OBJECT

private slots:
    void readsRecords_data();
    void readsRecords();
    void refusesAnUnclosedQuote();
};

// Each row gives the file's raw bytes, the CsvFile::Encoding expected (stored as int), the
// separator expected, the records in order and the 1-based line on which each record starts.
void tst_csvfile::readsRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<Records>("records");
    QTest::addColumn<QList<qint64>>("lines");

    const QString header = QStringLiteral("铺位编号,姓名,押金");
    // The last record ends in a comma, so its third field is an empty string. The CRLF endings
    // must not leave a carriage return in the last field.
    QTest::newRow("GBK, commas, CRLF") << encodeGbk(header + "\r\nA101-1,张三,300\r\nA101-2,李四,\r\n")
                                       << int(CsvFile::Encoding::Gbk) << ","
                                       << Records{{"铺位编号", "姓名", "押金"},
                                                  {"A101-1", "张三", "300"},
                                                  {"A101-2", "李四", ""}}
                                       << QList<qint64>{1, 2, 3};
    // The separator is found to be a tab, so the comma and space inside the second field stay in
    // the text. The last record is still read although the file has no final line break.
    QTest::newRow("UTF-8 with a byte-order mark, tabs, no final line break")
        << QByteArray("\xEF\xBB\xBF") + QStringLiteral("铺位编号\t姓名\nA101-1\t王, 五").toUtf8()
        << int(CsvFile::Encoding::Utf8) << "\t" << Records{{"铺位编号", "姓名"}, {"A101-1", "王, 五"}}
        << QList<qint64>{1, 2};
    QTest::newRow("UTF-8 without a mark, quoted fields over lines, blank lines")
        << QStringLiteral("姓名,备注\n\n\"赵\"\"六\",\"第一行\n第二行, 有逗号\"\n钱七,\"\"\n").toUtf8()
        << int(CsvFile::Encoding::Utf8) << ","
        << Records{{"姓名", "备注"}, {"赵\"六", "第一行\n第二行, 有逗号"}, {"钱七", ""}} << QList<qint64>{1, 3, 5};
    // A spreadsheet's "Unicode text": UTF-16 with its mark, tabs; a line feed's byte also
    // stands inside characters there (上 is 0x4E0A, 中 0x4E2D, 个 0x4E2A; 0A is a line feed).
    const QString unicodeText = QStringLiteral("铺位编号\t姓名\r\n上-1\t\"中\n个\"\r\nA2\t张三\r\n");
    QTest::newRow("UTF-16 little-endian with a mark, tabs, a quoted line break")
        << QByteArray("\xFF\xFE") +
               QByteArray(reinterpret_cast<const char*>(unicodeText.utf16()), unicodeText.size() * 2)
        << int(CsvFile::Encoding::Utf16LE) << "\t" << Records{{"铺位编号", "姓名"}, {"上-1", "中\n个"}, {"A2", "张三"}}
        << QList<qint64>{1, 2, 4};
    // WriteBom makes the encoder put the big-endian mark first. The expected Utf16BE encoding
    // rests on that mark.
    QStringEncoder bigEndian(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16 big-endian with a mark")
        << QByteArray(bigEndian.encode(QStringLiteral("姓名,押金\n张三,300\n"))) << int(CsvFile::Encoding::Utf16BE)
        << "," << Records{{"姓名", "押金"}, {"张三", "300"}} << QList<qint64>{1, 2};
    // The only tabs are inside the quoted first field, and the expected separator is a comma.
    // Quoted content therefore has no say in the choice.
    QTest::newRow("a separator inside quotes does not decide")
        << QByteArray("\"a\tb\tc\",d\n1,2\n") << int(CsvFile::Encoding::Utf8) << ","
        << Records{{"a\tb\tc", "d"}, {"1", "2"}} << QList<qint64>{1, 2};
}

// Calls next(fields, line) until it returns false. Each call fills fields with one record and line
// with the line where that record starts, and both are collected to compare with the row.
void tst_csvfile::readsRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, separator);
    QFETCH(Records, records);
    QFETCH(QList<qint64>, lines);
    TestFolder folder(false);
    folder.writeBytes("list.csv", bytes);
    CsvFile file(folder.file("list.csv"));
    // Compared as int because the data column stores the enum that way.
    QCOMPARE(int(file.encoding()), encoding);
    QCOMPARE(QString(file.separator()), separator);
    Records read;
    QList<qint64> starts;
    QStringList fields;
    qint64 line = 0;
    while (file.next(fields, line)) {
        read << fields;
        starts << line;
    }
    QCOMPARE(read, records);
    QCOMPARE(starts, lines);
}

void tst_csvfile::refusesAnUnclosedQuote()
{
    TestFolder folder(false);
    folder.writeBytes("list.csv", "姓名,备注\n张三,\"没有结束\n李四,好\n");
    CsvFile file(folder.file("list.csv"));
    QStringList fields;
    qint64 line = 0;
    QVERIFY(file.next(fields, line));
    try {
        file.next(fields, line);
        QFAIL("an unclosed quote was read");
    } catch (const DatabaseError& error) {
        QCOMPARE(error.message(), QStringLiteral("第 2 行的引号没有结束"));
    }
}

QTEST_MAIN(tst_csvfile)
#include "tst_csvfile.moc"
