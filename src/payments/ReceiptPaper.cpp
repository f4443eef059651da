/*
 * Turns the facts of one recorded payment into a printable receipt: heading, receipt number, the
 * resident's particulars, one amount line per settled month, a line for credit left over or for a
 * payment taken back, the total in figures and in capitals, and a footnote with the account after
 * the payment. Everything is filled into one Papers::Paper value and returned; nothing is printed
 * here.
 */
#include "payments/ReceiptPaper.h"

#include "charges/ChargeSheet.h"
#include "papers/CapitalAmount.h"
#include "payments/PaymentTexts.h"
#include "support/Settlement.h"

using Settlement::centsText;

Papers::Paper receiptPaper(const ReceiptFacts& facts)
{
    const Payments::Payment& payment = facts.payment;
    const Arrears::Account& resident = facts.resident;
    Papers::Paper paper;
    paper.heading = Papers::headingOf(facts.officeName);
    paper.title = QStringLiteral("收据");
    paper.number = payment.receipt;
    paper.numberLabel = QStringLiteral("收据号");
    paper.workingHeader = QStringLiteral("说明");
    paper.particulars = {
        {QStringLiteral("姓名"), resident.name},
        {QStringLiteral("工号"), resident.staffNumber},
        {QStringLiteral("单位"), resident.unit},
        {QStringLiteral("部门"), resident.department},
        {QStringLiteral("铺位编号"), resident.bed},
        {QStringLiteral("状态"), PaymentTexts::stayText(resident.current)},
        {QStringLiteral("收款日期"), payment.date.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("付款方式"), QStringLiteral("现金")},
    };

    // left starts at the whole payment and loses each settled part, so what remains after the loop
    // is the credit this payment adds; e.g. 50000 cents settling parts of 30000 and 15000 leaves
    // 5000, printed as a 预收 line.
    qint64 left = payment.amount;
    for (const Arrears::Settled& part : facts.settled) {
        // A month whose part does not satisfy settlesMonth() shows what it still owes, owedBefore
        // minus the part: 20000 owed before and 5000 paid shows 150.00 still owed.
        paper.amounts << Papers::AmountLine{
            ChargeMonths::caption(part.month),
            part.settlesMonth() ? QStringLiteral("结清")
                                : QStringLiteral("付一部分，本月尚欠 %1").arg(centsText(part.owedBefore - part.amount)),
            centsText(part.amount)};
        left -= part.amount;
    }
    // A negative amount gets only the taken-back line with its memo and never a 预收 line; a zero
    // amount, or one fully spent on months, adds neither line.
    if (payment.amount < 0)
        paper.amounts << Papers::AmountLine{QStringLiteral("冲减收款"), payment.memo, centsText(payment.amount)};
    else if (left > 0)
        paper.amounts << Papers::AmountLine{QStringLiteral("预收"), QStringLiteral("抵以后月份的费用"),
                                            centsText(left)};

    // The total shows the magnitude only, so the capital figures never carry a minus sign; the
    // caption alone tells a taking-back from money received.
    const qint64 figure = payment.amount < 0 ? -payment.amount : payment.amount;
    paper.total = Papers::PaperTotal{
        payment.amount < 0 ? QStringLiteral("合计（冲减）") : QStringLiteral("合计（实收）"),
        QStringLiteral("¥") + centsText(figure), QStringLiteral("人民币") + Papers::capitalAmount(figure)};
    paper.footnote =
        QStringLiteral("本次收款后欠费 %1 元，余额 %2 元。").arg(centsText(resident.owed), centsText(resident.credit));
    // A negative payment's memo is already on its taken-back line, so the note is added only for a
    // positive amount.
    if (payment.amount > 0 && !payment.memo.isEmpty())
        paper.notes << Papers::PaperField{QStringLiteral("备注"), payment.memo};
    paper.operatorName = facts.operatorName;
    paper.printedOn = facts.printedOn.toString(QStringLiteral("yyyy-MM-dd"));
    paper.signatures = {QStringLiteral("交款人签名"), QStringLiteral("收款人签名")};
    return paper;
}
