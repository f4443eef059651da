/*
 * Builds the texts of three printed papers from plain fact structs, without painting anything: the
 * check-out settlement slip, the check-in registration card and the bed move slip. Each builder
 * fills in the heading, title, particulars, amount lines, operator, print date and signature
 * captions; the four custom charges are captioned by their position. Every amount goes through
 * money(), which reformats what Settlement::cents can parse and keeps any other text trimmed. The
 * settlement slip also gets the rent's working from rentWorking, which shows it only when
 * recomputing the rent from the dates, the monthly rent and the settlement day gives back the
 * stored amount.
 */
#include "papers/Paper.h"

#include "papers/CapitalAmount.h"
#include "support/RentPeriods.h"
#include "support/Settlement.h"

namespace Papers {

QString headingOf(const QString& officeName)
{
    const QString name = officeName.trimmed();
    // A blank or whitespace-only office name falls back to the fixed heading.
    return name.isEmpty() ? QStringLiteral("栖棠居务") : name;
}

namespace {

using Settlement::centsText;

QString dateText(const QDateTime& value)
{
    // An invalid date prints as empty text, not as a placeholder.
    return value.isValid() ? value.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString printedOn(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QString money(const QString& amount)
{
    const std::optional<qint64> cents = Settlement::cents(amount);
    // Text that does not parse as an amount is printed as typed, only trimmed.
    return cents ? centsText(*cents) : amount.trimmed();
}

QString rentWorking(const QDateTime& checkIn, const QDateTime& checkOut, const StayRent& stay,
                    const QString& settlementDay, const QString& storedRent)
{
    const std::optional<int> day = Settlement::settlementDay(settlementDay);
    const std::optional<QString>& monthlyRent = stay.monthlyRent;
    // If any input is missing the result is empty, and the slip then shows the amount alone.
    if (!checkIn.isValid() || !checkOut.isValid() || !monthlyRent || !day || monthlyRent->trimmed().isEmpty())
        return QString();
    const QDate start = RentPeriods::chargeableStart(checkIn.date(), stay.freeRentEnd);
    const int days = RentPeriods::checkOutRentDays(start, checkOut.date(), *day);
    const std::optional<QString> computed = Settlement::rentForDays(days, *monthlyRent);
    const std::optional<qint64> stored = Settlement::cents(storedRent);
    // The working is kept only when the computed rent equals the stored rent in cents. A rent
    // typed by hand gives empty text, so the slip never prints arithmetic that fails to reach the
    // printed amount.
    if (!computed || !stored || Settlement::cents(*computed) != stored)
        return QString();
    const QString rent = money(*monthlyRent);
    // A full period prints "整月" instead of a fraction. Otherwise a monthly rent of 300.00 over 15
    // days reads "标准月租 300.00 × 15/30 天 = 150.00".
    if (days == RentPeriods::kDaysInPeriod)
        return QStringLiteral("标准月租 %1 整月 = %2").arg(rent, centsText(*stored));
    return QStringLiteral("标准月租 %1 × %2/30 天 = %3").arg(rent, QString::number(days), centsText(*stored));
}

Paper settlementSlip(const SettlementFacts& facts)
{
    const CheckOutRow& row = facts.row;
    Paper paper;
    paper.heading = headingOf(facts.officeName);
    paper.title = QStringLiteral("退房结算单");
    paper.number = row.jsdh.trimmed();
    paper.workingHeader = QStringLiteral("计算");
    paper.particulars = {
        {QStringLiteral("姓名"), row.xm},
        {QStringLiteral("工号"), row.cph},
        {QStringLiteral("单位"), row.dw},
        {QStringLiteral("部门"), row.bm},
        {QStringLiteral("分类性质"), row.flxz},
        {QStringLiteral("铺位编号"), row.fwcode},
        {QStringLiteral("入住日期"), dateText(row.rzrq)},
        {QStringLiteral("退房日期"), dateText(row.tfrq)},
    };

    // The working is worked out once; whether it is empty also decides the footnote below.
    const QString working = rentWorking(row.rzrq, row.tfrq, facts.stay, facts.settlementDay, row.zj);
    paper.amounts << AmountLine{QStringLiteral("房租"), working, money(row.zj)};
    // There are always exactly four charge lines; value(i) gives empty caption and amount texts
    // when either list is shorter.
    for (int i = 0; i < 4; ++i)
        paper.amounts << AmountLine{facts.chargeCaptions.value(i), QString(), money(row.charges.value(i))};
    const std::optional<qint64> depositBack = Settlement::cents(row.yj);
    // The deposit is stored as a negative amount, and the working shows it negated: "-500" becomes
    // 500.00. A zero or unparsable deposit gets no working.
    paper.amounts << AmountLine{QStringLiteral("退还押金"),
                                depositBack && *depositBack != 0
                                    ? QStringLiteral("押金 %1 退还，从合计中扣除").arg(centsText(-*depositBack))
                                    : QString(),
                                money(row.yj)};
    // The arrears line appears only when qf parses to a non-zero amount.
    if (const std::optional<qint64> owed = Settlement::cents(row.qf); owed && *owed != 0)
        paper.amounts << AmountLine{QStringLiteral("以前欠费"), QStringLiteral("已入账月份的现金欠费，计入合计"),
                                    money(row.qf)};
    if (!working.isEmpty()) {
        // Day 0 settles at the turn of the month: the days due count from the first.
        const int day = *Settlement::settlementDay(facts.settlementDay);
        paper.footnote = day == 0 ? QStringLiteral("房租自每月月初结算，每月按 30 天计。")
                                  : QStringLiteral("房租自每月 %1 日结算，每月按 30 天计。").arg(day);
    }

    // A total never computed (left empty) is not printed as nothing due.
    const std::optional<qint64> total = row.hj.trimmed().isEmpty() ? std::nullopt : Settlement::cents(row.hj);
    if (total) {
        // The sign picks the label, and both amounts are printed without it: hj "-120.50" gives
        // 合计（应退）, "¥120.50" and the capital figures of 12050 cents.
        const qint64 due = *total < 0 ? -*total : *total;
        paper.total = PaperTotal{*total < 0 ? QStringLiteral("合计（应退）") : QStringLiteral("合计（应收）"),
                                 QStringLiteral("¥") + centsText(due), QStringLiteral("人民币") + capitalAmount(due)};
    }
    // The settlement slip carries the stay note only when it has text; the registration card
    // always carries both of its notes.
    if (!row.memo1.trimmed().isEmpty())
        paper.notes << PaperField{QStringLiteral("住宿期间情况"), row.memo1};
    paper.operatorName = facts.operatorName;
    paper.printedOn = printedOn(facts.printedOn);
    paper.signatures = {QStringLiteral("退房人签名"), QStringLiteral("经办人签名")};
    return paper;
}

Paper registrationCard(const CheckInFacts& facts)
{
    const CheckInRow& row = facts.row;
    Paper paper;
    paper.heading = headingOf(facts.officeName);
    paper.title = QStringLiteral("入住登记表");
    paper.workingHeader = QStringLiteral("说明");
    paper.particulars = {
        {QStringLiteral("姓名"), row.xm},
        {QStringLiteral("工号"), row.cph},
        {QStringLiteral("性别"), row.xb},
        {QStringLiteral("出生日期"), dateText(row.csrq)},
        {QStringLiteral("身份证号"), row.sfzh},
        {QStringLiteral("户籍"), row.hj},
        {QStringLiteral("学历"), row.xl},
        {QStringLiteral("职务"), row.zw},
        {QStringLiteral("联系电话"), row.lxdh},
        {QStringLiteral("账号"), row.yhzh},
        {QStringLiteral("单位"), row.dw},
        {QStringLiteral("部门"), row.department},
        {QStringLiteral("分类性质"), row.flxz},
        {QStringLiteral("铺位编号"), row.fwcode},
        {QStringLiteral("入住日期"), dateText(row.rzrq)},
        {QStringLiteral("免租截止日期"), dateText(row.mzrq)},
    };
    // The deposit's remark is shown only when the row has one.
    paper.amounts << AmountLine{QStringLiteral("押金"),
                                row.yjqk.trimmed().isEmpty() ? QString() : QStringLiteral("押金情况：") + row.yjqk,
                                money(row.yj)};
    paper.amounts << AmountLine{QStringLiteral("标准月租"), QStringLiteral("每月"), money(row.zj)};
    for (int i = 0; i < 4; ++i)
        paper.amounts << AmountLine{facts.chargeCaptions.value(i), QString(), money(row.charges.value(i))};
    paper.notes << PaperField{QStringLiteral("住宿期间情况"), row.memo1}
                << PaperField{QStringLiteral("个人情况"), row.grqkbz};
    paper.operatorName = facts.operatorName;
    paper.printedOn = printedOn(facts.printedOn);
    paper.signatures = {QStringLiteral("入住人签名"), QStringLiteral("经办人签名")};
    return paper;
}

Paper moveSlip(const MoveFacts& facts)
{
    Paper paper;
    paper.heading = headingOf(facts.officeName);
    paper.title = QStringLiteral("调宿单");
    // The move slip reuses the middle column for the old bed's amounts and the amount column for
    // the new bed's, renaming both captions.
    paper.workingHeader = QStringLiteral("原铺位（元）");
    paper.amountHeader = QStringLiteral("新铺位（元）");
    paper.particulars = {
        {QStringLiteral("姓名"), facts.name},
        {QStringLiteral("工号"), facts.staffNumber},
        {QStringLiteral("单位"), facts.unit},
        {QStringLiteral("部门"), facts.department},
        {QStringLiteral("原铺位"), facts.fromBed},
        {QStringLiteral("新铺位"), facts.toBed},
        {QStringLiteral("调宿日期"), facts.moveDate.toString(QStringLiteral("yyyy-MM-dd"))},
    };
    // Each amount as it is on the new bed, the old one beside it.
    paper.amounts << AmountLine{QStringLiteral("标准月租"), money(facts.oldRent), money(facts.newRent)};
    for (int i = 0; i < 4; ++i)
        paper.amounts << AmountLine{facts.chargeCaptions.value(i), money(facts.oldCharges.value(i)),
                                    money(facts.newCharges.value(i))};
    paper.footnote = QStringLiteral("调宿当天及以前的房租按原铺位计，以后按新铺位计；本期的自定义费用按原铺位，"
                                    "下一期起按新铺位。押金不变。");
    paper.operatorName = facts.operatorName;
    paper.printedOn = printedOn(facts.printedOn);
    paper.signatures = {QStringLiteral("住户签名"), QStringLiteral("经办人签名")};
    return paper;
}

} // namespace Papers
