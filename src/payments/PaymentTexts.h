#pragma once

#include "charges/Arrears.h"

#include <QString>
#include <QStringList>

// Payments and arrears in the windows' words, shared by the windows and the receipt.
namespace PaymentTexts {

// "¥300.00"; a negative amount "-¥50.00".
QString yuan(qint64 cents);
// "在住" or "已退房".
QString stayText(bool current);
// "现金甲（工号 G10，铺位 A101，一车间 / 织造部，在住）".
QString residentText(const Arrears::Account& account);
// What a payment went to, a line per month oldest first, then the credit it left:
// "2025年10月 320.50 元（结清）", "2025年11月 100.00 元（尚欠 220.50 元）", "余额 30.00 元".
QStringList settledLines(const QList<Arrears::Settled>& settled, qint64 amount);
// "应收 961.50 元，已收 300.00 元，欠费 661.50 元，余额 0.00 元".
QString accountSummary(const Arrears::Account& account);

} // namespace PaymentTexts
