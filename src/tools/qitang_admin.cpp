// qitang-admin: maintenance from the command line (see usageText() for the commands).
#include "data/ChangeEvents.h"
#include "data/OperatorRoles.h"
#include "data/connection/Connection.h"
#include "data/database/DatabaseCopy.h"
#include "data/database/DatabaseFileCopy.h"
#include "data/database/SchemaCreation.h"
#include "data/dataset/Dataset.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/ValueConversion.h"
#include "data/engine/WorkingOperator.h"
#include "data/postgres/PostgresEngine.h"
#include "data/schema/SchemaUpgrade.h"
#include "data/sql/JetSql.h"
#include "data/sqlite/SqliteEngine.h"
#include "importer/ListImport.h"
#include "importer/OldDataImport.h"
#include "support/AppPaths.h"
#include "support/DataFolder.h"
#include "support/IdentityNumbers.h"
#include "support/ServerAddress.h"
#include "tools/ChargeCommands.h"
#include "tools/MoveCommands.h"
#include "tools/OperatorCommands.h"
#include "tools/PaymentCommands.h"
#include "tools/ToolOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace {

// The tool's usage; %1 stands for the lines of the commands described beside their code.
QString usageTemplate()
{
    return QStringLiteral(
        "栖棠居务的维护工具\n"
        "\n"
        "用法：\n"
        "  qitang-admin [--data 文件夹] newdb [文件夹]          在文件夹里建立新的数据库 ss.mdb（已有的不会覆盖）\n"
        "  qitang-admin newdb 服务器地址 [--admin 编号] [--grant 角色]\n"
        "                                                       在服务器上的空数据库里建立本程序的表和操作员组，\n"
        "                                                       第一个管理员的编号是 --admin 给出的（不给时是 "
        "system）；\n"
        "                                                       --grant 让以前共用的登录角色读写这些表\n"
        "  qitang-admin [--data 文件夹] sql [文件夹|服务器地址] \"语句\"\n"
        "                                                       执行一条程序所用方言的 SQL 语句\n"
        "  qitang-admin copy 来源 目标                          复制整个数据库，来源和目标各是文件夹（其中的 ss.mdb）\n"
        "                                                       或服务器地址；目标没有本程序的表时先建立，\n"
        "                                                       已有铺位、住户或退房记录的目标不会被覆盖\n"
        "  qitang-admin import 文件 目标文件夹 [--replace] [--allow-refused] [--codepage 代码页]\n"
        "                                                       把旧版程序的 ss.mdb 或 .jbk 备份导入目标文件夹；\n"
        "                                                       铺位或住户列表（.csv、.xlsx）加入目标文件夹的数据库\n"
        "  qitang-admin operator add 文件夹|服务器地址 编号 姓名 [--admin]\n"
        "  qitang-admin operator password|disable|enable|admin|clerk 文件夹|服务器地址 编号\n"
        "                                                       "
        "增加操作员、设置密码、停用、启用、设为管理员或普通操作员；\n"
        "                                                       密码从标准输入读取（在终端上输入时不显示）\n"
        "%1"
        "  qitang-admin --help                                  显示这段说明\n"
        "\n"
        "服务器地址是 PostgreSQL 的连接地址，例如 postgresql://dba@dorm-server:5432/qitang；\n"
        "密码不写在地址里，放在用户的 ~/.pgpass 文件里。在服务器上每个操作员用自己的数据库角色登录，\n"
        "newdb 和 copy 为各操作员建立角色（设置密码之前不能登录），程序设置里的服务器地址不写用户名。\n"
        "没有给出文件夹时，使用程序的数据文件夹：--data 给出的文件夹；程序所在文件夹里有 ss.mdb 时就是它；\n"
        "否则是 $XDG_DATA_HOME/qitang（未设置时为 ~/.local/share/qitang）。\n"
        "sql 查询时按列用制表符分隔输出各行，第一行是列名；其他语句输出改动的行数。\n"
        "import 输出每个表读入和写入的行数、每一条拒收的行及原因；目标已有铺位或住户时要加 --replace\n"
        "（原数据库保留为带日期的安全副本）；有拒收的行时不写入任何内容并返回非零，除非加 --allow-refused。\n"
        "Access 97（Jet 3）格式的旧数据库按代码页 936（简体中文）读文字，别的代码页用 --codepage 指定。\n"
        "列表按第一行的列标题对应各列（与铺位登记、入住登记窗口的列标题相同），只增加记录，不用 --replace。\n"
        "month 按单位、部门输出收费表的各行、小计和总计（制表符分隔，第一行是标题，第二行是列名）；\n"
        "结算日和四项自定义收费的名称取自文件夹（服务器地址时是程序的数据文件夹）的\n"
        "login_sd.ini 和 fields.ini。已入账的月份显示入账时的收费表和其后的调整；\n"
        "--post 以 qitang-admin 的名义入账，已入账的月份不能再入账。\n"
        "pay 以 qitang-admin 的名义记下收款，日期不给时是今天；收款先还最早入账的月份，多收的留作预收。\n"
        "transfer 以 qitang-admin 的名义调宿，检查与调宿窗口相同；调宿当天及以前的房租按原铺位计。\n"
        "arrears 按单位、部门列出欠费的住户（制表符分隔，第一行是列名）。\n");
}

// Fills %1 with the month, the pay and arrears, and the transfer lines, each kept in its own
// command file.
QString usageText()
{
    return usageTemplate().arg(monthUsage() + paymentUsage() + transferUsage());
}

// Prints the whole usage to standard error and returns 2, the usage-error exit code, as the
// command files do.
int usage()
{
    print(stderr, usageText());
    return 2;
}

// Converts a query value with ValueConversion::toText and turns tabs and line breaks into spaces,
// so each record prints as one line whose columns line up with the header.
QString cellText(const QVariant& value)
{
    QString text = ValueConversion::toText(value);
    text.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
    return text;
}

// The fixed database file name ss.mdb inside the given folder.
QString databaseIn(const QString& folder)
{
    return AppPaths::withTrailingSeparator(folder) + QStringLiteral("ss.mdb");
}

// What a command's database argument names: a server's address as it is, else the folder's ss.mdb.
QString databaseOf(const QString& folderOrAddress)
{
    // No settings in the folder are read: a folder always means its own ss.mdb, and an address is
    // used trimmed.
    return ServerAddress::isServerAddress(folderOrAddress) ? folderOrAddress.trimmed() : databaseIn(folderOrAddress);
}

// A database a copy reads from or writes to, opened by its engine. A target folder without
// ss.mdb gets a new one; a target without the program's tables gets them (without the initial
// operator, which the source brings).
std::unique_ptr<DatabaseEngine> openForCopy(const QString& folderOrAddress, bool target)
{
    // A server is opened as a PostgresEngine. A target with neither baseinfo nor maxvalue counts
    // as empty and gets the schema without rows. A source, or a target with some of the tables,
    // must pass missingProgramTables, or a DatabaseError stops the copy.
    if (ServerAddress::isServerAddress(folderOrAddress)) {
        auto server = std::make_unique<PostgresEngine>(folderOrAddress.trimmed());
        const QStringList tables = server->tableNames();
        if (target && !tables.contains(QStringLiteral("baseinfo")) && !tables.contains(QStringLiteral("maxvalue")))
            createSchema(*server, InitialRows::None);
        else if (const QString problem = missingProgramTables(tables); !problem.isEmpty())
            throw DatabaseError(QStringLiteral("服务器上的数据库 %1 不能使用：%2").arg(server->description(), problem));
        return server;
    }
    // A file target without ss.mdb gets its folder and a new file without initial rows; a file
    // source is opened as it stands.
    const QString path = databaseIn(folderOrAddress);
    if (target && !QFileInfo::exists(path)) {
        if (!QDir().mkpath(folderOrAddress))
            throw DatabaseError(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folderOrAddress)));
        createDatabaseFile(path, InitialRows::None);
    }
    return SqliteEngine::open(path);
}

// Runs one statement in the program's dialect on the folder's ss.mdb or on the server address.
int runStatement(const QString& folder, const QString& statement)
{
    Connection connection;
    connection.setConnectionString(QStringLiteral("Data Source=") +
                                   Connection::quotedConnectionValue(databaseOf(folder)));
    connection.connect();
    Dataset query(connection, QStringLiteral("query"));
    query.setSql(statement);
    // translateJet classifies the statement; anything but a SELECT is executed and only the number
    // execute() returns is printed.
    if (translateJet(statement).kind != JetStatement::Kind::Select) {
        print(stdout, QStringLiteral("%1\n").arg(query.execute()));
        return 0;
    }
    // A SELECT is opened and printed as a header line of field names, then one tab-separated line
    // per record.
    query.open();
    QStringList header;
    for (int i = 0; i < query.fieldCount(); ++i)
        header << query.fieldName(i);
    print(stdout, header.join('\t') + '\n');
    for (int row = 0; row < query.recordCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < query.fieldCount(); ++column)
            cells << cellText(query.valueAt(row, column));
        print(stdout, cells.join('\t') + '\n');
    }
    return 0;
}

int copyDatabase(const QString& from, const QString& to)
{
    // When either side is a server, the copy goes through engines table by table; between two
    // folders, copyDatabaseFile copies the whole file.
    if (ServerAddress::isServerAddress(from) || ServerAddress::isServerAddress(to)) {
        const std::unique_ptr<DatabaseEngine> source = openForCopy(from, false);
        const std::unique_ptr<DatabaseEngine> target = openForCopy(to, true);
        // Prints each copied table's name and row count.
        for (const TableRows& count : copyRows(*source, *target))
            print(stdout, QStringLiteral("%1\t%2\n").arg(count.table).arg(count.rows));
        // The copy is noted as an import event in the target's record of changes, naming the
        // source.
        ChangeEvents::record(*target, ChangeEvents::Kind::Import,
                             QStringLiteral("从 %1 复制整个数据库").arg(source->description()));
        // Roles are given only after the rows are copied, so that each copied operator gets a
        // role.
        if (ServerAddress::isServerAddress(to)) {
            Connection server;
            server.setConnectionString(QStringLiteral("Data Source=") +
                                       Connection::quotedConnectionValue(to.trimmed()));
            server.connect();
            giveOperatorsRoles(server);
        }
        print(stdout, QStringLiteral("已复制到 %1\n").arg(target->description()));
        return 0;
    }
    // The target folder is created first; copyDatabaseFile then gets both ss.mdb paths.
    if (!QDir().mkpath(to))
        throw DatabaseError(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(to)));
    const QList<TableRows> counts = copyDatabaseFile(databaseIn(from), databaseIn(to));
    for (const TableRows& count : counts)
        print(stdout, QStringLiteral("%1\t%2\n").arg(count.table).arg(count.rows));
    print(stdout, QStringLiteral("已复制到 %1\n").arg(QDir::toNativeSeparators(databaseIn(to))));
    return 0;
}

// A list of beds or residents added to the folder's database.
int importList(const QString& file, const QString& folder, bool allowRefused)
{
    // What an identity number tells includes the home region, from the installed region table.
    loadRegionCodes(DataFolder::dataOrInstalledFile(AppPaths::withTrailingSeparator(folder),
                                                    DataFolder::installedFolder(QCoreApplication::applicationDirPath()),
                                                    QStringLiteral("regioncode.dat")));
    // allowRefused is the only option a list takes, since importFile has already refused
    // --replace.
    ListImport::Options options;
    options.allowRefused = allowRefused;
    int shown = -1;
    // Progress is printed whenever the tens digit of the percentage changes. Because -1 / 10 is 0
    // in C++, 0% to 9% print nothing; then 12% prints and 15% does not.
    const ListImport::Outcome outcome = ListImport::intoFolder(file, folder, options, [&shown](double read) {
        const int percent = int(read * 100);
        if (percent / 10 != shown / 10)
            print(stderr, QStringLiteral("已读 %1%\n").arg(percent));
        shown = percent;
    });
    for (const QString& line : outcome.report.lines())
        print(stdout, line + '\n');
    // Nothing written means either refused rows without --allow-refused or no importable record at
    // all; both cases return 1.
    if (!outcome.written) {
        if (!outcome.report.refused.isEmpty())
            print(stderr, QStringLiteral("有 %1 行被拒收，没有写入任何内容（要写入其余的行，请加 --allow-refused）\n")
                              .arg(outcome.report.refused.size()));
        else
            print(stderr, QStringLiteral("列表中没有可导入的记录\n"));
        return 1;
    }
    // The place reported is the database ListImport names for the folder, which may be a server
    // address rather than a file.
    const QString database = ListImport::databaseOf(folder);
    print(stdout, QStringLiteral("已导入 %1 行到 %2\n")
                      .arg(outcome.acceptable)
                      .arg(ServerAddress::isServerAddress(database) ? database : QDir::toNativeSeparators(database)));
    return 0;
}

int importFile(QStringList args)
{
    OldDataImport::Options options;
    // removeAll takes these flags from any position, leaving the file, the folder and perhaps
    // --codepage.
    options.replace = args.removeAll(QStringLiteral("--replace")) > 0;
    options.allowRefused = args.removeAll(QStringLiteral("--allow-refused")) > 0;
    // --codepage N: the code page of an old Jet 3 file's texts (936, GBK, when not given).
    const qsizetype codePageAt = args.indexOf(QStringLiteral("--codepage"));
    if (codePageAt >= 0) {
        bool number = false;
        // When --codepage comes last, value() gives an empty text that toInt rejects, so a missing
        // or non-positive code page is a usage error.
        options.jet3CodePage = args.value(codePageAt + 1).toInt(&number);
        if (!number || options.jet3CodePage <= 0)
            return usage();
        args.remove(codePageAt, 2);
    }
    if (args.size() != 2)
        return usage();
    // A list file goes to importList; anything else is treated as an old database or a backup.
    if (ListImport::isListFile(args[0])) {
        if (options.replace) {
            print(stderr, QStringLiteral("列表只在已有的记录上增加，不能加 --replace\n"));
            return 2;
        }
        return importList(args[0], args[1], options.allowRefused);
    }
    int shown = -1;
    const OldDataImport::Outcome outcome =
        OldDataImport::intoFolder(args[0], args[1], options, [&shown](qint64 done, qint64 total) {
            // With total 2000 and done 450 the percentage is 22; a total of 0 counts as 100, so
            // there is no division by zero.
            const int percent = total > 0 ? int(done * 100 / total) : 100;
            if (percent / 10 != shown / 10)
                print(stderr, QStringLiteral("已读 %1 / %2 行\n").arg(done).arg(total));
            shown = percent;
        });
    for (const QString& line : outcome.report.lines())
        print(stdout, line + '\n');
    // When the import is not installed, its refused rows stopped it; the count is printed and the
    // exit code is 1.
    if (!outcome.installed) {
        print(stderr, QStringLiteral("有 %1 行被拒收，没有写入任何内容（要保留其余的行，请加 --allow-refused）\n")
                          .arg(outcome.report.refused.size()));
        return 1;
    }
    print(stdout, QStringLiteral("已导入到 %1\n").arg(QDir::toNativeSeparators(outcome.database)));
    // A non-empty safetyCopy names the file where the earlier database was kept.
    if (!outcome.safetyCopy.isEmpty())
        print(stdout, QStringLiteral("原数据库保留为 %1\n").arg(QDir::toNativeSeparators(outcome.safetyCopy)));
    return 0;
}

int run(QStringList args)
{
    QString problem;
    // --data is taken out before anything else is looked at; a problem with it ends the run with
    // 2.
    const QString dataOption = DataFolder::takeDataOption(args, &problem);
    if (!problem.isEmpty()) {
        print(stderr, problem + '\n');
        return 2;
    }
    // The program's name is dropped only after takeDataOption has seen the full list.
    args.removeFirst(); // the program's name
    // Help is recognised only as the sole argument, so "qitang-admin help x" falls through to the
    // usage and exit code 2.
    if (args.size() == 1 &&
        (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h") || args[0] == QLatin1String("help"))) {
        print(stdout, usageText());
        return 0;
    }
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    // A command's folder: given after the command, else --data, else the program's own choice.
    const auto folderOr = [&dataOption](const QString& given) {
        // An empty argument falls back to --data, then to DataFolder::choose with the program's
        // folder and the user's home.
        if (!given.isEmpty())
            return given;
        return DataFolder::choose(dataOption, QCoreApplication::applicationDirPath(),
                                  DataFolder::UserHome::fromEnvironment())
            .folder;
    };
    // newdb followed by a server address sets up that server; any other newdb means a file in a
    // folder.
    if (command == QLatin1String("newdb") && !args.isEmpty() && ServerAddress::isServerAddress(args[0])) {
        const QString address = args.takeFirst();
        QString role;
        QString administrator;
        // Only --grant and --admin pairs may follow the address, in either order. A later pair of
        // the same kind wins, and anything left over is a usage error.
        while (args.size() >= 2 && (args[0] == QLatin1String("--grant") || args[0] == QLatin1String("--admin"))) {
            (args[0] == QLatin1String("--grant") ? role : administrator) = args[1];
            args.remove(0, 2);
        }
        if (!args.isEmpty())
            return usage();
        {
            // The block ends the engine's life before the Connection below is opened.
            PostgresEngine server(address);
            // Creates the tables with the initial operator row, which the UPDATE below may rename.
            createSchema(server, InitialRows::Operator);
            print(stdout, QStringLiteral("已在 %1 建立本程序的表\n").arg(server.description()));
        }
        Connection connection;
        connection.setConnectionString(QStringLiteral("Data Source=") + Connection::quotedConnectionValue(address));
        connection.connect();
        // The first administrator's code names a role of the whole server: another database's
        // may already be called "system".
        if (!administrator.trimmed().isEmpty())
            connection.run(QStringLiteral("UPDATE baseinfo SET code = ?1 WHERE flag = 9 AND code = 'system'"),
                           {OperatorRoles::roleName(administrator)});
        // Called after the rename, so the roles are made for the final administrator code.
        giveOperatorsRoles(connection);
        PostgresEngine& server = dynamic_cast<PostgresEngine&>(connection.engine());
        // Clerks reach it across the office's network: their address should ask for an
        // encrypted connection to this very server.
        if (!address.contains(QLatin1String("sslmode=verify-full")))
            print(stdout,
                  QStringLiteral("各台电脑的服务器地址请要求加密连接并核对服务器，例如：\n  %1%2sslmode=verify-full&"
                                 "sslrootcert=服务器的CA证书文件\n（服务器须开启 SSL，见手册“系统设置”）\n")
                      .arg(address, address.contains(u'?') ? QStringLiteral("&") : QStringLiteral("?")));
        // grantUse runs only when --grant named a role.
        if (!role.isEmpty()) {
            grantUse(server, role);
            print(stdout, QStringLiteral("角色 %1 可以读写这些表\n").arg(role));
        }
        return 0;
    }
    if (command == QLatin1String("newdb") && args.size() <= 1) {
        // The file's folder is created first, so that createDatabaseFile can write ss.mdb into it.
        const QString path = databaseIn(folderOr(args.value(0)));
        QDir().mkpath(QFileInfo(path).absolutePath());
        createDatabaseFile(path);
        print(stdout, QStringLiteral("已创建 %1\n").arg(QDir::toNativeSeparators(path)));
        return 0;
    }
    // With one argument it is the statement, run in the data folder; with two, the first is the
    // folder or address and the second the statement.
    if (command == QLatin1String("sql") && (args.size() == 1 || args.size() == 2))
        return runStatement(folderOr(args.size() == 2 ? args[0] : QString()), args.last());
    if (command == QLatin1String("copy") && args.size() == 2)
        return copyDatabase(args[0], args[1]);
    // import, month, pay, transfer and arrears check their own arguments and print their own
    // usage.
    if (command == QLatin1String("import"))
        return importFile(args);
    // month always gets the data folder as well, for its settings when the place is a server.
    if (command == QLatin1String("month"))
        return monthCommand(args, folderOr(QString()));
    if (command == QLatin1String("pay"))
        return payCommand(args);
    if (command == QLatin1String("transfer"))
        return transferCommand(args);
    if (command == QLatin1String("arrears"))
        return arrearsCommand(args);
    // The database argument is taken out and resolved here, so "operator password /srv/qt 007"
    // calls operatorCommand with {password, 007} and /srv/qt's ss.mdb.
    if (command == QLatin1String("operator") && args.size() >= 3)
        return operatorCommand(QStringList{args[0]} + args.mid(2), databaseOf(args[1]));
    return usage();
}

} // namespace

int main(int argc, char* argv[])
{
    // QCoreApplication is needed for arguments() and applicationDirPath().
    QCoreApplication app(argc, argv);
    // What the tool writes into a file's record of changes is recorded as its own.
    WorkingOperator::setCode(QStringLiteral("qitang-admin"));
    // A DatabaseError from any command, including a rethrown lost connection, prints its message
    // and exits with 1.
    try {
        return run(app.arguments());
    } catch (const DatabaseError& error) {
        print(stderr, error.message() + '\n');
        return 1;
    }
}
