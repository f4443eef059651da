// Lists of beds and residents brought in: columns by their captions, every record checked as the
// windows check it, the refused ones named by line, and nothing written unless all can be.
#include "common/ServerDatabase.h"
#include "common/TestFolder.h"
#include "data/engine/DatabaseError.h"
#include "importer/ListImport.h"
#include "support/IdentityNumbers.h"
#include "support/IniFile.h"

#include <QTest>

namespace {

// Charge captions handed to every import through importList. In importsBeds the first caption's
// amount lands in field1 and the fourth's in field4. In importsResidents the 水费 amount lands in
// zdy1.
const QStringList kCharges = {QStringLiteral("水费"), QStringLiteral("电费"), QStringLiteral("网络费"),
                              QStringLiteral("卫生费")};

// An 18-character identity number of the region and birth day, with its check character.
QString identityNumber(const QString& region, const QString& birthDay, const QString& sequence)
{
    // The check character is computed over 18 characters, with a placeholder '0' standing in the
    // check position. Only the returned character is appended, so region 110101, day 19900307 and
    // sequence 123 give 17 digits plus one check character.
    const QString first = region + birthDay + sequence;
    return first + checkCharacter(first + QLatin1Char('0'));
}

// Options is taken by value, so setting chargeCaptions here never touches the caller's copy. The
// list is always written as UTF-8 to list.csv and imported into the same folder it was furnished
// in.
ListImport::Outcome importList(const TestFolder& folder, const QString& text, ListImport::Options options = {})
{
    folder.writeBytes(QStringLiteral("list.csv"), text.toUtf8());
    options.chargeCaptions = kCharges;
    return ListImport::intoFolder(folder.file(QStringLiteral("list.csv")), folder.path(), options);
}

QStringList refusals(const ListImport::Outcome& outcome)
{
    QStringList out;
    for (const ImportReport::Refused& refused : outcome.report.refused)
        out << QStringLiteral("%1: %2").arg(refused.row).arg(refused.reason);
    return out;
}

// An office with two beds (one occupied by 张三), a department 行政部 and two named 车间.
void furnish(const TestFolder& folder)
{
    // Beds 1 and 2 share the prefix A101, so case-insensitive clashes with a101-1 and a101-2 can
    // be tested. Only bed 2 starts with expand10 true.
    folder.exec(QStringLiteral("insert into baseinfo(id, flag, code, expand10) values(1, 4, 'A101-1', false)"));
    folder.exec(QStringLiteral("insert into baseinfo(id, flag, code, expand10) values(2, 4, 'A101-2', true)"));
    folder.exec(QStringLiteral("insert into baseinfo(id, flag, name) values(3, 3, '行政部')"));
    // Two departments share the name 车间, so a resident naming it cannot be matched to one id.
    folder.exec(QStringLiteral("insert into baseinfo(id, flag, name) values(4, 3, '车间')"));
    folder.exec(QStringLiteral("insert into baseinfo(id, flag, name) values(5, 3, '车间')"));
    // The maxvalue rows hold the highest identifier used so far. Tests check that new rows
    // continue from 5 and 7 and that a refused or dry import leaves both values unchanged.
    folder.exec(QStringLiteral("insert into maxvalue(tablename, id) values('baseinfo', 5)"));
    // The date uses the #…# literal form of the folder's Access-style SQL. This resident in A101-2
    // is the one later imports clash with.
    folder.exec(QStringLiteral("insert into client_into(id, istrue, fwcode, xm, rzrq) values(7, true, 'A101-2', "
                               "'张三', #2024-01-02#)"));
    folder.exec(QStringLiteral("insert into maxvalue(tablename, id) values('client_into', 7)"));
}

// Seven captions, so every record appended to this header needs six commas.
const QString kResidentHeader = QStringLiteral("铺位编号,姓名,部门,身份证号,入住日期,押金,水费\n");

} // namespace

// Every test slot but initTestCase builds its own TestFolder and furnishes it, so no database
// state passes from one test to the next.
class tst_listimport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void importsBeds();
    void refusesBeds();
    void importsResidents();
    void refusesResidents_data();
    void refusesResidents();
    void keepsAnIdentityNumberTheRegisterKeeps();
    void readsThePaymentMethod_data();
    void readsThePaymentMethod();
    void anOfficeOnAServerImportsThere();
    void keepsTheGoodRecordsOnlyWhenAllowed();
    void dryRunWritesNothing();
    void refusesListsOfNoKnownKind_data();
    void refusesListsOfNoKnownKind();
};

void tst_listimport::initTestCase()
{
    // regionNameOf, used for the expected 户籍 in importsResidents, depends on this table. A missing
    // file stops the whole run here rather than failing each test on its own.
    QVERIFY(loadRegionCodes(QStringLiteral(QITANG_INSTALL_DIR "/regioncode.dat")));
}

void tst_listimport::importsBeds()
{
    TestFolder folder;
    furnish(folder);
    // A list exported by the bed register: its captions, its check-box column, amounts as a
    // spreadsheet program may save them.
    const ListImport::Outcome outcome =
        importList(folder, QStringLiteral("铺位编号,押金,标准月租,水费,电费,网络费,卫生费,详细说明,已入住,备注\n"
                                          "B201-1,300,\"1,200.50\",10,20,30,40,朝南,1,x\n"
                                          "b201-2,¥150,0,,,,,,0,\n"));
    // On failure the refusals are printed, which shows why nothing was written.
    QVERIFY2(outcome.written, qPrintable(refusals(outcome).join('\n')));
    QCOMPARE(int(outcome.kind), int(ListImport::Kind::Beds));
    QCOMPARE(outcome.report.tables.value(0).written, 2);
    // 备注 is the only caption with no field to go to, so it is reported as left out rather than
    // refused.
    QCOMPARE(outcome.report.leftOut.join(";"), QStringLiteral("列“备注”"));
    // "1,200.50" is quoted in the CSV and reads as 1200.5, and "¥150" reads as 150. Empty charge
    // cells are stored as 0. The code b201-2 is kept in lower case as typed. The 已入住 cell does not
    // set expand10: both new beds are stored with it False.
    QCOMPARE(folder.rows(QStringLiteral("select id, code, expand10, expand12, expand13, field1, field4, expand30 "
                                        "from baseinfo where flag=4 and id>5 order by id")),
             QStringList({QStringLiteral("6|B201-1|False|300|1200.5|10|40|朝南"),
                          QStringLiteral("7|b201-2|False|150|0|0|0|")}));
    // New identifiers continue above the beds'.
    QCOMPARE(folder.scalar(QStringLiteral("select max(id) from maxvalue where tablename='baseinfo'")).toInt(), 7);
}

void tst_listimport::refusesBeds()
{
    TestFolder folder;
    furnish(folder);
    const ListImport::Outcome outcome = importList(folder, QStringLiteral("铺位编号,押金\n"
                                                                          "a101-1,10\n"
                                                                          "B1,10\n"
                                                                          ",10\n"
                                                                          "b1,5\n"
                                                                          "B2,十元\n"));
    QVERIFY(!outcome.written);
    QCOMPARE(refusals(outcome),
             QStringList({QStringLiteral("2: 铺位编号“a101-1”已经存在"), QStringLiteral("4: 铺位编号不能为空！"),
                          QStringLiteral("5: 铺位编号“b1”与第 3 行重复"),
                          QStringLiteral("6: 押金“十元”输入不正确，请输入数值型")}));
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from baseinfo where flag=4")).toInt(), 2);
    QCOMPARE(folder.scalar(QStringLiteral("select max(id) from maxvalue where tablename='baseinfo'")).toInt(), 5);
}

void tst_listimport::importsResidents()
{
    TestFolder folder;
    furnish(folder);
    const QString number = identityNumber(QStringLiteral("110101"), QStringLiteral("19900307"), QStringLiteral("123"));
    // The second resident's own birth date, sex and region are kept: the number fills only what
    // the list leaves empty.
    const ListImport::Outcome outcome =
        importList(folder, QStringLiteral("*铺位编号：,姓名,部门,身份证号,入住日期,押金,水费,性别,户籍,出生日期\n"
                                          "a101-1,李四,行政部,%1,2024-03-05,300,12.5,,,\n"
                                          "A101-1,王五,,,2024年3月6日 08:30,,,女,湖南,1980/1/2\n")
                               .arg(number));
    QVERIFY2(outcome.written, qPrintable(refusals(outcome).join('\n')));
    QCOMPARE(outcome.acceptable, 2);
    // The first resident gets bm_id 3 from 行政部, and its sex, 户籍 and birth date from the identity
    // number. mzrq repeats rzrq, and yjqk/fyqk get 交/应交 without any column for them. "2024年3月6日
    // 08:30" becomes 2024-03-06 08:30:00 and "1980/1/2" becomes 1980-01-02. Two residents on one
    // bed are both accepted.
    QCOMPARE(
        folder.rows(QStringLiteral("select id, istrue, fwcode, xm, bm_id, sfzh, xb, hj, csrq, rzrq, mzrq, "
                                   "yjqk, fyqk, yj, zdy1 from client_into where id>7 order by id")),
        QStringList({QStringLiteral("8|True|A101-1|李四|3|%1|男|%2|1990-03-07|2024-03-05|2024-03-05|交|应交|300|12.5")
                         .arg(number, regionNameOf(QStringLiteral("110101"))),
                     QStringLiteral("9|True|A101-1|王五|||女|湖南|1980-01-02|2024-03-06 08:30:00|2024-03-06 "
                                    "08:30:00|交|应交||")}));
    QVERIFY(!regionNameOf(QStringLiteral("110101")).isEmpty());
    // Importing residents into bed A101-1 sets its expand10 to true.
    QCOMPARE(folder.scalar(QStringLiteral("select expand10 from baseinfo where code='A101-1'")).toBool(), true);
    QCOMPARE(folder.scalar(QStringLiteral("select max(id) from maxvalue where tablename='client_into'")).toInt(), 9);
}

void tst_listimport::refusesResidents_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no bed number") << ",李四,,,2024-03-05,,"
                                   << "铺位编号不能为空！";
    QTest::newRow("unknown bed") << "Z9,李四,,,2024-03-05,,"
                                 << "没有该铺位编号：Z9";
    QTest::newRow("no name") << "A101-1,,,,2024-03-05,,"
                             << "姓名不能为空！";
    QTest::newRow("no check-in date") << "A101-1,李四,,,,,"
                                      << "入住日期不能为空！";
    QTest::newRow("no real day") << "A101-1,李四,,,2024-02-30,,"
                                 << "入住日期“2024-02-30”不是有效的日期";
    // "3OO" is written with letters O, not zeros.
    QTest::newRow("amount") << "A101-1,李四,,,2024-03-05,3OO,"
                            << "押金“3OO”输入不正确，请输入数值型";
    QTest::newRow("unknown department") << "A101-1,李四,后勤部,,2024-03-05,,"
                                        << "没有该部门：后勤部";
    QTest::newRow("two departments of the name") << "A101-1,李四,车间,,2024-03-05,,"
                                                 << "部门“车间”不止一个，分不清是哪一个";
    QTest::newRow("identity number too short") << "A101-1,李四,,1234,2024-03-05,,"
                                               << "身份证号“1234”无效，请输入有效的身份证号码";
    // The existing 张三 in A101-2 is found even though the bed is typed a101-2. The reason repeats
    // the bed as it was typed.
    QTest::newRow("already living there, other case of the bed") << "a101-2,张三,,,2024-03-05,,"
                                                                 << "张三 已经入住铺位 a101-2";
}

void tst_listimport::refusesResidents()
{
    QFETCH(QString, record);
    QFETCH(QString, reason);
    TestFolder folder;
    furnish(folder);
    const ListImport::Outcome outcome =
        importList(folder, kResidentHeader + QStringLiteral("A101-1,赵六,,,2024-03-01,,\n") + record + '\n');
    QCOMPARE(refusals(outcome), QStringList{QStringLiteral("3: ") + reason});
    QVERIFY(!outcome.written);
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from client_into")).toInt(), 1);
    QCOMPARE(folder.scalar(QStringLiteral("select expand10 from baseinfo where code='A101-1'")).toBool(), false);
}

void tst_listimport::keepsAnIdentityNumberTheRegisterKeeps()
{
    // The register keeps a number with a wrong check character as typed, so its export must
    // import again: as it is, filling nothing from it, and named in the report.
    TestFolder folder;
    furnish(folder);
    QString badCheck = identityNumber(QStringLiteral("110101"), QStringLiteral("19900307"), QStringLiteral("123"));
    // The last character is swapped between '1' and '2', and any other character becomes '1'. The
    // check character therefore always differs from the computed one.
    badCheck[17] = badCheck[17] == u'1' ? u'2' : u'1';
    const ListImport::Outcome outcome =
        importList(folder, kResidentHeader + QStringLiteral("A101-1,李四,,%1,2024-03-05,,\n").arg(badCheck));
    QVERIFY2(outcome.written, qPrintable(refusals(outcome).join('\n')));
    // The number is kept as typed, and xb, hj and csrq stay empty because nothing is filled from
    // it.
    QCOMPARE(folder.rows(QStringLiteral("select sfzh, xb, hj, csrq from client_into where xm='李四'")),
             QStringList{badCheck + QStringLiteral("|||")});
    QVERIFY(outcome.report.notes.contains(
        QStringLiteral("第 2 行：身份证号“%1”不是有效的号码，照原样导入，没有据它填写出生日期、性别和户籍")
            .arg(badCheck)));
}

void tst_listimport::readsThePaymentMethod_data()
{
    // A null QString means the column is left out of the list. "" is an empty but non-null cell,
    // so the two cases stay distinct.
    QTest::addColumn<QString>("cell"); // null: the list has no such column
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("reason");
    QTest::newRow("cash") << "现金"
                          << "现金"
                          << "";
    QTest::newRow("deducted from wages, blanks around") << " 工资代扣 "
                                                        << "工资代扣"
                                                        << "";
    QTest::newRow("empty cell") << ""
                                << ""
                                << "";
    QTest::newRow("no such column") << QString() << ""
                                    << "";
    QTest::newRow("neither") << "月结"
                             << ""
                             << "付款方式“月结”无效，只能填写“工资代扣”或“现金”";
    QTest::newRow("a short form is neither") << "代扣"
                                             << ""
                                             << "付款方式“代扣”无效，只能填写“工资代扣”或“现金”";
}

void tst_listimport::readsThePaymentMethod()
{
    QFETCH(QString, cell);
    QFETCH(QString, stored);
    QFETCH(QString, reason);
    TestFolder folder;
    furnish(folder);
    // A refused record is named even where the others may be written without it.
    ListImport::Options allowed;
    // With allowRefused set, 赵六's line is written even when 李四's line is refused. The refusal is
    // still reported.
    allowed.allowRefused = true;
    // Without the payment column the list has one record only, and 赵六 is not imported.
    const QString list = cell.isNull() ? QStringLiteral("铺位编号,姓名,入住日期\nA101-1,李四,2024-03-05\n")
                                       : QStringLiteral("铺位编号,姓名,付款方式,入住日期\nA101-1,李四,%1,2024-03-05\n"
                                                        "A101-1,赵六,现金,2024-03-05\n")
                                             .arg(cell);
    const ListImport::Outcome outcome = importList(folder, list, allowed);
    QCOMPARE(refusals(outcome), reason.isEmpty() ? QStringList{} : QStringList{QStringLiteral("2: ") + reason});
    // Blanks around the cell are trimmed before storing. A refused 李四 leaves no row at all.
    QCOMPARE(folder.rows(QStringLiteral("select fkfs from client_into where xm='李四'")),
             reason.isEmpty() ? QStringList{stored} : QStringList{});
    if (!cell.isNull())
        QCOMPARE(folder.rows(QStringLiteral("select fkfs from client_into where xm='赵六'")), QStringList{"现金"});
}

void tst_listimport::anOfficeOnAServerImportsThere()
{
    // The folder's settings name a server: its ss.mdb is no longer used and stays as it was.
    QITANG_SERVER_OR_SKIP();
    TestFolder folder;
    folder.moveToServer();
    furnish(folder);
    // The bytes are taken before the import, to show the local file is left alone when the ini
    // names a server.
    const QByteArray localBefore = folder.readBytes(QStringLiteral("ss.mdb"));
    // login_sd.ini is written in GBK with CRLF line ends. Its [database] url is what databaseOf
    // resolves the folder to.
    folder.writeGbk(QStringLiteral("login_sd.ini"),
                    QStringLiteral("[login1]\r\njsr=25\r\n[database]\r\nurl=%1\r\n").arg(folder.server()->uri()));
    QCOMPARE(ListImport::databaseOf(folder.path()), folder.server()->uri());
    const ListImport::Outcome outcome =
        importList(folder, kResidentHeader + QStringLiteral("A101-1,李四,行政部,,2024-03-05,300,12.5\n"));
    QVERIFY2(outcome.written, qPrintable(refusals(outcome).join('\n')));
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from client_into where xm='李四'")).toInt(), 1);
    QCOMPARE(folder.readBytes(QStringLiteral("ss.mdb")), localBefore);
    // A server's address in place of the folder is that server.
    QCOMPARE(ListImport::databaseOf(folder.server()->uri()), folder.server()->uri());
}

void tst_listimport::keepsTheGoodRecordsOnlyWhenAllowed()
{
    TestFolder folder;
    furnish(folder);
    const QString list = kResidentHeader + QStringLiteral("A101-1,赵六,,,2024-03-01,,\n"
                                                          "A101-1,钱七,,,,,\n"
                                                          "A101-1,赵六,,,2024-03-02,,\n");
    ListImport::Options allowed;
    allowed.allowRefused = true;
    const ListImport::Outcome outcome = importList(folder, list, allowed);
    QVERIFY(outcome.written);
    QCOMPARE(refusals(outcome), QStringList({QStringLiteral("3: 入住日期不能为空！"),
                                             QStringLiteral("4: 赵六 在铺位 A101-1 的入住与第 2 行重复")}));
    QCOMPARE(folder.rows(QStringLiteral("select xm from client_into where id>7")), QStringList{"赵六"});
    // The same list again: the resident it brought in is there already.
    QCOMPARE(refusals(importList(folder, list, allowed)).value(0), QStringLiteral("2: 赵六 已经入住铺位 A101-1"));
}

void tst_listimport::dryRunWritesNothing()
{
    TestFolder folder;
    furnish(folder);
    ListImport::Options dry;
    dry.dryRun = true;
    // The sample keeps the first two records with their line, refusal and fields, whether or not
    // they are acceptable.
    dry.sampleRecords = 2;
    const ListImport::Outcome outcome =
        importList(folder,
                   kResidentHeader + QStringLiteral("A101-1,赵六,,,2024-03-01,,\nZ9,钱七,,,2024-03-01,,\n"
                                                    "A101-1,孙八,,,2024-03-01,,\n"),
                   dry);
    QVERIFY(!outcome.written);
    QCOMPARE(outcome.acceptable, 2);
    QCOMPARE(outcome.sample.size(), 2);
    QCOMPARE(outcome.sample[0].refusal, QString());
    QCOMPARE(outcome.sample[1].line, 3);
    QCOMPARE(outcome.sample[1].refusal, QStringLiteral("没有该铺位编号：Z9"));
    // fields are in the list's column order, so index 1 is the name.
    QCOMPARE(outcome.sample[1].fields.value(1), QStringLiteral("钱七"));
    // A dry run leaves the resident count and the client_into maxvalue of 7 unchanged.
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from client_into")).toInt(), 1);
    QCOMPARE(folder.scalar(QStringLiteral("select max(id) from maxvalue where tablename='client_into'")).toInt(), 7);
}

void tst_listimport::refusesListsOfNoKnownKind_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("message");
    // An empty file is refused outright, not read as a list of no records.
    QTest::newRow("empty") << ""
                           << "列表是空的，没有可导入的记录";
    QTest::newRow("no known caption") << "编号,名字\n1,2\n"
                                      << "列表的第一行没有“姓名”或“铺位编号”：列表的第一行要写各列的标题，"
                                         "住户列表要有“姓名”和“铺位编号”，铺位列表要有“铺位编号”";
    QTest::newRow("residents without beds") << "姓名,入住日期\n李四,2024-01-01\n"
                                            << "住户列表没有“铺位编号”列";
    QTest::newRow("residents without dates") << "姓名,铺位编号\n李四,A101-1\n"
                                             << "住户列表没有“入住日期”列";
}

void tst_listimport::refusesListsOfNoKnownKind()
{
    QFETCH(QString, list);
    QFETCH(QString, message);
    TestFolder folder;
    furnish(folder);
    // A list of no known kind throws DatabaseError instead of returning an Outcome. Reaching QFAIL
    // means the list was accepted.
    try {
        importList(folder, list);
        QFAIL("the list was taken");
    } catch (const DatabaseError& error) {
        QCOMPARE(error.message(), message);
    }
    // The refused list leaves only furnish's resident.
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from client_into")).toInt(), 1);
}

QTEST_GUILESS_MAIN(tst_listimport)
#include "tst_listimport.moc"
