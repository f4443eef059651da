/*
 * Builds and prints one month's charge sheet for the month command. Options are stripped first,
 * then the month and place are checked, and the settings supply the custom charge captions and the
 * settlement day. A Connection then yields either the posted sheet or one computed now. Posting,
 * when asked for, comes before printing. The tab-separated table goes to standard output and notes
 * and errors to standard error; usage errors return 2, refusals 1 and success 0.
 */
#include "tools/ChargeCommands.h"

#include "charges/ChargeSheet.h"
#include "charges/ChargeSheets.h"
#include "charges/ChargeWorkbook.h"
#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/WorkingOperator.h"
#include "importer/ListImport.h"
#include "support/AppPaths.h"
#include "support/ServerAddress.h"
#include "support/SettingsFiles.h"
#include "support/Settlement.h"
#include "support/SharedValues.h"
#include "tools/ToolOutput.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Prints the problem, if any, then the month lines of the usage, and returns the usage-error code
// 2.
int usage(const QString& problem = {})
{
    if (!problem.isEmpty())
        print(stderr, problem + u'\n');
    print(stderr, QStringLiteral("用法：\n") + monthUsage());
    return 2;
}

// Turns tabs and line breaks into spaces so that a value cannot split a row or shift its columns.
QString cell(QString text)
{
    return text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
}

} // namespace

QString monthUsage()
{
    return QStringLiteral("  qitang-admin [--data 文件夹] month [文件夹|服务器地址] 年-月 [--post] [--xlsx 文件]\n"
                          "                                                       显示该月的月度收费表（例如 "
                          "2026-12）；--post 确认入账，\n"
                          "                                                       --xlsx 另存为电子表格\n");
}

int monthCommand(QStringList args, const QString& dataFolder)
{
    // removeAll takes every --post wherever it stands, so what remains is positional arguments or
    // --xlsx.
    const bool post = args.removeAll(QStringLiteral("--post")) > 0;
    QString workbook;
    if (const qsizetype at = args.indexOf(QStringLiteral("--xlsx")); at >= 0) {
        workbook = args.value(at + 1);
        // A missing value, or another option where the file name should be, is a usage error
        // rather than a file name.
        if (workbook.isEmpty() || workbook.startsWith(QLatin1String("--")))
            return usage(QStringLiteral("--xlsx 后面应给出文件名"));
        args.remove(at, 2);
    }
    for (const QString& arg : std::as_const(args))
        if (arg.startsWith(QLatin1String("--")))
            return usage(QStringLiteral("不认识的选项 %1").arg(arg));
    // One positional argument is the month; two are the folder or address and then the month, so
    // "/srv/qt 2026-12" reads /srv/qt.
    if (args.isEmpty() || args.size() > 2)
        return usage();
    const std::optional<int> month = ChargeMonths::parse(args.last());
    if (!month)
        return usage(QStringLiteral("月份“%1”无效，应写成 年-月，例如 2026-12").arg(args.last()));

    // The settings come from the folder named, or for a server from the program's data folder.
    const QString place = args.size() == 2 ? args[0] : dataFolder;
    const bool server = ServerAddress::isServerAddress(place);
    SharedValues settings;
    SettingsFiles::read(settings, AppPaths::withTrailingSeparator(server ? dataFolder : place));
    QStringList captions;
    for (int i = 1; i <= 4; ++i)
        captions << settings.fieldCaption(i);
    // Only a file is checked for here; a server address is tried by connect().
    const QString database = ListImport::databaseOf(place);
    if (!ServerAddress::isServerAddress(database) && !QFileInfo::exists(database))
        throw DatabaseError(QStringLiteral("文件夹 %1 中没有数据库 ss.mdb").arg(QDir::toNativeSeparators(place)));

    Connection connection;
    connection.setConnectionString(QStringLiteral("Data Source=") + Connection::quotedConnectionValue(database));
    connection.connect();
    std::optional<ChargeSheet> sheet = ChargeSheets::posted(connection, *month);
    // A posted month shows what was posted; only an unposted month needs the settlement day and is
    // computed now.
    if (!sheet) {
        const QString configured = settings.settlementDay.trimmed();
        const std::optional<int> day = Settlement::settlementDay(configured);
        // An empty setting and an unreadable one get different messages, so the user knows which
        // one to fix.
        if (!day) {
            print(stderr,
                  configured.isEmpty()
                      ? QStringLiteral("还没有设置结算日（login_sd.ini 的 jsr），无法计算月度收费\n")
                      : QStringLiteral("结算日“%1”无效（应为 0 到 31 的整数），无法计算月度收费\n").arg(configured));
            return 1;
        }
        sheet = ChargeSheets::compute(connection, *month, *day, captions);
    }
    if (post) {
        if (sheet->posted) {
            print(stderr, QStringLiteral("%1的收费已经入账，不能重复入账！\n").arg(ChargeMonths::caption(*month)));
            return 1;
        }
        // A refusal (posted meanwhile by a clerk, an amount that is no number) reaches main.
        ChargeSheets::post(connection, *sheet, WorkingOperator::code());
    }

    print(stdout, ChargeWorkbook::title(*sheet) + u'\n');
    print(stdout, QStringLiteral("单位\t") + ChargeWorkbook::columnCaptions(captions).join(u'\t') + u'\n');
    QString text;
    // The unit goes in the first column, followed by the workbook's texts for the row, in the
    // order groupedRows gives.
    for (const ChargeSheetRow& row : groupedRows(*sheet)) {
        QStringList cells = ChargeWorkbook::rowTexts(row);
        for (QString& c : cells)
            c = cell(c);
        text += cell(row.unit) + u'\t' + cells.join(u'\t') + u'\n';
    }
    print(stdout, text);
    if (post)
        print(stderr, QStringLiteral("%1的收费已入账，共 %2 行，合计 %3\n")
                          .arg(ChargeMonths::caption(*month))
                          .arg(sheet->lines.size())
                          .arg(Settlement::centsText(sheet->total())));
    // The workbook comes last, so a write failure returns 1 after the table has been printed and
    // any posting has been made.
    if (!workbook.isEmpty()) {
        QString reason;
        if (!ChargeWorkbook::write(workbook, *sheet, captions, &reason)) {
            print(stderr, QStringLiteral("收费表写入失败！\n文件：%1\n原因：%2\n")
                              .arg(QDir::toNativeSeparators(workbook), reason));
            return 1;
        }
        print(stderr, QStringLiteral("已写入 %1\n").arg(QDir::toNativeSeparators(workbook)));
    }
    return 0;
}
