// qitang-admin operator run as a process on a folder's ss.mdb and on a server database made by
// qitang-admin newdb: each action changes what a login then meets (the file's operator row; the
// server's row and role together), a refusal changes nothing, and a copy of a folder onto a
// server gives each operator a role that cannot log in before it is given a password.
#include "common/ServerDatabase.h"
#include "common/TestFolder.h"
#include "data/OperatorPassword.h"
#include "data/connection/Connection.h"
#include "data/engine/SqlQuote.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <libpq-fe.h>
#include <memory>

namespace {

// Every role the test makes. Roles belong to the whole server, which other test programs use
// at the same time: the codes are this test's own, and its roles are dropped after each test.
const QStringList kRoles{"pw_tool_head",   "pw_tool_desk", "pw_tool_new",
                         "pw_tool_o'neil", "pw_tool_qian", "pw_tool_sun"};
// The passwords the tests give; an operator's state names those that open it.
const QStringList kPasswords{"adminpw", "clerkpw", "newpw", "changed", QStringLiteral("密'码1"), ""};
const QString kNoAdministrator = QStringLiteral("系统中至少要有一个可以登录的管理员，");
// What follows the refusal to disable or demote the last administrator.
const QString kLastAdministrator = kNoAdministrator + QStringLiteral("请先把另一个操作员设为管理员！");

struct Outcome {
    int exit = -1;
    QString out;
    QString err;
};

// A plain libpq session as a role with its password, as any client would open one.
bool logsIn(const QString& uri, const QString& role, const QString& password)
{
    const QByteArray target = uri.toUtf8(), user = role.toUtf8(), secret = password.toUtf8();
    const char* const keys[] = {"dbname", "user", "password", nullptr};
    const char* const values[] = {target.constData(), user.constData(), secret.constData(), nullptr};
    PGconn* session = PQconnectdbParams(keys, values, 1);
    const bool in = PQstatus(session) == CONNECTION_OK;
    PQfinish(session);
    return in;
}

// The database the commands work on, its first administrator called pw_tool_head: a folder's
// new ss.mdb (whose first operator is renamed), or a server database made by qitang-admin newdb
// (--admin names the first administrator: "system" may be another test program's role).
class OperatorDatabase {
public:
    explicit OperatorDatabase(bool server) : m_onServer(server) {}
    // Empty on success, else why the database could not be made.
    QString open(const std::function<Outcome(const QStringList&, const QString&)>& runAdmin)
    {
        if (!m_onServer) {
            m_folder = std::make_unique<TestFolder>();
            m_folder->execSqlite(QStringLiteral("UPDATE baseinfo SET code = 'pw_tool_head' WHERE flag = 9"));
            return {};
        }
        m_server = std::make_unique<ServerDatabase>();
        QString error;
        if (!m_server->open(&error))
            return error;
        m_made = runAdmin({"newdb", m_server->uri(), "--admin", "pw_tool_head"}, {});
        return m_made.exit == 0 ? QString() : m_made.err;
    }
    const ServerDatabase& server() const { return *m_server; }
    // What qitang-admin newdb told on a server.
    const Outcome& made() const { return m_made; }
    // What a command names the database by: the folder or the server's address.
    QString argument() const { return m_onServer ? m_server->uri() : m_folder->path(); }

    // An operator as a login meets it: "absent", or "admin|clerk" "enabled|disabled" and the
    // test's passwords that open it ("-" while disabled: a server refuses the role any), joined
    // by "|". Where the server's row and role disagree, both are told.
    QString state(const QString& code) const { return m_onServer ? serverState(code) : fileState(code); }

private:
    QString fileState(const QString& code) const
    {
        Connection file;
        file.setConnectionString(QStringLiteral("Data Source=") + m_folder->file("ss.mdb"));
        file.connect();
        const QVariantList row = file.firstRow(
            QStringLiteral("SELECT expand1, expand2, expand3 FROM baseinfo WHERE flag = 9 AND code = ?1"), {code});
        if (row.isEmpty())
            return QStringLiteral("absent");
        const bool enabled = row.value(2).toString().trimmed().isEmpty();
        QStringList opening;
        for (const QString& password : kPasswords)
            if (OperatorPassword::matches(row.value(0).toString(), password))
                opening << (password.isEmpty() ? QStringLiteral("<empty>") : password);
        return described(row.value(1).toString().trimmed() == QStringLiteral("管理员") ? "admin" : "clerk",
                         enabled ? "enabled" : "disabled", enabled ? opening.join(u',') : QStringLiteral("-"));
    }

    QString serverState(const QString& code) const
    {
        const ServerDatabase::Rows row = m_server->run(
            "SELECT expand1, expand2, coalesce(expand3, '') FROM baseinfo WHERE flag = 9 AND code = $1", {code});
        const ServerDatabase::Rows role =
            m_server->run("SELECT rolcanlogin, pg_has_role(oid, qitang_group_name('admin'), 'MEMBER'),"
                          " pg_has_role(oid, qitang_group_name('clerk'), 'MEMBER') FROM pg_roles WHERE rolname = $1",
                          {code});
        if (!row.error.isEmpty() || !role.error.isEmpty())
            return row.error + role.error;
        if (row.rows.isEmpty() && role.rows.isEmpty())
            return QStringLiteral("absent");
        if (row.rows.isEmpty() || role.rows.isEmpty())
            return row.rows.isEmpty() ? QStringLiteral("a role without a row") : QStringLiteral("a row without a role");
        const QStringList& r = row.rows.first();
        const QStringList& g = role.rows.first();
        if (!r[0].isEmpty())
            return QStringLiteral("a password kept in the row");
        if (g[2] != u"t")
            return QStringLiteral("a role outside the clerks' group");
        const QString rowRole = r[1].trimmed() == QStringLiteral("管理员") ? "admin" : "clerk";
        const QString groupRole = g[1] == u"t" ? "admin" : "clerk";
        const QString rowState = r[2].trimmed() == QStringLiteral("停用") ? "disabled" : "enabled";
        const QString roleState = g[0] == u"t" ? "enabled" : "disabled";
        const QString kind = rowRole == groupRole ? rowRole : "row " + rowRole + ", role " + groupRole;
        const QString state = rowState == roleState ? rowState : "row " + rowState + ", role " + roleState;
        if (roleState != u"enabled")
            return described(kind, state, QStringLiteral("-"));
        // The test server asks this group's members for their passwords (it trusts the rest);
        // only the test's own roles join it, never a role the server needs (its superuser).
        if (!kRoles.contains(code))
            return described(kind, state, QStringLiteral("not a role of the test"));
        m_server->execute({"GRANT qitang_passworded TO " + quotedIdentifier(code)});
        QStringList opening;
        for (const QString& password : kPasswords)
            if (logsIn(m_server->uri(), code, password))
                opening << (password.isEmpty() ? QStringLiteral("<empty>") : password);
        return described(kind, state, opening.join(u','));
    }

    static QString described(const QString& kind, const QString& state, const QString& opening)
    {
        return kind + u'|' + state + u'|' + opening;
    }

    bool m_onServer;
    Outcome m_made;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<ServerDatabase> m_server;
};

} // namespace

class AdminOperatorsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        m_database.reset();
        if (!ServerDatabase::unavailable().isEmpty())
            return;
        PGconn* server = PQconnectdb(qgetenv("QITANG_TEST_PG_URL").constData());
        PQsetNoticeProcessor(
            server, [](void*, const char*) {}, nullptr);
        QStringList roles;
        for (const QString& role : kRoles)
            roles << quotedIdentifier(role);
        PQclear(PQexec(server, ("DROP ROLE IF EXISTS " + roles.join(", ")).toUtf8().constData()));
        PQfinish(server);
    }

    // Each row: commands run first (no input, each must succeed), then one command (after
    // "operator": its action, the database put second), its input, its exit code and the line
    // it writes (on standard output when it succeeds, else on standard error; a usage text is
    // matched by its start), and the operator it concerns as a login meets it afterwards. The
    // database holds pw_tool_head (administrator, password adminpw) and pw_tool_desk (clerk,
    // clerkpw), added by the tool.
    void eachCommand_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("state");
        const QString usage = QStringLiteral("用法：qitang-admin operator");
        const QString clerkAsBefore = "clerk|enabled|clerkpw";
        const QString adminAsBefore = "admin|enabled|adminpw";
        for (const bool server : {false, true}) {
            const auto row = [server](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable((server ? "server: " : "file: ") + QString(name))) << server;
            };
            row("add a clerk") << QStringList{} << QStringList{"add", "pw_tool_new", QStringLiteral("新人")}
                               << "newpw\n"
                               << 0 << QStringLiteral("已增加操作员 pw_tool_new") << "pw_tool_new"
                               << "clerk|enabled|newpw";
            row("add an administrator") << QStringList{}
                                        << QStringList{"add", "pw_tool_new", QStringLiteral("新人"), "--admin"}
                                        << "newpw\n"
                                        << 0 << QStringLiteral("已增加操作员 pw_tool_new") << "pw_tool_new"
                                        << "admin|enabled|newpw";
            row("add, a quote in the code and the password")
                << QStringList{} << QStringList{"add", "pw_tool_o'neil", QStringLiteral("奥尼尔")}
                << QStringLiteral("密'码1\n") << 0 << QStringLiteral("已增加操作员 pw_tool_o'neil") << "pw_tool_o'neil"
                << QStringLiteral("clerk|enabled|密'码1");
            row("add, a code taken in other letter case")
                << QStringList{} << QStringList{"add", "PW_TOOL_DESK", QStringLiteral("某人")} << "newpw\n"
                << 1 << QStringLiteral("此操作员编号已经存在，请输入其他操作员编号！") << "pw_tool_desk"
                << clerkAsBefore;
            row("add without a name") << QStringList{} << QStringList{"add", "pw_tool_new"} << "newpw\n"
                                      << 2 << usage << "pw_tool_new"
                                      << "absent";
            row("password, the code in other letter case")
                << QStringList{} << QStringList{"password", "PW_Tool_Desk"} << "changed\n"
                << 0 << QStringLiteral("已设置操作员 PW_Tool_Desk 的密码") << "pw_tool_desk"
                << "clerk|enabled|changed";
            row("disable") << QStringList{} << QStringList{"disable", "pw_tool_desk"} << QString() << 0
                           << QStringLiteral("已停用操作员 pw_tool_desk") << "pw_tool_desk"
                           << "clerk|disabled|-";
            row("enable") << QStringList{"disable pw_tool_desk"} << QStringList{"enable", "pw_tool_desk"} << QString()
                          << 0 << QStringLiteral("已启用操作员 pw_tool_desk") << "pw_tool_desk" << clerkAsBefore;
            row("admin") << QStringList{} << QStringList{"admin", "pw_tool_desk"} << QString() << 0
                         << QStringLiteral("操作员 pw_tool_desk 已是管理员") << "pw_tool_desk"
                         << "admin|enabled|clerkpw";
            row("clerk, another administrator left")
                << QStringList{"admin pw_tool_desk"} << QStringList{"clerk", "pw_tool_head"} << QString() << 0
                << QStringLiteral("操作员 pw_tool_head 已是普通操作员") << "pw_tool_head"
                << "clerk|enabled|adminpw";
            row("disable the last administrator")
                << QStringList{} << QStringList{"disable", "pw_tool_head"} << QString() << 1
                << QStringLiteral("不能停用最后一个管理员：") + kLastAdministrator << "pw_tool_head" << adminAsBefore;
            row("the last administrator made a clerk")
                << QStringList{} << QStringList{"clerk", "pw_tool_head"} << QString() << 1
                << QStringLiteral("不能取消最后一个管理员：") + kLastAdministrator << "pw_tool_head" << adminAsBefore;
            row("disable the last enabled administrator")
                << QStringList{"admin pw_tool_desk", "disable pw_tool_desk"} << QStringList{"disable", "pw_tool_head"}
                << QString() << 1 << QStringLiteral("不能停用最后一个管理员：") + kLastAdministrator << "pw_tool_head"
                << adminAsBefore;
            row("an unknown code") << QStringList{} << QStringList{"enable", "pw_tool_nobody"} << QString() << 1
                                   << QStringLiteral("没有操作员 pw_tool_nobody") << "pw_tool_nobody"
                                   << "absent";
            row("an unknown action") << QStringList{} << QStringList{"rename", "pw_tool_desk"} << QString() << 2
                                     << usage << "pw_tool_desk" << clerkAsBefore;
            row("an argument too many") << QStringList{} << QStringList{"disable", "pw_tool_desk", "now"} << QString()
                                        << 2 << usage << "pw_tool_desk" << clerkAsBefore;
            row("--admin beside another action") << QStringList{} << QStringList{"admin", "pw_tool_desk", "--admin"}
                                                 << QString() << 2 << usage << "pw_tool_desk" << clerkAsBefore;
            row("no code") << QStringList{} << QStringList{"disable"} << QString() << 2
                           << QStringLiteral("栖棠居务的维护工具") << "pw_tool_desk" << clerkAsBefore;
        }
        // A code whose role the server holds for something else (the test server's superuser).
        QTest::newRow("server: add, a code the server has a role for")
            << true << QStringList{} << QStringList{"add", "qitang", QStringLiteral("某人")} << "newpw\n"
            << 1 << QStringLiteral("语句执行出错（数据库服务器上已有角色 qitang，请换一个操作员编号）") << "qitang"
            << "a role without a row";
    }
    void eachCommand()
    {
        QFETCH(bool, onServer);
        QFETCH(QStringList, before);
        QFETCH(QStringList, command);
        QFETCH(QString, input);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QString, code);
        QFETCH(QString, state);
        if (onServer)
            QITANG_SERVER_OR_SKIP();
        QCOMPARE(openDatabase(onServer), QString());
        QCOMPARE(addTheTestsOperators(), QString());
        for (const QString& step : before) {
            const Outcome done = operatorCommand(step.split(u' '), {});
            QVERIFY2(done.exit == 0, qPrintable(step + ": " + done.err));
        }
        const Outcome outcome = operatorCommand(command, input);
        QCOMPARE(outcome.exit, exitCode);
        if (exitCode == 0) {
            QCOMPARE(outcome.out, message + u'\n');
            QCOMPARE(outcome.err, QString());
        } else if (exitCode == 1) {
            QCOMPARE(outcome.out, QString());
            QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
            QCOMPARE(outcome.err, message + u'\n');
        } else {
            QVERIFY2(outcome.err.startsWith(message), qPrintable(outcome.err));
        }
        QCOMPARE(m_database->state(code), state);
    }

    // A new database's first administrator: on a file without a password, as before; on a
    // server a role that no password opens until the tool gives it one.
    void theFirstAdministratorIsGivenAPassword_data() { engineRows(); }
    void theFirstAdministratorIsGivenAPassword()
    {
        QFETCH(bool, onServer);
        if (onServer)
            QITANG_SERVER_OR_SKIP();
        QCOMPARE(openDatabase(onServer), QString());
        if (onServer) {
            QVERIFY2(m_database->made().out.contains(
                         QStringLiteral("操作员 pw_tool_head：已建立数据库角色 pw_tool_head，设置密码之前不能登录\n")),
                     qPrintable(m_database->made().out));
            QCOMPARE(m_database->server()
                         .run("SELECT rolpassword IS NULL FROM pg_authid WHERE rolname = "
                              "'pw_tool_head'")
                         .firstColumn,
                     QStringList{"t"});
            QCOMPARE(m_database->server().execute({"GRANT qitang_passworded TO pw_tool_head"}), QString());
            for (const QString& password : kPasswords)
                QVERIFY2(!logsIn(m_database->server().uri(), "pw_tool_head", password), qPrintable(password));
        } else {
            QCOMPARE(m_database->state("pw_tool_head"), QStringLiteral("admin|enabled|<empty>"));
        }
        const Outcome given = operatorCommand({"password", "pw_tool_head"}, "adminpw\n");
        QCOMPARE(given.exit, 0);
        QCOMPARE(given.out, QStringLiteral("已设置操作员 pw_tool_head 的密码\n"));
        QCOMPARE(m_database->state("pw_tool_head"), QStringLiteral("admin|enabled|adminpw"));
    }

    // A file keeps an empty password (an operator then logs in without one); on a server an
    // operator's role needs one, and an empty one is refused with nothing changed.
    void anEmptyPasswordOnlyOnAFile_data() { engineRows(); }
    void anEmptyPasswordOnlyOnAFile()
    {
        QFETCH(bool, onServer);
        if (onServer)
            QITANG_SERVER_OR_SKIP();
        QCOMPARE(openDatabase(onServer), QString());
        QCOMPARE(addTheTestsOperators(), QString());
        const QString refused = QStringLiteral("服务器上的操作员必须有密码，请输入密码！\n");
        const Outcome added = operatorCommand({"add", "pw_tool_new", QStringLiteral("新人")}, {});
        const Outcome reset = operatorCommand({"password", "pw_tool_desk"}, "\n");
        QCOMPARE(added.exit, onServer ? 1 : 0);
        QCOMPARE(reset.exit, onServer ? 1 : 0);
        if (onServer) {
            QCOMPARE(added.err, refused);
            QCOMPARE(reset.err, refused);
        }
        QCOMPARE(m_database->state("pw_tool_new"), QString(onServer ? "absent" : "clerk|enabled|<empty>"));
        QCOMPARE(m_database->state("pw_tool_desk"),
                 QString(onServer ? "clerk|enabled|clerkpw" : "clerk|enabled|<empty>"));
    }

    // A folder's three operators copied onto a server: a role each, in the groups its marks
    // say, with no password (the file's hashes stay behind), a line told for each; none logs in
    // before the tool gives it a password, and a disabled operator's role not even then.
    void aCopyGivesEachOperatorARoleThatWaitsForAPassword()
    {
        QITANG_SERVER_OR_SKIP();
        QCOMPARE(openDatabase(false), QString());
        QCOMPARE(operatorCommand({"password", "pw_tool_head"}, "head\n").exit, 0);
        QCOMPARE(operatorCommand({"add", "pw_tool_qian", QStringLiteral("钱")}, "qian\n").exit, 0);
        QCOMPARE(operatorCommand({"add", "pw_tool_sun", QStringLiteral("孙")}, "sun\n").exit, 0);
        QCOMPARE(operatorCommand({"disable", "pw_tool_sun"}, {}).exit, 0);
        ServerDatabase target;
        QString error;
        QVERIFY2(target.open(&error), qPrintable(error));

        const Outcome copied = runAdmin({"copy", m_database->argument(), target.uri()}, {});
        QVERIFY2(copied.exit == 0, qPrintable(copied.err));
        QStringList told;
        for (const QString& line : copied.out.split(u'\n'))
            if (line.startsWith(QStringLiteral("操作员 ")))
                told << line;
        QStringList expected;
        for (const char* code : {"pw_tool_head", "pw_tool_qian", "pw_tool_sun"})
            expected << QStringLiteral("操作员 %1：已建立数据库角色 %1，设置密码之前不能登录").arg(QLatin1String(code));
        QCOMPARE(told, expected);
        QVERIFY2(copied.out.contains(QStringLiteral("请用 qitang-admin operator password 服务器地址 编号")),
                 qPrintable(copied.out));
        QCOMPARE(target
                     .run("SELECT string_agg(r.rolname || ':' || (r.rolpassword IS NULL)::text || ':' ||"
                          " pg_has_role(r.oid, qitang_group_name('clerk'), 'MEMBER')::text || ':' ||"
                          " pg_has_role(r.oid, qitang_group_name('admin'), 'MEMBER')::text, ',' ORDER BY r.rolname)"
                          " FROM pg_authid r WHERE r.rolname IN ('pw_tool_head', 'pw_tool_qian', 'pw_tool_sun')")
                     .firstColumn,
                 QStringList{"pw_tool_head:true:true:true,pw_tool_qian:true:true:false,pw_tool_sun:true:true:false"});
        QCOMPARE(target.run("SELECT count(*) FROM baseinfo WHERE flag = 9 AND expand1 <> ''").firstColumn,
                 QStringList{"0"});

        QCOMPARE(target.execute({"GRANT qitang_passworded TO pw_tool_head, pw_tool_qian, pw_tool_sun"}), QString());
        QVERIFY(!logsIn(target.uri(), "pw_tool_head", "head"));
        QVERIFY(!logsIn(target.uri(), "pw_tool_qian", "qian"));
        QVERIFY(!logsIn(target.uri(), "pw_tool_sun", "sun"));
        for (const char* code : {"pw_tool_head", "pw_tool_sun"}) {
            const Outcome given = runAdmin({"operator", "password", target.uri(), code}, "given\n");
            QVERIFY2(given.exit == 0, qPrintable(given.err));
        }
        QVERIFY(logsIn(target.uri(), "pw_tool_head", "given"));
        QVERIFY(!logsIn(target.uri(), "pw_tool_sun", "given"));
        QCOMPARE(target.run("SELECT rolcanlogin FROM pg_roles WHERE rolname = 'pw_tool_sun'").firstColumn,
                 QStringList{"f"});
        target.close();
    }

private:
    static void engineRows()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }

    // Runs qitang-admin with the arguments, the input on its standard input, in a folder and
    // home of its own.
    Outcome runAdmin(const QStringList& arguments, const QString& input)
    {
        QProcess process;
        process.setWorkingDirectory(m_home.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_home.path());
        environment.insert("XDG_DATA_HOME", m_home.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QITANG_ADMIN), arguments);
        if (!process.waitForStarted())
            return {-1, {}, process.errorString()};
        process.write(input.toUtf8());
        process.closeWriteChannel();
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return {-1, {}, QStringLiteral("qitang-admin did not end")};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    // "qitang-admin operator ACTION DATABASE ...": the test's database put after the action.
    Outcome operatorCommand(QStringList arguments, const QString& input)
    {
        arguments.insert(1, m_database->argument());
        arguments.prepend(QStringLiteral("operator"));
        return runAdmin(arguments, input);
    }

    // A new database of the kind; why it could not be made, empty when it was.
    QString openDatabase(bool onServer)
    {
        m_database = std::make_unique<OperatorDatabase>(onServer);
        return m_database->open(
            [this](const QStringList& arguments, const QString& input) { return runAdmin(arguments, input); });
    }

    // The first administrator pw_tool_head given the password adminpw, and a clerk pw_tool_desk
    // (clerkpw) added, by the tool; what it said when it refused, empty when it did both.
    QString addTheTestsOperators()
    {
        const Outcome administrator = operatorCommand({"password", "pw_tool_head"}, "adminpw\n");
        const Outcome clerk = operatorCommand({"add", "pw_tool_desk", QStringLiteral("操作员乙")}, "clerkpw\n");
        return (administrator.exit == 0 ? QString() : "pw_tool_head: " + administrator.err) +
               (clerk.exit == 0 ? QString() : "pw_tool_desk: " + clerk.err);
    }

    QTemporaryDir m_home;
    std::unique_ptr<OperatorDatabase> m_database;
};

QTEST_MAIN(AdminOperatorsTest)
#include "tst_adminoperators.moc"
