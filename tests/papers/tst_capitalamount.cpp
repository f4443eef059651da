// Amounts in Chinese capital figures as receipts write them: one 零 for places skipped between
// figures (also across the 万 and 亿 sections), 元 / 角 / 分, 整 when there are no 分, 负 before
// a negative amount.

#include "papers/CapitalAmount.h"

#include <QtTest>

// Table-driven: every data row is one amount in cents and the exact capital string
// Papers::capitalAmount must return for it.
class CapitalAmountTest : public QObject {
    Q_OBJECT

private slots:
    void capitalAmount_data();
    void capitalAmount();
};

void CapitalAmountTest::capitalAmount_data()
{
    // Cents as a 64-bit integer: 100 is one yuan, 10 is one 角.
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("capital");
    QTest::newRow("zero") << qint64(0) << "零元整";
    QTest::newRow("one yuan") << qint64(100) << "壹元整";
    QTest::newRow("ten keeps 壹") << qint64(1000) << "壹拾元整";
    QTest::newRow("fifteen") << qint64(1500) << "壹拾伍元整";
    QTest::newRow("hundred") << qint64(10000) << "壹佰元整";
    QTest::newRow("thousand") << qint64(100000) << "壹仟元整";
    QTest::newRow("ten thousand") << qint64(1000000) << "壹万元整";
    QTest::newRow("hundred million") << qint64(10000000000) << "壹亿元整";
    QTest::newRow("settlement total") << qint64(35000) << "叁佰伍拾元整";
    QTest::newRow("jiao only") << qint64(50) << "伍角整";
    QTest::newRow("fen only") << qint64(6) << "陆分";
    QTest::newRow("jiao and fen") << qint64(56) << "伍角陆分";
    QTest::newRow("yuan and jiao") << qint64(1250) << "壹拾贰元伍角整";
    QTest::newRow("yuan, jiao and fen") << qint64(123456) << "壹仟贰佰叁拾肆元伍角陆分";
    // 1000.05 yuan: the 角 place is 0 between 元 and 分, so one 零 stands for it.
    QTest::newRow("jiao skipped before fen") << qint64(100005) << "壹仟元零伍分";
    // 1680.32 yuan: the units place is 0 but 元 follows straight on and no 零 is written before 角.
    QTest::newRow("yuan place zero before jiao") << qint64(168032) << "壹仟陆佰捌拾元叁角贰分";
    QTest::newRow("zero between hundreds and units") << qint64(10100) << "壹佰零壹元整";
    QTest::newRow("zeros between thousands and units") << qint64(100100) << "壹仟零壹元整";
    QTest::newRow("zero between tens and hundreds") << qint64(101000) << "壹仟零壹拾元整";
    QTest::newRow("ten thousand and ten") << qint64(1001000) << "壹万零壹拾元整";
    // 11 000 yuan: no place is skipped between 万 and 仟, so there is no 零.
    QTest::newRow("ten thousand and a thousand, no 零") << qint64(1100000) << "壹万壹仟元整";
    QTest::newRow("hundred thousand and five thousand") << qint64(10500000) << "壹拾万伍仟元整";
    QTest::newRow("million and five hundred") << qint64(100050000) << "壹佰万零伍佰元整";
    QTest::newRow("ten million and one") << qint64(1000000100) << "壹仟万零壹元整";
    QTest::newRow("hundred million and one") << qint64(10000000100) << "壹亿零壹元整";
    QTest::newRow("hundred million and ten thousand") << qint64(10001000000) << "壹亿零壹万元整";
    QTest::newRow("hundred million and ten million, no 零") << qint64(11000000000) << "壹亿壹仟万元整";
    QTest::newRow("ten billion and a million") << qint64(1000100000000) << "壹佰亿零壹佰万元整";
    QTest::newRow("trillion") << qint64(100000000000000) << "壹万亿元整";
    QTest::newRow("every place") << qint64(12345678987) << "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元捌角柒分";
    QTest::newRow("negative") << qint64(-35000) << "负叁佰伍拾元整";
    QTest::newRow("negative fen") << qint64(-5) << "负伍分";
    QTest::newRow("negative with jiao skipped") << qint64(-100005) << "负壹仟元零伍分";
    // 92 233 720 368 547 758.08: the part above 亿 is itself written with 亿.
    QTest::newRow("most negative") << std::numeric_limits<qint64>::min()
                                   << "负玖亿贰仟贰佰叁拾叁万柒仟贰佰零叁亿陆仟捌佰伍拾肆万柒仟柒佰伍拾捌元零捌分";
}

void CapitalAmountTest::capitalAmount()
{
    QFETCH(qint64, cents);
    QFETCH(QString, capital);
    QCOMPARE(Papers::capitalAmount(cents), capital);
}

// No QApplication is created; the function under test needs none.
QTEST_APPLESS_MAIN(CapitalAmountTest)
#include "tst_capitalamount.moc"
