/*
 * Turns payment and arrears figures into the Chinese display strings the windows and the receipt
 * show. Every amount arrives in cents and goes through Settlement::centsText, so all of them share
 * one money format.
 */
#include "payments/PaymentTexts.h"

#include "charges/ChargeSheet.h"
#include "support/Settlement.h"

using Settlement::centsText;

namespace PaymentTexts {

QString yuan(qint64 cents)
{
    // The sign goes before the currency mark and centsText always gets a non-negative value: -5000
    // becomes "-¥" followed by centsText(5000).
    return cents < 0 ? QStringLiteral("-¥") + centsText(-cents) : QStringLiteral("¥") + centsText(cents);
}

QString stayText(bool current)
{
    return current ? QStringLiteral("在住") : QStringLiteral("已退房");
}

QString residentText(const Arrears::Account& account)
{
    QStringList parts;
    // Empty staff number, bed, unit or department parts are left out. The stay text is always
    // added, so the parentheses are never empty.
    if (!account.staffNumber.isEmpty())
        parts << QStringLiteral("工号 ") + account.staffNumber;
    if (!account.bed.isEmpty())
        parts << QStringLiteral("铺位 ") + account.bed;
    QStringList place;
    // Unit and department are joined with " / " only when present, so a resident with just a unit
    // shows that unit alone.
    for (const QString& part : {account.unit, account.department})
        if (!part.isEmpty())
            place << part;
    if (!place.isEmpty())
        parts << place.join(QStringLiteral(" / "));
    parts << stayText(account.current);
    return QStringLiteral("%1（%2）").arg(account.name, parts.join(QStringLiteral("，")));
}

QStringList settledLines(const QList<Arrears::Settled>& settled, qint64 amount)
{
    QStringList lines;
    qint64 left = amount;
    for (const Arrears::Settled& part : settled) {
        lines
            << (part.settlesMonth()
                    ? QStringLiteral("%1 %2 元（结清）").arg(ChargeMonths::caption(part.month), centsText(part.amount))
                    : QStringLiteral("%1 %2 元（尚欠 %3 元）")
                          .arg(ChargeMonths::caption(part.month), centsText(part.amount),
                               centsText(part.owedBefore - part.amount)));
        // left ends as the amount minus all parts: 45050 paid against parts of 32050 and 10000
        // leaves 3000, shown as credit "余额 30.00 元".
        left -= part.amount;
    }
    // A zero or negative remainder, including any reversal, adds no credit line.
    if (left > 0)
        lines << QStringLiteral("余额 %1 元").arg(centsText(left));
    return lines;
}

QString accountSummary(const Arrears::Account& account)
{
    return QStringLiteral("应收 %1 元，已收 %2 元，欠费 %3 元，余额 %4 元")
        .arg(centsText(account.charged), centsText(account.paid), centsText(account.owed), centsText(account.credit));
}

} // namespace PaymentTexts
