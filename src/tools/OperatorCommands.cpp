/*
 * Carries out the operator command. It checks the action and the argument counts, opens the
 * database, tells the Connection whether operators are server roles, and applies the change
 * through an OperatorRoster. Passwords come from standard input through readPassword, with echo
 * turned off on a terminal. change returns an empty text on success, or else the refusal, which
 * operatorCommand turns into a message and an exit code.
 */
#include "tools/OperatorCommands.h"

#include "data/OperatorRoles.h"
#include "data/OperatorRoster.h"
#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "tools/ToolOutput.h"

#include <QTextStream>
#include <termios.h>
#include <unistd.h>

namespace {

// One line of the standard input; on a terminal asked for, and typed without echo.
QString readPassword(const QString& prompt)
{
    // When standard input is not a terminal, such as a pipe or a file, no prompt is printed and
    // echo is left alone.
    const bool terminal = isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal) {
        print(stderr, prompt);
        // The saved settings are restored after reading, so the terminal gets its echo back.
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        print(stderr, QStringLiteral("\n"));
    }
    return line;
}

// Both sides go through roleName, so two codes match when roleName maps them to the same name.
const OperatorEntry* findByCode(const QList<OperatorEntry>& roster, const QString& code)
{
    for (const OperatorEntry& entry : roster)
        if (OperatorRoles::roleName(entry.code) == OperatorRoles::roleName(code))
            return &entry;
    return nullptr;
}

// What change() returns for a code no operator has.
const QString kUnknown = QStringLiteral("\x01unknown");

// The change the action names, through the roster; the refusal, empty when done.
QString change(OperatorRoster& roster, const QString& action, const QString& code, const QString& name,
               bool administrator)
{
    // Adding needs no existing entry. Every other action first looks the code up, and an unknown
    // code yields kUnknown.
    if (action == u"add")
        return roster.add(code, name, readPassword(QStringLiteral("新操作员的密码：")), administrator);
    const QList<OperatorEntry> operators = roster.operators();
    const OperatorEntry* entry = findByCode(operators, code);
    if (!entry)
        return kUnknown;
    if (action == u"password")
        return roster.resetPassword(entry->rowid, readPassword(QStringLiteral("操作员 %1 的新密码：").arg(code)));
    if (action == u"disable" || action == u"enable")
        return roster.setDisabled(entry->rowid, action == u"disable");
    // operatorCommand lets only admin or clerk reach this line, so admin sets the flag and clerk
    // clears it.
    return roster.setAdministrator(entry->rowid, action == u"admin");
}

int usage()
{
    print(stderr, QStringLiteral("用法：qitang-admin operator add 数据库 编号 姓名 [--admin]\n"
                                 "      qitang-admin operator password|disable|enable|admin|clerk 数据库 编号\n"));
    return 2;
}

} // namespace

int operatorCommand(const QStringList& given, const QString& database)
{
    QStringList args = given;
    const bool administrator = args.removeAll(QStringLiteral("--admin")) > 0;
    if (args.size() < 2)
        return usage();
    const QString action = args[0];
    const QString code = args[1].trimmed();
    // add needs exactly the action, code and name; every other action needs exactly the action and
    // code; --admin is allowed only with add. For example, "password 007 x" has three items but is
    // not add, so it is a usage error.
    if ((action == u"add") != (args.size() == 3) || args.size() > 3 || (administrator && action != u"add"))
        return usage();
    static const QStringList actions{QStringLiteral("add"),    QStringLiteral("password"), QStringLiteral("disable"),
                                     QStringLiteral("enable"), QStringLiteral("admin"),    QStringLiteral("clerk")};
    if (!actions.contains(action))
        return usage();

    Connection connection;
    connection.setConnectionString(QStringLiteral("Data Source=") + Connection::quotedConnectionValue(database));
    connection.connect();
    // This is set before the roster is built on the connection.
    connection.setOperatorsAsRoles(OperatorRoles::groupsExist(connection));
    OperatorRoster roster(connection);
    QString refused;
    try {
        refused = change(roster, action, code, args.value(2), administrator);
    } catch (const DatabaseError& error) {
        // The server's refusal alone: the statement behind it means nothing to whoever typed.
        refused = error.reason();
    }
    // kUnknown is checked before the general refusal, so its message can name the code.
    if (refused == kUnknown) {
        print(stderr, QStringLiteral("没有操作员 %1\n").arg(code));
        return 1;
    }
    if (!refused.isEmpty()) {
        print(stderr, refused + u'\n');
        return 1;
    }
    static const QHash<QString, QString> done{{QStringLiteral("add"), QStringLiteral("已增加操作员 %1")},
                                              {QStringLiteral("password"), QStringLiteral("已设置操作员 %1 的密码")},
                                              {QStringLiteral("disable"), QStringLiteral("已停用操作员 %1")},
                                              {QStringLiteral("enable"), QStringLiteral("已启用操作员 %1")},
                                              {QStringLiteral("admin"), QStringLiteral("操作员 %1 已是管理员")},
                                              {QStringLiteral("clerk"), QStringLiteral("操作员 %1 已是普通操作员")}};
    // Every action that passed the list above has a message here.
    print(stdout, done.value(action).arg(code) + u'\n');
    return 0;
}

void giveOperatorsRoles(Connection& server)
{
    // adoptAll returns one line per operator; the password reminder follows only when there were
    // any.
    const QStringList told = OperatorRoles::adoptAll(server);
    for (const QString& line : told)
        print(stdout, line + u'\n');
    if (!told.isEmpty())
        print(stdout, QStringLiteral("请用 qitang-admin operator password 服务器地址 编号 给各操作员设置密码\n"));
}
