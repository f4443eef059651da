/*
 * Implements the pay and arrears commands. pay checks its arguments, reads the resident's account
 * and records the payment with Payments::record. It then prints the receipt, how the payment
 * spread over the months owed before it, and the account afterwards. arrears prints one
 * tab-separated line for each account Arrears::owing returns, with the count and total on standard
 * error. Usage problems return 2, and refusals of the data layer are thrown.
 */
#include "tools/PaymentCommands.h"

#include "charges/Arrears.h"
#include "charges/ChargeSheet.h"
#include "charges/Payments.h"
#include "data/connection/Connection.h"
#include "data/engine/WorkingOperator.h"
#include "support/Settlement.h"
#include "tools/ToolArguments.h"
#include "tools/ToolOutput.h"

#include <QDate>

namespace {

// Prints the problem, then the pay and arrears lines of the usage, and returns 2.
int usage(const QString& problem = {})
{
    if (!problem.isEmpty())
        print(stderr, problem + u'\n');
    print(stderr, QStringLiteral("用法：\n") + paymentUsage());
    return 2;
}

// Turns tabs and line breaks into spaces so that a name or unit cannot break the tab-separated
// layout.
QString cell(QString text)
{
    return text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
}

} // namespace

QString paymentUsage()
{
    return QStringLiteral(
        "  qitang-admin pay 文件夹|服务器地址 住户编号 金额 [--date 年-月-日] [--memo 备注]\n"
        "                                                       记下现金住户的一笔收款（负数冲减记错的收款，\n"
        "                                                       须写备注），输出收据号和结清的月份\n"
        "  qitang-admin arrears 文件夹|服务器地址                列出欠费的住户（含已退房的）\n");
}

int payCommand(QStringList args)
{
    QString dateText;
    QString memo;
    if (!ToolArguments::takeOption(args, QStringLiteral("--date"), dateText))
        return usage(QStringLiteral("--date 后面应给出日期"));
    if (!ToolArguments::takeOption(args, QStringLiteral("--memo"), memo))
        return usage(QStringLiteral("--memo 后面应给出备注"));
    for (const QString& arg : std::as_const(args))
        if (arg.startsWith(QLatin1String("--")))
            return usage(QStringLiteral("不认识的选项 %1").arg(arg));
    if (args.size() != 3)
        return usage();
    bool number = false;
    // The resident number must be a positive whole number, so "0", "-5" and "12a" are all refused.
    const qint64 residentId = args[1].trimmed().toLongLong(&number);
    if (!number || residentId <= 0)
        return usage(QStringLiteral("住户编号“%1”无效，应是住户登记里的编号").arg(args[1]));
    // A blank amount is refused outright; anything else is parsed into cents by Settlement::cents,
    // and a negative amount passes this check.
    const std::optional<qint64> amount = args[2].trimmed().isEmpty() ? std::nullopt : Settlement::cents(args[2]);
    if (!amount)
        return usage(QStringLiteral("金额“%1”不是数字").arg(args[2]));
    QDate date = QDate::currentDate();
    // Without --date, dateText stays null and the payment is dated today; a given date must match
    // yyyy-MM-dd exactly.
    if (!dateText.isNull()) {
        date = QDate::fromString(dateText.trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid())
            return usage(QStringLiteral("日期“%1”无效，应写成 年-月-日，例如 2026-12-15").arg(dateText));
    }

    Connection connection;
    ToolArguments::connectTo(connection, args[0]);
    // The account is read before recording, so that settles() can split the payment over the
    // months that were owed before it.
    const Arrears::Account before = Arrears::accountOf(connection, residentId);
    const Payments::Payment payment =
        Payments::record(connection, residentId, *amount, date, memo, WorkingOperator::code());
    QString text = QStringLiteral("收据号\t%1\n住户\t%2\t%3\n金额\t%4\n")
                       .arg(payment.receipt)
                       .arg(residentId)
                       .arg(cell(before.name), Settlement::centsText(payment.amount));
    // Each part prints its month and amount, then 结清 when it clears the month, or else what is
    // still owed; 50000 cents owed and a 20000 part leave 30000.
    for (const Arrears::Settled& part : Arrears::settles(before, payment.amount))
        text += QStringLiteral("%1\t%2\t%3\n")
                    .arg(ChargeMonths::text(part.month), Settlement::centsText(part.amount),
                         part.settlesMonth()
                             ? QStringLiteral("结清")
                             : QStringLiteral("尚欠 %1").arg(Settlement::centsText(part.owedBefore - part.amount)));
    // The account is read again after recording, to show the resulting arrears and the advance
    // credit.
    const Arrears::Account after = Arrears::accountOf(connection, residentId);
    text += QStringLiteral("欠费\t%1\n预收\t%2\n")
                .arg(Settlement::centsText(after.owed), Settlement::centsText(after.credit));
    print(stdout, text);
    return 0;
}

int arrearsCommand(QStringList args)
{
    for (const QString& arg : std::as_const(args))
        if (arg.startsWith(QLatin1String("--")))
            return usage(QStringLiteral("不认识的选项 %1").arg(arg));
    if (args.size() != 1)
        return usage();
    Connection connection;
    ToolArguments::connectTo(connection, args[0]);
    const QList<Arrears::Account> accounts = Arrears::owing(connection);
    QString text = QStringLiteral("住户编号\t单位\t部门\t工号\t姓名\t铺位编号\t状态\t欠费月数\t欠费\t最早欠费月份\t"
                                  "欠费天数\n");
    // The sum of every listed account's owed amount, in cents, for the summary line.
    qint64 total = 0;
    for (const Arrears::Account& account : accounts) {
        // Only months with something still owed are counted, so paid-up months in the list do not
        // add to the count.
        const auto owedMonths = std::count_if(account.months.cbegin(), account.months.cend(),
                                              [](const Arrears::OwedMonth& month) { return month.owed > 0; });
        text += QStringList{QString::number(account.residentId),
                            cell(account.unit),
                            cell(account.department),
                            cell(account.staffNumber),
                            cell(account.name),
                            cell(account.bed),
                            account.current ? QStringLiteral("在住") : QStringLiteral("已退房"),
                            QString::number(owedMonths),
                            Settlement::centsText(account.owed),
                            account.oldestUnpaidMonth ? ChargeMonths::text(*account.oldestUnpaidMonth) : QString(),
                            QString::number(account.daysOverdue)}
                    .join(u'\t') +
                u'\n';
        total += account.owed;
    }
    print(stdout, text);
    // The summary goes to standard error, so standard output holds only the header and the rows.
    print(stderr, QStringLiteral("共 %1 位住户欠费，合计 %2\n").arg(accounts.size()).arg(Settlement::centsText(total)));
    return 0;
}
