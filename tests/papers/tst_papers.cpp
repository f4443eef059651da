// The printed papers from their rows: the settlement slip's rent working (counted from the later
// of the check-in and the end of free rent, and shown only when the stored rent is what the
// settlement computes), the stay's rent and free rent looked up for a recorded check-out, the
// slip's charges, deposit and total in figures and capital figures; the registration card's
// particulars; both written to PDF and read back as text with the Chinese font embedded.

#include "PdfText.h"
#include "common/ConnectedModule.h"
#include "data/dataset/Dataset.h"
#include "data/engine/ValueConversion.h"
#include "papers/Paper.h"
#include "papers/PaperRenderer.h"
#include "papers/Papers.h"
#include "support/SharedValues.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

using namespace Papers;

// Checks the paper-building functions directly, without any window. rentWorking turns dates, the
// stay's rent and the settlement day into the text of the rent working. settlementSlip and
// registrationCard build papers from plain facts, most of them made by slipFacts. stayRentOf finds
// the stay behind a check-out read from tf1, and writePdf's output is read back with pdfText and
// pdfFonts. init seeds one ended stay of 张三 and its recorded check-out, and cleanup drops the
// module, so each test starts from the same rows.
class PapersTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rentWorking_data();
    void rentWorking();
    void slipTexts_data();
    void slipTexts();
    void slipFootnoteNamesTheSettlementDay_data();
    void slipFootnoteNamesTheSettlementDay();
    void headAndNumber_data();
    void headAndNumber();
    void stayRentOfTheStay_data();
    void stayRentOfTheStay();
    void slipWorksTheRentFromTheEndOfFreeRent();
    void slipWrittenToPdf();
    void cardWrittenToPdf();
    void onePagePerPaper();
    void aTableCellPrintsItsAmountWhole();
    void unwritableFileIsReported();

private:
    // Builds the facts of the slip for 张三 without the database, with zj and hj as given and
    // settlement day 1 unless told otherwise.
    SettlementFacts slipFacts(const QString& zj, const QString& hj, const QString& settlementDay = "1") const;
    // Paths lie in the test's own folder, which goes away with the module.
    QString pdfPath(const QString& name) const { return m_module->folder.file(name); }
    // A copy of the file in the build's test output, to look at (never the source tree).
    static void keepCopy(const QString& path, const QString& name);

    // Made again for each test in init.
    std::unique_ptr<ConnectedModule> m_module;
};

void PapersTest::init()
{
    // jsr=1 makes the settlement day 1 for slips built from stored rows. field3 is left blank, and
    // the slip from those rows shows 自定义费3 in its place.
    m_module = std::make_unique<ConnectedModule>([](TestFolder& folder) {
        folder.writeGbk("login_sd.ini", QStringLiteral("[login1]\r\nip=\r\njsr=1\r\n"));
        folder.writeGbk("fields.ini",
                        QStringLiteral("[Ffield]\r\nfield1=水费\r\nfield2=电费\r\nfield3=\r\nfield4=卫生费\r\n"));
        folder.exec(QStringLiteral("insert into baseinfo(id, flag, code, name) values (10, 3, '10', '行政部')"));
        // Row 5 is an ended stay (istrue false) whose free rent ends on the check-in day, 11-20,
        // so free rent does not shorten the rent days unless a test changes mzrq.
        folder.exec(QStringLiteral(
            "insert into client_into(id, istrue, fwcode, xm, cph, dw, bm_id, xb, hj, xl, zw, sfzh, lxdh, yhzh, yj, "
            "yjqk, zj, zdy1, zdy4, flxz, rzrq, mzrq, csrq, memo1, grqkbz) values (5, false, 'A102', '张三', 'G001', "
            "'一车间', 10, '男', '广东省广州市', '大专', '班长', '440103199001011234', '13800000000', "
            "'6222000011112222', 500, '交', 300, 20, 12.5, '公', #2026-11-20 08:30:00#, #2026-11-20 08:30:00#, "
            "#1990-01-01 00:00:00#, '靠窗下铺', '上夜班，白天休息')"));
        // The stored total follows from the other columns: 150 + 20 + 0 + 12.5 − 500 = −317.5.
        // jsdh is the slip number that every reprint shows.
        folder.exec(QStringLiteral(
            "insert into tf1(xm, fwcode, cph, flxz, dw, yhzh, bm, rzrq, tfrq, zj, fields1, fields2, fields4, yj, "
            "hj, memo1, jsdh) values ('张三', 'A102', 'G001', '公', '一车间', '6222000011112222', '行政部', "
            "#2026-11-20 00:00:00#, #2026-12-16 09:15:00#, 150, 20, 0, 12.5, -500, -317.5, '钥匙已交回', "
            "'20261216-003')"));
    });
    Shared().operatorName = QStringLiteral("李管理");
}

void PapersTest::cleanup()
{
    m_module.reset();
}

SettlementFacts PapersTest::slipFacts(const QString& zj, const QString& hj, const QString& settlementDay) const
{
    // Check-in 11-20, check-out 12-16 09:15. With settlement day 1, rent runs from 12-01, which is
    // later than the check-in and the free-rent end, so 15 days give 300 × 15 / 30 = 150. Only a
    // zj of 150 then shows a working.
    CheckOutRow row;
    row.xm = QStringLiteral("张三");
    row.rzrq = ValueConversion::naive(QDate(2026, 11, 20));
    row.tfrq = ValueConversion::naive(QDate(2026, 12, 16), QTime(9, 15));
    row.zj = zj;
    // The third charge is an empty string; the slip prints it as 0.00.
    row.charges = {QStringLiteral("20"), QStringLiteral("0"), QString(), QStringLiteral("12.5")};
    row.yj = QStringLiteral("-500");
    row.hj = hj;
    // The stay rent is 300 with free rent ending on the check-in day, printed 12-16 by 李管理, with
    // no office name.
    return {row,
            {QStringLiteral("300"), QDate(2026, 11, 20)},
            settlementDay,
            {QStringLiteral("水费"), QStringLiteral("电费"), QStringLiteral("自定义费3"), QStringLiteral("卫生费")},
            QStringLiteral("李管理"),
            QDate(2026, 12, 16),
            QString()};
}

// Copies to the build's test output folder, which is made first if it does not exist.
void PapersTest::keepCopy(const QString& path, const QString& name)
{
    QDir().mkpath(QStringLiteral(QITANG_TEST_OUTPUT));
    const QString copy = QStringLiteral(QITANG_TEST_OUTPUT "/") + name;
    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    QFile::remove(copy);
    QFile::copy(path, copy);
}

// Rent days start at the latest of the last settlement day on or before the check-out, the
// check-in and the free-rent end. The working is empty whenever the stored rent differs from that
// computed amount or a needed input is missing.
void PapersTest::rentWorking_data()
{
    QTest::addColumn<QDate>("checkIn");
    QTest::addColumn<QDate>("freeRentEnd"); // invalid: none recorded
    QTest::addColumn<QDate>("checkOut");
    QTest::addColumn<QString>("monthlyRent"); // "-": not known
    QTest::addColumn<QString>("settlementDay");
    QTest::addColumn<QString>("storedRent");
    QTest::addColumn<QString>("working");
    const QDate september(2026, 9, 1);
    const QDate none;
    QTest::newRow("after the settlement day") << september << none << QDate(2026, 12, 16) << "300"
                                              << "1"
                                              << "150"
                                              << "标准月租 300.00 × 15/30 天 = 150.00";
    // Settlement day 20 and out on 12-05: the period began 11-20, which gives 15 days.
    QTest::newRow("before the settlement day") << september << none << QDate(2026, 12, 5) << "300"
                                               << "20"
                                               << "150"
                                               << "标准月租 300.00 × 15/30 天 = 150.00";
    // Out on the settlement day itself, the rent is the whole month rather than 0 days.
    QTest::newRow("whole month on the settlement day") << september << none << QDate(2026, 12, 1) << "300"
                                                       << "1"
                                                       << "300"
                                                       << "标准月租 300.00 整月 = 300.00";
    // 100 × 20 / 30 = 66.666…, rounded to 66.67.
    QTest::newRow("rounded to cents") << september << none << QDate(2026, 12, 21) << "100"
                                      << "1"
                                      << "66.67"
                                      << "标准月租 100.00 × 20/30 天 = 66.67";
    // The period began 11-25, but the check-in on 12-03 is later: 7 days to 12-10.
    QTest::newRow("checked in within the period: the days since")
        << QDate(2026, 12, 3) << none << QDate(2026, 12, 10) << "300"
        << "25"
        << "70"
        << "标准月租 300.00 × 7/30 天 = 70.00";
    QTest::newRow("free rent ends within the period: the days since")
        << QDate(2026, 11, 20) << QDate(2026, 12, 3) << QDate(2026, 12, 10) << "300"
        << "25"
        << "70"
        << "标准月租 300.00 × 7/30 天 = 70.00";
    // A free-rent end before the period starts changes nothing: 11-25 to 12-10 is 15 days.
    QTest::newRow("free rent ended in an earlier period")
        << QDate(2026, 10, 3) << QDate(2026, 11, 5) << QDate(2026, 12, 10) << "300"
        << "25"
        << "150"
        << "标准月租 300.00 × 15/30 天 = 150.00";
    // Free rent ending after the check-out leaves 0 days and an amount of 0.00.
    QTest::newRow("free rent past the check-out: nothing due")
        << QDate(2026, 11, 20) << QDate(2027, 1, 5) << QDate(2026, 12, 10) << "300"
        << "25"
        << "0"
        << "标准月租 300.00 × 0/30 天 = 0.00";
    // The computed 7 days give 70, not the stored 150, so no working is shown.
    QTest::newRow("stored as if from the settlement day, free rent since")
        << QDate(2026, 11, 20) << QDate(2026, 12, 3) << QDate(2026, 12, 10) << "300"
        << "25"
        << "150"
        << "";
    QTest::newRow("rent typed by hand") << september << none << QDate(2026, 12, 16) << "300"
                                        << "1"
                                        << "120"
                                        << "";
    QTest::newRow("rent corrected by a cent") << september << none << QDate(2026, 12, 16) << "300"
                                              << "1"
                                              << "150.01"
                                              << "";
    // Day 10 would give 6 days, or 60, which is not the stored 150.
    QTest::newRow("settlement day changed since") << september << none << QDate(2026, 12, 16) << "300"
                                                  << "10"
                                                  << "150"
                                                  << "";
    QTest::newRow("monthly rent not known") << september << none << QDate(2026, 12, 16) << "-"
                                            << "1"
                                            << "150"
                                            << "";
    // Day 0 counts the day of the month: 16 on 12-16, and 300 × 16 / 30 = 160.
    QTest::newRow("settlement day 0: the days of the month") << september << none << QDate(2026, 12, 16) << "300"
                                                             << "0"
                                                             << "160"
                                                             << "标准月租 300.00 × 16/30 天 = 160.00";
    QTest::newRow("settlement day not configured") << september << none << QDate(2026, 12, 16) << "300"
                                                   << ""
                                                   << "150"
                                                   << "";
    QTest::newRow("no check-out date") << september << none << QDate() << "300"
                                       << "1"
                                       << "150"
                                       << "";
    QTest::newRow("no check-in date") << QDate() << none << QDate(2026, 12, 16) << "300"
                                      << "1"
                                      << "150"
                                      << "";
}

void PapersTest::rentWorking()
{
    QFETCH(QDate, checkIn);
    QFETCH(QDate, freeRentEnd);
    QFETCH(QDate, checkOut);
    QFETCH(QString, monthlyRent);
    QFETCH(QString, settlementDay);
    QFETCH(QString, storedRent);
    QFETCH(QString, working);
    // The "-" in the data stands for an unknown monthly rent, passed as nullopt.
    const std::optional<QString> rent = monthlyRent == QLatin1String("-") ? std::nullopt : std::optional(monthlyRent);
    const auto at = [](QDate day, QTime time) {
        // An invalid date in the data becomes an invalid date-time, not midnight of some day.
        return day.isValid() ? ValueConversion::naive(day, time) : QDateTime();
    };
    // Check-in at 18:00 and check-out at 10:00 still give whole days, 7 for 12-03 to 12-10, so
    // only the dates count.
    QCOMPARE(Papers::rentWorking(at(checkIn, QTime(18, 0)), at(checkOut, QTime(10, 0)), {rent, freeRentEnd},
                                 settlementDay, storedRent),
             working);
}

// The sign of hj chooses the label: negative is paid back (应退), zero or positive is received (应收).
// The figures and the capital amount are printed without the sign.
void PapersTest::slipTexts_data()
{
    QTest::addColumn<QString>("zj");
    QTest::addColumn<QString>("hj");
    QTest::addColumn<QString>("rentWorking");
    QTest::addColumn<QString>("totalLabel");
    QTest::addColumn<QString>("figures");
    QTest::addColumn<QString>("capital");
    QTest::newRow("deposit exceeds the charges: paid back") << "150"
                                                            << "-317.5"
                                                            << "标准月租 300.00 × 15/30 天 = 150.00"
                                                            << "合计（应退）"
                                                            << "¥317.50"
                                                            << "人民币叁佰壹拾柒元伍角整";
    QTest::newRow("charges exceed the deposit: received") << "150"
                                                          << "350"
                                                          << "标准月租 300.00 × 15/30 天 = 150.00"
                                                          << "合计（应收）"
                                                          << "¥350.00"
                                                          << "人民币叁佰伍拾元整";
    QTest::newRow("nothing either way") << "150"
                                        << "0"
                                        << "标准月租 300.00 × 15/30 天 = 150.00"
                                        << "合计（应收）"
                                        << "¥0.00"
                                        << "人民币零元整";
    // An empty hj gives no total at all, not a zero one.
    QTest::newRow("no total recorded: none printed") << "150"
                                                     << ""
                                                     << "标准月租 300.00 × 15/30 天 = 150.00"
                                                     << ""
                                                     << ""
                                                     << "";
    // A zj of 480 matches no computed rent, so the rent line has no working.
    QTest::newRow("rent typed by hand shows the amount alone") << "480"
                                                               << "12.5"
                                                               << ""
                                                               << "合计（应收）"
                                                               << "¥12.50"
                                                               << "人民币壹拾贰元伍角整";
}

void PapersTest::slipTexts()
{
    QFETCH(QString, zj);
    QFETCH(QString, hj);
    QFETCH(QString, rentWorking);
    QFETCH(QString, totalLabel);
    QFETCH(QString, figures);
    QFETCH(QString, capital);
    const Paper slip = settlementSlip(slipFacts(zj, hj));
    QCOMPARE(slip.title, QStringLiteral("退房结算单"));
    QCOMPARE(slip.heading, QStringLiteral("栖棠居务"));
    QCOMPARE(slip.workingHeader, QStringLiteral("计算"));
    QStringList lines;
    for (const AmountLine& line : slip.amounts)
        lines << line.item + u'|' + line.working + u'|' + line.amount;
    // The rent amount is zj to two decimals. Each caption pairs with the charge in the same place.
    // The deposit line shows −500.00 with its own working text.
    QCOMPARE(lines, (QStringList{"房租|" + rentWorking + "|" + QString::number(zj.toDouble(), 'f', 2), "水费||20.00",
                                 "电费||0.00", "自定义费3||0.00", "卫生费||12.50",
                                 "退还押金|押金 500.00 退还，从合计中扣除|-500.00"}));
    // The footnote explains the working, so it is there exactly when a working is shown.
    QCOMPARE(slip.footnote.isEmpty(), rentWorking.isEmpty());
    QCOMPARE(slip.total.has_value(), !totalLabel.isEmpty());
    if (slip.total) {
        QCOMPARE(slip.total->label, totalLabel);
        QCOMPARE(slip.total->figures, figures);
        QCOMPARE(slip.total->capital, capital);
    }
    QCOMPARE(slip.operatorName, QStringLiteral("李管理"));
    QCOMPARE(slip.printedOn, QStringLiteral("2026-12-16"));
    QCOMPARE(slip.signatures, (QStringList{"退房人签名", "经办人签名"}));
}

void PapersTest::slipFootnoteNamesTheSettlementDay_data()
{
    QTest::addColumn<QString>("settlementDay");
    QTest::addColumn<QString>("zj");
    QTest::addColumn<QString>("footnote");
    QTest::newRow("day 1") << "1"
                           << "150"
                           << "房租自每月 1 日结算，每月按 30 天计。";
    // Settlement day 0 is worded as the start of the month, not as "day 0".
    QTest::newRow("day 0 is the turn of the month") << "0"
                                                    << "160"
                                                    << "房租自每月月初结算，每月按 30 天计。";
    QTest::newRow("rent typed by hand: no working, no footnote") << "1"
                                                                 << "120"
                                                                 << "";
}

void PapersTest::slipFootnoteNamesTheSettlementDay()
{
    QFETCH(QString, settlementDay);
    QFETCH(QString, zj);
    QFETCH(QString, footnote);
    // hj is fixed at 0 because only the footnote is compared.
    QCOMPARE(settlementSlip(slipFacts(zj, QStringLiteral("0"), settlementDay)).footnote, footnote);
}

// A blank or empty office name falls back to the program's name. An empty jsdh gives an empty
// number.
void PapersTest::headAndNumber_data()
{
    QTest::addColumn<QString>("officeName");
    QTest::addColumn<QString>("jsdh");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("number");
    QTest::newRow("the organisation's name, numbered") << "江东纺织厂宿舍办"
                                                       << "20261216-003"
                                                       << "江东纺织厂宿舍办"
                                                       << "20261216-003";
    QTest::newRow("no name set: the program's") << ""
                                                << "20261216-003"
                                                << "栖棠居务"
                                                << "20261216-003";
    QTest::newRow("blanks are no name") << "   "
                                        << ""
                                        << "栖棠居务"
                                        << "";
    QTest::newRow("a check-out recorded without a number prints none") << "江东纺织厂宿舍办"
                                                                       << ""
                                                                       << "江东纺织厂宿舍办"
                                                                       << "";
}

void PapersTest::headAndNumber()
{
    QFETCH(QString, officeName);
    QFETCH(QString, jsdh);
    QFETCH(QString, heading);
    QFETCH(QString, number);
    SettlementFacts facts = slipFacts(QStringLiteral("150"), QStringLiteral("0"));
    facts.officeName = officeName;
    facts.row.jsdh = jsdh;
    const Paper slip = settlementSlip(facts);
    QCOMPARE(slip.heading, heading);
    QCOMPARE(slip.number, number);
    // The card takes its heading by the same rule as the slip but never prints a number.
    const Paper card =
        registrationCard({CheckInRow{}, facts.chargeCaptions, facts.operatorName, facts.printedOn, officeName});
    QCOMPARE(card.heading, heading);
    QVERIFY(card.number.isEmpty());
}

// Extra check-in rows go in as (id, istrue, fwcode, xm, zj, rzrq, mzrq). A stay matches on bed,
// name and check-in day, but not on the time of day. Matching stays that disagree give neither a
// rent nor a free-rent end.
void PapersTest::stayRentOfTheStay_data()
{
    QTest::addColumn<QString>("more");        // further check-in rows
    QTest::addColumn<QString>("freeRentEnd"); // the stay's free rent changed to this first; "" as it is
    QTest::addColumn<QString>("rent");        // "-": none
    QTest::addColumn<QDate>("foundFreeRentEnd");
    QTest::newRow("the one stay") << ""
                                  << ""
                                  << "300" << QDate(2026, 11, 20);
    QTest::newRow("the same stay entered twice")
        << "(6, false, 'A102', '张三', 300.00, #2026-11-20 18:00:00#, #2026-11-20 18:00:00#)"
        << ""
        << "300" << QDate(2026, 11, 20);
    QTest::newRow("two stays that disagree on the rent")
        << "(6, false, 'A102', '张三', 280, #2026-11-20 18:00:00#, #2026-11-20 18:00:00#)"
        << ""
        << "-" << QDate();
    QTest::newRow("two stays that disagree on the free rent")
        << "(6, false, 'A102', '张三', 300, #2026-11-20 18:00:00#, #2026-12-01 00:00:00#)"
        << ""
        << "-" << QDate();
    // Check-in on 11-21 instead of 11-20, bed A103, and the name 张三丰 each fail to match. So does a
    // stay with a different check-in time but a different bed or name; the 300 of row 5 stands.
    QTest::newRow("another day, bed or name does not count")
        << "(6, false, 'A102', '张三', 280, #2026-11-21 00:00:00#, null), (7, false, 'A103', '张三', 280, "
           "#2026-11-20 08:00:00#, null), (8, false, 'A102', '张三丰', 280, #2026-11-20 08:00:00#, null)"
        << ""
        << "300" << QDate(2026, 11, 20);
    QTest::newRow("free rent into December") << ""
                                             << "#2026-12-03 00:00:00#"
                                             << "300" << QDate(2026, 12, 3);
    QTest::newRow("no free rent recorded") << ""
                                           << "null"
                                           << "300" << QDate();
}

void PapersTest::stayRentOfTheStay()
{
    QFETCH(QString, more);
    QFETCH(QString, freeRentEnd);
    QFETCH(QString, rent);
    QFETCH(QDate, foundFreeRentEnd);
    // execSqlite takes the rows in SQLite's own form, so false becomes 0 and the #…# dates become
    // quoted text.
    if (!more.isEmpty())
        m_module->folder.execSqlite(
            QStringLiteral("insert into client_into(id, istrue, fwcode, xm, zj, rzrq, mzrq) values ") +
            QString(more).replace(QStringLiteral("false"), QStringLiteral("0")).replace(u'#', u'\''));
    if (!freeRentEnd.isEmpty())
        m_module->folder.exec(QStringLiteral("update client_into set mzrq=") + freeRentEnd +
                              QStringLiteral(" where id=5"));
    Dataset& checkOuts = m_module->dm->checkOuts;
    checkOuts.setSql(QStringLiteral("select * from tf1"));
    checkOuts.open();
    const StayRent found = stayRentOf(m_module->dm->connection, checkOutRowOf(checkOuts));
    // The rent is compared as a number, so 300.00 and 300 both give "300".
    QCOMPARE(found.monthlyRent ? QString::number(found.monthlyRent->toDouble()) : QStringLiteral("-"), rent);
    QCOMPARE(found.freeRentEnd, foundFreeRentEnd);
}

// The slip of a recorded check-out works the rent from the end of the stay's free rent: in on
// 11-20, free until 12-03, out on 12-16 with settlement day 1: 13 days.
void PapersTest::slipWorksTheRentFromTheEndOfFreeRent()
{
    m_module->folder.exec(QStringLiteral("update client_into set mzrq=#2026-12-03 00:00:00# where id=5"));
    // The stored zj must equal the 13-day amount, 300 × 13 / 30 = 130, or the slip would show no
    // working.
    m_module->folder.exec(QStringLiteral("update tf1 set zj=130"));
    Dataset& checkOuts = m_module->dm->checkOuts;
    checkOuts.setSql(QStringLiteral("select * from tf1"));
    checkOuts.open();
    const CheckOutRow row = checkOutRowOf(checkOuts);
    const Paper slip = settlementSlip(settlementFactsOf(row, stayRentOf(m_module->dm->connection, row)));
    QCOMPARE(slip.amounts.constFirst().item, QStringLiteral("房租"));
    QCOMPARE(slip.amounts.constFirst().working, QStringLiteral("标准月租 300.00 × 13/30 天 = 130.00"));
    QCOMPARE(slip.amounts.constFirst().amount, QStringLiteral("130.00"));
}

void PapersTest::slipWrittenToPdf()
{
    // A set office name becomes the slip's heading in place of the program's name.
    Shared().officeName = QStringLiteral("江东纺织厂宿舍办");
    Dataset& checkOuts = m_module->dm->checkOuts;
    checkOuts.setSql(QStringLiteral("select * from tf1"));
    checkOuts.open();
    const CheckOutRow row = checkOutRowOf(checkOuts);
    // Builds the slip the way a reprint does: the row from tf1, then the stay's rent looked up in
    // client_into.
    const Paper slip = settlementSlip(settlementFactsOf(row, stayRentOf(m_module->dm->connection, row)));
    const QString path = pdfPath("slip.pdf");
    QString error;
    // On failure the error text is shown as the reason.
    QVERIFY2(writePdf(path, {slip}, &error), qPrintable(error));
    keepCopy(path, QStringLiteral("settlement-slip.pdf"));

    const QString text = pdfText(path);
    for (const char* expected : {"江东纺织厂宿舍办",
                                 "退房结算单",
                                 "结算单号：20261216-003",
                                 "张三",
                                 "G001",
                                 "一车间",
                                 "行政部",
                                 "A102",
                                 "2026-11-20",
                                 "2026-12-16",
                                 "标准月租 300.00 × 15/30 天 = 150.00",
                                 "水费",
                                 "电费",
                                 "自定义费3",
                                 "卫生费",
                                 "12.50",
                                 "-500.00",
                                 "合计（应退）",
                                 "¥317.50",
                                 "大写：人民币叁佰壹拾柒元伍角整",
                                 "钥匙已交回",
                                 "李管理",
                                 "退房人签名",
                                 "经办人签名",
                                 "房租自每月 1 日结算"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)),
                 qPrintable(QString::fromUtf8(expected) + QStringLiteral(" not in:\n") + text));
    // The extracted text has one form feed for each page, so one form feed means one page.
    QCOMPARE(text.count(u'\f'), 1); // one page

    // The Chinese font travels in the file: it prints the same on a machine without it.
    const QStringList fonts = pdfFonts(path).split(u'\n').filter(QStringLiteral("CJK"));
    QVERIFY(!fonts.isEmpty());
    for (const QString& font : fonts)
        QVERIFY2(font.simplified().split(u' ').contains(QStringLiteral("yes")), qPrintable(font));
}

void PapersTest::cardWrittenToPdf()
{
    Dataset& checkIns = m_module->dm->residents;
    checkIns.setSql(QStringLiteral("select * from client_into where id=5"));
    checkIns.open();
    QStringList captions;
    // The captions come from fields.ini through the shared values, so the third is whatever they
    // give for the blank field3.
    for (int i = 1; i <= 4; ++i)
        captions << Shared().fieldCaption(i);
    const Paper card =
        registrationCard({checkInRowOf(checkIns), captions, QStringLiteral("李管理"), QDate(2026, 11, 20), QString()});
    const QString path = pdfPath("card.pdf");
    QVERIFY(writePdf(path, {card}));
    keepCopy(path, QStringLiteral("registration-card.pdf"));

    const QString text = pdfText(path);
    for (const char* expected : {"栖棠居务",
                                 "入住登记表",
                                 "张三",
                                 "G001",
                                 "男",
                                 "1990-01-01",
                                 "440103199001011234",
                                 "广东省广州市",
                                 "大专",
                                 "班长",
                                 "13800000000",
                                 "6222000011112222",
                                 "一车间",
                                 "行政部",
                                 "公",
                                 "A102",
                                 "2026-11-20",
                                 "押金情况：交",
                                 "500.00",
                                 "300.00",
                                 "水费",
                                 "20.00",
                                 "卫生费",
                                 "12.50",
                                 "靠窗下铺",
                                 "上夜班，白天休息",
                                 "入住人签名",
                                 "李管理"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)),
                 qPrintable(QString::fromUtf8(expected) + QStringLiteral(" not in:\n") + text));
}

void PapersTest::aTableCellPrintsItsAmountWhole()
{
    // A custom charge's column of the charge sheet is about 9.3 mm wide inside its padding; a
    // total of seven digits is set smaller until it fits, never cut.
    QImage page(2970, 2100, QImage::Format_RGB32); // A4 landscape at 10 dots a millimetre
    page.setDotsPerMeterX(10000);
    page.setDotsPerMeterY(10000);
    // 7 points, measured on a page of 10 dots per millimetre, so the 9.3 mm column is 93 dots
    // wide.
    const QFont font(QStringLiteral("Noto Sans CJK SC"), 7);
    const qreal width = 93; // 9.3 mm
    const QList<std::pair<QString, bool>> amounts{
        {"20.00", false}, {"10000.00", true}, {"1234567.00", true}}; // the amount, set smaller
    for (const auto& [amount, smaller] : amounts) {
        // Fitted against the page device, so the width in dots matches the page's resolution.
        const QFont fitted = fittedFont(amount, font, width, &page);
        QVERIFY2(QFontMetricsF(fitted, &page).horizontalAdvance(amount) <= width, qPrintable(amount));
        // The size is reduced only when the amount does not fit, never by default.
        QCOMPARE(fitted.pointSizeF() < font.pointSizeF(), smaller);
    }
}

void PapersTest::onePagePerPaper()
{
    const Paper slip = settlementSlip(slipFacts(QStringLiteral("150"), QStringLiteral("-317.5")));
    SettlementFacts other = slipFacts(QStringLiteral("150"), QStringLiteral("-317.5"));
    other.row.xm = QStringLiteral("李四");
    const QString path = pdfPath("slips.pdf");
    // The same slip twice with another in between: each paper gets its own page, even a repeat.
    QVERIFY(writePdf(path, {slip, settlementSlip(other), slip}));
    // Empty pieces are skipped, so the form feed after the last page adds no empty page.
    const QStringList pages = pdfText(path).split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 3);
    QVERIFY(pages[0].contains(QStringLiteral("张三")));
    QVERIFY(pages[1].contains(QStringLiteral("李四")) && !pages[1].contains(QStringLiteral("张三")));
}

void PapersTest::unwritableFileIsReported()
{
    // The folder does not exist, so the file cannot be created.
    const QString path = pdfPath("no such folder/slip.pdf");
    QString error;
    QVERIFY(!writePdf(path, {settlementSlip(slipFacts(QStringLiteral("150"), QStringLiteral("0")))}, &error));
    // The error names the file that could not be written.
    QVERIFY(error.contains(QStringLiteral("slip.pdf")));
    // A failed write leaves no file behind.
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(PapersTest)
#include "tst_papers.moc"
