// The charge sheet's workbook read back cell by cell: the title and posted state, the column
// captions, a line's numbers and their format, each group's heading and subtotals, an
// adjustment in its resident's group, the grand total; a failed write leaves nothing behind.

#include "charges/ChargeSheet.h"
#include "charges/ChargeWorkbook.h"
#include "common/TestFolder.h"
#include "common/XlsxReader.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

namespace {

ChargeLine line(const QString& unit, const QString& department, const QString& staff, const QString& name, int days,
                qint64 rent, std::array<qint64, 4> charges, std::array<qint64, 2> fees, const QString& reason = {})
{
    ChargeLine l;
    l.unit = unit;
    l.department = department;
    l.staffNumber = staff;
    l.name = name;
    l.bed = QStringLiteral("A-%1").arg(staff);
    l.account = QStringLiteral("6222%1").arg(staff);
    l.days = days;
    l.rent = rent;
    l.charges = charges;
    l.sharedFees = fees;
    l.total = rent;
    for (qint64 c : charges)
        l.total += c;
    for (qint64 f : fees)
        l.total += f;
    l.reason = reason;
    return l;
}

// Two units; the first with two departments.
ChargeSheet sampleSheet()
{
    ChargeSheet sheet;
    sheet.month = *ChargeMonths::parse(QStringLiteral("2026-12"));
    sheet.settlementDay = 25;
    sheet.periodFirstDay = QDate(2026, 11, 26);
    sheet.periodLastDay = QDate(2026, 12, 25);
    sheet.lines << line("一厂", "装配", "1001", "张三", 30, 30000, {1000, 0, 250, 0}, {1234, 567})
                << line("一厂", "装配", "1002", "李四", 10, 10000, {1000, 0, 0, 0}, {1234, 567},
                        QStringLiteral("2026-12-16 入住"))
                << line("一厂", "后勤", "1003", "王五", 30, 45050, {0, 0, 0, 0}, {0, 0})
                << line("二厂", "仓储", "2001", "赵六", 30, 30000, {0, 500, 0, 0}, {100, 0});
    return sheet;
}

} // namespace

class TestChargeWorkbook : public QObject {
    Q_OBJECT

private slots:
    void writesTheSheetByUnitAndDepartment()
    {
        TestFolder folder(false);
        ChargeSheet sheet = sampleSheet();
        sheet.posted = true;
        sheet.postedAt = QDateTime(QDate(2026, 12, 26), QTime(9, 30));
        sheet.postedBy = QStringLiteral("system");
        ChargeLine adjustment = line("一厂", "装配", "1002", "李四", 0, 0, {}, {});
        adjustment.kind = ChargeLine::Kind::Adjustment;
        adjustment.total = -2500;
        adjustment.reason = QStringLiteral("多扣水费退回");
        sheet.adjustments << adjustment;

        const QString path = folder.file("收费表.xlsx");
        QString error;
        QVERIFY2(ChargeWorkbook::write(path, sheet, {"管理费", "网费", "空调费", "其他"}, &error), qPrintable(error));
        const XlsxReader book(path);
        QVERIFY2(book.isValid(), qPrintable(book.error()));

        QCOMPARE(book.cell(0, 0).value, QStringLiteral("2026年12月 月度收费表"));
        QVERIFY(book.rowValues(0).join('|').contains(QStringLiteral("已入账（2026-12-26 09:30，操作员 system）")));
        QCOMPARE(book.rowValues(1),
                 QStringList({"工号", "姓名", "部门", "铺位编号", "天数", "房租", "管理费", "网费", "空调费", "其他",
                              "开水器公摊电费", "外用冷水公摊水费", "合计", "账号", "说明"}));

        // 一厂: heading, 装配's two lines and the adjustment, its subtotal, 后勤's line and
        // subtotal, the unit's subtotal; then 二厂 likewise; the grand total last.
        QStringList firstColumn;
        for (int row = 2; row < book.rowCount(); ++row)
            firstColumn << book.cell(row, 0).value;
        QCOMPARE(firstColumn, QStringList({"单位：一厂", "1001", "1002", "1002", "部门小计", "1003", "部门小计",
                                           "单位合计", "单位：二厂", "2001", "部门小计", "单位合计", "总计"}));

        // A line: numbers with two decimals, the reason in the last column.
        const int li = 4;
        QCOMPARE(book.rowValues(li).mid(0, 4), QStringList({"1002", "李四", "装配", "A-1002"}));
        QVERIFY(book.cell(li, 4).isNumber());
        QCOMPARE(book.cell(li, 4).number(), 10.0);
        for (int column = 5; column <= 12; ++column) {
            QVERIFY2(book.cell(li, column).isNumber(), qPrintable(QString::number(column)));
            QCOMPARE(book.cell(li, column).format, QStringLiteral("0.00"));
        }
        QCOMPARE(book.cell(li, 5).number(), 100.0);
        QCOMPARE(book.cell(li, 10).number(), 12.34);
        QCOMPARE(book.cell(li, 12).number(), 128.01);
        QCOMPARE(book.cell(li, 13).value, QStringLiteral("62221002"));
        QCOMPARE(book.cell(li, 14).value, QStringLiteral("2026-12-16 入住"));

        // The adjustment: only its amount, and its reason.
        QVERIFY(!book.cell(5, 5).exists);
        QCOMPARE(book.cell(5, 12).number(), -25.0);
        QCOMPARE(book.cell(5, 14).value, QStringLiteral("调整：多扣水费退回"));

        // 装配's subtotal counts the adjustment; the unit's holds both departments.
        QCOMPARE(book.cell(6, 2).value, QStringLiteral("装配"));
        QCOMPARE(book.cell(6, 5).number(), 400.0);
        QCOMPARE(book.cell(6, 6).number(), 20.0);
        QCOMPARE(book.cell(6, 12).number(), 433.52);
        QCOMPARE(book.cell(9, 1).value, QStringLiteral("一厂"));
        QCOMPARE(book.cell(9, 12).number(), 884.02);
        QCOMPARE(book.cell(9, 11).format, QStringLiteral("0.00"));

        const int last = book.rowCount() - 1;
        QCOMPARE(book.cell(last, 5).number(), 1150.50);
        QCOMPARE(book.cell(last, 12).number(), sheet.total() / 100.0);
        QCOMPARE(book.cell(last, 12).number(), 1190.02);
    }

    void anUnpostedSheetSaysSo()
    {
        TestFolder folder(false);
        const QString path = folder.file("book.xlsx");
        QVERIFY(ChargeWorkbook::write(path, sampleSheet(), {}, nullptr));
        const XlsxReader book(path);
        QVERIFY(book.rowValues(0).contains(QStringLiteral("未入账")));
        QCOMPARE(book.cell(1, 6).value, QStringLiteral("自定义费1"));
    }

    void aFailedWriteLeavesTheOldFileAndNoScratch()
    {
        TestFolder folder(false);
        const QString path = folder.file("收费表.xlsx");
        folder.writeBytes("收费表.xlsx", "old");
        QString error;
        QVERIFY(!ChargeWorkbook::write(folder.file("missing/收费表.xlsx"), sampleSheet(), {}, &error));
        QCOMPARE(error, QStringLiteral("文件夹不存在"));

        // A folder of the target's name cannot be replaced; nothing else appears beside it.
        QVERIFY(QDir(folder.path()).mkdir("folder.xlsx"));
        const QStringList before =
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY(!ChargeWorkbook::write(folder.file("folder.xlsx"), sampleSheet(), {}, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        QCOMPARE(folder.readBytes("收费表.xlsx"), QByteArray("old"));

        // Written over, the old file is replaced whole, readable as any other file.
        QVERIFY(ChargeWorkbook::write(path, sampleSheet(), {}, &error));
        QVERIFY(XlsxReader(path).isValid());
        QVERIFY(QFileInfo(path).permissions().testFlag(QFile::ReadOther));
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
};

QTEST_GUILESS_MAIN(TestChargeWorkbook)
#include "tst_chargeworkbook.moc"
