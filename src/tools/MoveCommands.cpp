/*
 * Parses the transfer command's options and positional arguments and fills a BedMoves::Request
 * whose rent and charges fall back to the new bed's standard terms. It then hands the move to
 * BedMoves::move on a connection to the named folder or server. Usage problems return 2 before any
 * connection is made, and a refused move returns 1.
 */
#include "tools/MoveCommands.h"

#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/WorkingOperator.h"
#include "stays/BedMoves.h"
#include "tools/ToolArguments.h"
#include "tools/ToolOutput.h"

#include <QDate>

namespace {

// Prints the problem, then the transfer lines of the usage, and returns the usage-error code 2.
int usage(const QString& problem = {})
{
    if (!problem.isEmpty())
        print(stderr, problem + u'\n');
    print(stderr, QStringLiteral("用法：\n") + transferUsage());
    return 2;
}

} // namespace

QString transferUsage()
{
    return QStringLiteral(
        "  qitang-admin transfer 文件夹|服务器地址 住户编号 新铺位 [--date 年-月-日] [--rent 月租]\n"
        "                 [--charges 费用1,费用2,费用3,费用4] [--occupied]\n"
        "                                                       调宿：把在住的住户调到新铺位，日期不给时是今天，\n"
        "                                                       月租和自定义费用不给时按新铺位的标准；\n"
        "                                                       调入已有人住的铺位要加 --occupied\n");
}

int transferCommand(QStringList args)
{
    const bool intoOccupied = args.removeAll(QStringLiteral("--occupied")) > 0;
    QString dateText;
    QString rent;
    QString charges;
    if (!ToolArguments::takeOption(args, QStringLiteral("--date"), dateText))
        return usage(QStringLiteral("--date 后面应给出日期"));
    if (!ToolArguments::takeOption(args, QStringLiteral("--rent"), rent))
        return usage(QStringLiteral("--rent 后面应给出月租"));
    if (!ToolArguments::takeOption(args, QStringLiteral("--charges"), charges))
        return usage(QStringLiteral("--charges 后面应给出四项费用，用逗号分开"));
    for (const QString& arg : std::as_const(args))
        if (arg.startsWith(QLatin1String("--")))
            return usage(QStringLiteral("不认识的选项 %1").arg(arg));
    // Exactly three positional arguments must remain: the place, the resident's number and the new
    // bed, as in "/srv/qt 12 A-101".
    if (args.size() != 3)
        return usage();
    bool number = false;
    const qint64 residentId = args[1].trimmed().toLongLong(&number);
    if (!number)
        return usage(QStringLiteral("住户编号“%1”不是数字").arg(args[1]));
    // Without --date the move is dated today; a given date must be ISO, such as 2026-12-15.
    const QDate date = dateText.isEmpty() ? QDate::currentDate() : QDate::fromString(dateText.trimmed(), Qt::ISODate);
    if (!date.isValid())
        return usage(QStringLiteral("日期“%1”无效，应写成 年-月-日").arg(dateText));
    // Charges, when given, must be exactly four comma-separated items, so "0,0,0,0" stands for
    // none.
    QStringList chargeList = charges.isEmpty() ? QStringList() : charges.split(u',');
    if (!charges.isEmpty() && chargeList.size() != 4)
        return usage(QStringLiteral("--charges 应给出四项费用，用逗号分开（没有的写 0）"));

    Connection connection;
    ToolArguments::connectTo(connection, args[0]);
    BedMoves::Request request{residentId, args[2], date, rent, {}, WorkingOperator::code(), intoOccupied};
    // What is not given is the new bed's standard.
    const std::optional<BedTerms> standard = BedMoves::standardTerms(connection, args[2]);
    if (rent.isEmpty() && standard)
        request.rent = standard->rent;
    // A given list is used item by item, each item trimmed. Without a list, each charge is the
    // standard's, or empty when the bed has no standard terms.
    for (int i = 0; i < 4; ++i)
        request.charges[size_t(i)] =
            chargeList.isEmpty() ? (standard ? standard->charges[size_t(i)] : QString()) : chargeList[i].trimmed();
    try {
        const BedMove move = BedMoves::move(connection, request);
        print(stdout, QStringLiteral("已调宿：住户 %1 于 %2 从 %3 调到 %4，标准月租 %5\n")
                          .arg(residentId)
                          .arg(move.date.toString(Qt::ISODate), move.before.bed, move.after.bed,
                               move.after.rent.isEmpty() ? QStringLiteral("0") : move.after.rent));
    } catch (const DatabaseError& error) {
        // A lost connection is passed on to main; any other refusal is printed here and gives exit
        // code 1.
        if (error.connectionLost())
            throw;
        print(stderr, error.message() + u'\n');
        return 1;
    }
    return 0;
}
