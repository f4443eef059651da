// Operators on a server log in as roles of their own, and the server enforces what a clerk may
// do whatever client comes in: a clerk's role through plain libpq (as psql would) cannot touch
// operators, passwords, the log or the record of changes; an administrator's role manages
// operators through the program; the login dialog logs in with the code and password typed;
// and a copy of a file gives each operator a role that needs a password first.
#include "app/LoginDialog.h"
#include "app/StartUp.h"
#include "common/ScriptedMessages.h"
#include "common/ServerDatabase.h"
#include "common/TestFolder.h"
#include "common/WindowSteps.h"
#include "data/DataModule.h"
#include "data/OperatorRoles.h"
#include "data/OperatorRoster.h"
#include "data/connection/Connection.h"
#include "data/database/DatabaseCopy.h"
#include "data/database/SchemaCreation.h"
#include "data/engine/DatabaseError.h"
#include "data/postgres/PostgresEngine.h"
#include "data/sqlite/SqliteEngine.h"
#include "support/SharedValues.h"

#include <QLineEdit>
#include <QtTest>
#include <libpq-fe.h>

namespace {

// A plain libpq session as a role with its password, as any client would open one.
class PlainSession {
public:
    PlainSession(const QString& uri, const QString& user, const QString& password)
    {
        const QByteArray target = uri.toUtf8(), name = user.toUtf8(), secret = password.toUtf8();
        const char* const keys[] = {"dbname", "user", "password", nullptr};
        const char* const values[] = {target.constData(), name.constData(), secret.constData(), nullptr};
        m_conn = PQconnectdbParams(keys, values, 1);
    }
    ~PlainSession() { PQfinish(m_conn); }
    bool connected() const { return PQstatus(m_conn) == CONNECTION_OK; }
    QString failure() const { return QString::fromUtf8(PQerrorMessage(m_conn)); }
    // The error of the statement, empty when it ran; `changed` gets the rows it changed.
    QString run(const QString& sql, int* changed = nullptr) const
    {
        PGresult* result = PQexec(m_conn, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(result);
        const QString error = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK
                                  ? QString()
                                  : QString::fromUtf8(PQresultErrorMessage(result));
        if (changed)
            *changed = QByteArray(PQcmdTuples(result)).toInt();
        PQclear(result);
        return error;
    }

private:
    PGconn* m_conn = nullptr;
};

} // namespace

class OperatorRolesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initProgramResources(); }
    void init()
    {
        QITANG_SERVER_OR_SKIP();
        resetSharedValues();
        m_database = std::make_unique<ServerDatabase>();
        QString error;
        QVERIFY2(m_database->open(&error), qPrintable(error));
        {
            PostgresEngine owner(m_database->uri());
            createSchema(owner, InitialRows::Operator);
        }
        m_owner = std::make_unique<Connection>();
        m_owner->setConnectionString(QStringLiteral("Data Source=") + m_database->uri());
        m_owner->connect();
        m_owner->setOperatorsAsRoles(true); // as the command-line tool manages them
        OperatorRoster roster(*m_owner);
        QCOMPARE(roster.add("PW_Boss", QStringLiteral("管理员甲"), "adminpw", true), QString());
        QCOMPARE(roster.add("pw_staff", QStringLiteral("操作员乙"), "clerkpw", false), QString());
        // The test server asks these roles for their passwords.
        QCOMPARE(m_database->execute({"GRANT qitang_passworded TO pw_boss, pw_staff"}), QString());
    }
    void cleanup()
    {
        m_owner.reset();
        if (m_database)
            m_database->close();
        m_database.reset();
        // Roles belong to the whole server: the next test makes them again.
        const PlainSession server(qEnvironmentVariable("QITANG_TEST_PG_URL"), "qitang", {});
        server.run("DROP ROLE IF EXISTS pw_boss, pw_staff, pw_new, pw_off, pw_zhao, pw_qian, pw_sun");
    }

    // What the program shows disabled for a clerk, a clerk's own role cannot do by any client.
    void aClerksRoleIsRefusedWhatTheProgramRefuses_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("fails"); // else it runs and changes nothing
        QTest::newRow("make oneself administrator")
            << "UPDATE baseinfo SET expand2 = '管理员' WHERE flag = 9 AND code = 'pw_staff'" << false;
        QTest::newRow("clear every role mark") << "UPDATE baseinfo SET expand2 = NULL WHERE flag = 9" << false;
        QTest::newRow("write a password into a row") << "UPDATE baseinfo SET expand1 = 'x' WHERE flag = 9" << false;
        QTest::newRow("delete an operator") << "DELETE FROM baseinfo WHERE flag = 9" << false;
        QTest::newRow("add an operator row") << "INSERT INTO baseinfo(id, flag, code) VALUES (99, 9, 'evil')" << true;
        QTest::newRow("turn a bed into an operator") << "UPDATE baseinfo SET flag = 9 WHERE flag = 4" << true;
        QTest::newRow("join the administrators")
            << "DO $$BEGIN EXECUTE format('GRANT %I TO pw_staff', qitang_group_name('admin')); END$$" << true;
        QTest::newRow("another's password") << "ALTER ROLE pw_boss PASSWORD 'x'" << true;
        QTest::newRow("disable the administrator") << "SELECT qitang_operator_state('pw_boss', true)" << true;
        QTest::newRow("promote oneself") << "SELECT qitang_operator_group('pw_staff', true)" << true;
        QTest::newRow("read password material") << "SELECT rolpassword FROM pg_authid" << true;
        QTest::newRow("delete the log") << "DELETE FROM log" << true;
        QTest::newRow("change the log") << "UPDATE log SET gn = 'x'" << true;
        QTest::newRow("read the record of changes") << "SELECT * FROM changes" << true;
        QTest::newRow("delete the record of changes") << "DELETE FROM changes" << true;
        QTest::newRow("write the record in another's name")
            << "INSERT INTO changes(operatorcode, kind) VALUES ('pw_boss', 'SETTINGS')" << true;
        QTest::newRow("create a table") << "CREATE TABLE mine (x integer)" << true;
        // A posted month's lines are kept as posted; corrections are lines of their own.
        QTest::newRow("change a posted charge") << "UPDATE chargelines SET hj = 0" << true;
        QTest::newRow("delete a posted charge") << "DELETE FROM chargelines" << true;
        QTest::newRow("unpost a month") << "DELETE FROM chargemonths" << true;
    }
    void aClerksRoleIsRefusedWhatTheProgramRefuses()
    {
        QFETCH(QString, statement);
        QFETCH(bool, fails);
        const QStringList before = m_database
                                       ->run("SELECT string_agg(code || expand2 || coalesce(expand1, ''), ',' "
                                             "ORDER BY code) FROM baseinfo WHERE flag = 9")
                                       .firstColumn;
        m_database->execute({"INSERT INTO baseinfo(id, flag, code) VALUES (80, 4, 'A101')"});
        const PlainSession clerk(m_database->uri(), "pw_staff", "clerkpw");
        QVERIFY2(clerk.connected(), qPrintable(clerk.failure()));
        int changed = -1;
        const QString error = clerk.run(statement, &changed);
        if (fails)
            QVERIFY2(!error.isEmpty(), qPrintable(statement));
        else
            QVERIFY2(error.isEmpty() && changed == 0, qPrintable(error));
        QCOMPARE(m_database
                     ->run("SELECT string_agg(code || expand2 || coalesce(expand1, ''), ',' ORDER BY code) FROM "
                           "baseinfo WHERE flag = 9")
                     .firstColumn,
                 before);
        QCOMPARE(m_database
                     ->run("SELECT count(*) FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member"
                           " WHERE r.rolname = 'pw_staff'")
                     .firstColumn,
                 QStringList{"2"}); // the clerks' group and the test's password group only
        // The register's own rows stay the clerk's to write, and the log to add to.
        QCOMPARE(clerk.run("UPDATE baseinfo SET name = 'x' WHERE flag = 4", &changed), QString());
        QCOMPARE(changed, 1);
        QCOMPARE(clerk.run("INSERT INTO log(code, gn) VALUES ('乙', '用户上线')"), QString());
        // The operators' rows are readable, without any password material.
        QCOMPARE(clerk.run("SELECT code FROM baseinfo WHERE flag = 9"), QString());
    }

    // The server's functions run as the tables' owner: a temporary table of the caller's never
    // stands in for the record, nor a temporary pg_roles for the server's roles.
    void aCallersTemporaryTablesChangeNothing()
    {
        const PlainSession clerk(m_database->uri(), "pw_staff", "clerkpw");
        QCOMPARE(clerk.run("CREATE TEMP TABLE changes (changed timestamp, operatorcode text, computer text,"
                           " tablename text, flag bigint, recordid bigint, rowkey bigint, kind text, detail text);"
                           " GRANT ALL ON pg_temp.changes TO PUBLIC"),
                 QString());
        QCOMPARE(clerk.run("INSERT INTO baseinfo(id, flag, code) VALUES (900001, 4, 'B-SKIP')"), QString());
        QCOMPARE(m_database->run("SELECT operatorcode FROM changes WHERE recordid = 900001").firstColumn,
                 QStringList{"pw_staff"});
        const PlainSession boss(m_database->uri(), "pw_boss", "adminpw");
        QCOMPARE(boss.run("CREATE TEMP TABLE pg_roles AS SELECT * FROM pg_catalog.pg_roles;"
                          " UPDATE pg_temp.pg_roles SET oid = 'pw_boss'::regrole, rolsuper = false WHERE rolname ="
                          " 'qitang'; GRANT SELECT ON pg_temp.pg_roles TO PUBLIC"),
                 QString());
        QVERIFY(!boss.run("SELECT qitang_operator_state('qitang', true)").isEmpty());
        QCOMPARE(m_database->run("SELECT rolcanlogin FROM pg_roles WHERE rolname = 'qitang'").firstColumn,
                 QStringList{"t"});
    }

    // An administrator's own role manages operators through the program; the server keeps the
    // last administrator who can log in.
    void anAdministratorsRoleManagesOperators()
    {
        Connection admin;
        admin.setConnectionString(QStringLiteral("Data Source=") + m_database->uri());
        admin.setServerLogin("pw_boss", "adminpw");
        admin.setOperatorsAsRoles(true);
        admin.connect();
        OperatorRoster roster(admin);
        QCOMPARE(roster.add("pw_new", QStringLiteral("新人"), "", false),
                 QStringLiteral("服务器上的操作员必须有密码，请输入密码！"));
        // A code that could name a database's group never becomes a role.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, roster.add("otherdb_admin", QStringLiteral("抢先"), "x", false));
        QCOMPARE(roster.add("pw_new", QStringLiteral("新人"), "newpw", false), QString());
        QCOMPARE(m_database->execute({"GRANT qitang_passworded TO pw_new"}), QString());
        QVERIFY(PlainSession(m_database->uri(), "pw_new", "newpw").connected());
        const auto rowOf = [&](const QString& code) {
            for (const OperatorEntry& entry : roster.operators())
                if (entry.code == code)
                    return entry.rowid;
            return qint64(0);
        };
        QCOMPARE(roster.resetPassword(rowOf("pw_new"), "changed"), QString());
        QVERIFY(!PlainSession(m_database->uri(), "pw_new", "newpw").connected());
        QVERIFY(PlainSession(m_database->uri(), "pw_new", "changed").connected());
        QCOMPARE(roster.setDisabled(rowOf("pw_new"), true), QString());
        const PlainSession disabled(m_database->uri(), "pw_new", "changed");
        QVERIFY(disabled.failure().contains("not permitted to log in"));
        QCOMPARE(roster.setDisabled(rowOf("pw_new"), false), QString());
        QCOMPARE(roster.setAdministrator(rowOf("pw_new"), true), QString());
        QCOMPARE(roster.rename(rowOf("pw_new"), QStringLiteral("新管理员")), QString());
        QCOMPARE(m_database->run("SELECT name || expand2 || coalesce(expand3, '-') FROM baseinfo WHERE code = 'pw_new'")
                     .firstColumn,
                 QStringList{QStringLiteral("新管理员管理员-")});
        QCOMPARE(m_database->run("SELECT pg_has_role('pw_new', qitang_group_name('admin'), 'MEMBER')").firstColumn,
                 QStringList{"t"});
        // The other administrator disabled: the server refuses to disable the last one.
        QCOMPARE(roster.setDisabled(rowOf("pw_new"), true), QString());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, OperatorRoles::setDisabled(admin, "pw_boss", true));
        QCOMPARE(m_database->run("SELECT rolcanlogin FROM pg_roles WHERE rolname = 'pw_boss'").firstColumn,
                 QStringList{"t"});
        // Each change is in the record, under the administrator's role.
        QCOMPARE(m_database
                     ->run("SELECT DISTINCT operatorcode FROM changes WHERE recordid = (SELECT id FROM baseinfo"
                           " WHERE code = 'pw_new')")
                     .firstColumn,
                 QStringList{"pw_boss"});
    }

    void theLoginDialogLogsInAsTheOperatorsRole_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty when the login succeeds
        QTest::newRow("administrator, code in other case") << "PW_Boss"
                                                           << "adminpw"
                                                           << "";
        QTest::newRow("clerk") << "pw_staff"
                               << "clerkpw"
                               << "";
        QTest::newRow("wrong password") << "pw_staff"
                                        << "wrong" << QStringLiteral("密码错误，请重新登录！");
        QTest::newRow("disabled") << "pw_off"
                                  << "offpw" << QStringLiteral("该操作员已停用，不能登录！");
    }
    void theLoginDialogLogsInAsTheOperatorsRole()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, message);
        OperatorRoster roster(*m_owner);
        QCOMPARE(roster.add("pw_off", QStringLiteral("停用者"), "offpw", false), QString());
        QCOMPARE(m_database->execute({"GRANT qitang_passworded TO pw_off", "ALTER ROLE pw_off NOLOGIN"}), QString());
        TestFolder folder;
        DataModule module(folder.path(), folder.path());
        // The address names no user: each operator logs in as their own role.
        Shared().databaseUrl = QString(m_database->uri()).replace("//qitang@", "//");
        ScriptedMessages messages;
        LoginDialog form;
        form.show();
        childOf<QLineEdit>(&form, "operatorCodeEdit")->setText(code);
        childOf<QLineEdit>(&form, "passwordEdit")->setText(password);
        QVERIFY(clickButton(&form, "loginButton"));
        if (!message.isEmpty()) {
            QCOMPARE(messages.texts(), QStringList{message});
            QVERIFY(form.isVisible());
            return;
        }
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.lastText()));
        QCOMPARE(module.connection.serverUser(), code.toLower());
        QCOMPARE(Shared().operatorIsAdministrator, code == u"PW_Boss");
        QCOMPARE(Shared().operatorName, code == u"PW_Boss" ? QStringLiteral("管理员甲") : QStringLiteral("操作员乙"));
        QCOMPARE(module.connection.firstValue("SELECT session_user").toString(), code.toLower());
    }

    // A folder's three operators copied onto a server become three roles, none of which can
    // log in before an administrator gives it a password; the file's hashes stay behind.
    void aCopiedFolderGivesEachOperatorARoleWithoutPassword()
    {
        TestFolder source;
        {
            Connection file;
            file.setConnectionString(QStringLiteral("Data Source=") + source.file("ss.mdb"));
            file.connect();
            // Operator codes name roles of the whole server: the test's own, not "system".
            file.execute("UPDATE baseinfo SET code = 'pw_sun' WHERE code = 'system'");
            OperatorRoster roster(file);
            QCOMPARE(roster.add("pw_zhao", QStringLiteral("赵"), "zhao", true), QString());
            QCOMPARE(roster.add("pw_qian", QStringLiteral("钱"), "qian", false), QString());
        }
        ServerDatabase target;
        QString error;
        QVERIFY2(target.open(&error), qPrintable(error));
        {
            PostgresEngine owner(target.uri());
            createSchema(owner, InitialRows::None);
            const auto file = SqliteEngine::open(source.file("ss.mdb"));
            copyRows(*file, owner);
        }
        Connection server;
        server.setConnectionString(QStringLiteral("Data Source=") + target.uri());
        server.connect();
        server.setOperatorsAsRoles(true);
        const QStringList told = OperatorRoles::adoptAll(server);
        QCOMPARE(told.size(), 3);
        QCOMPARE(target
                     .run("SELECT string_agg(r.rolname || ':' || (r.rolpassword IS NULL)::text || ':' ||"
                          " pg_has_role(r.oid, qitang_group_name('admin'), 'MEMBER')::text, ',' ORDER BY r.rolname)"
                          " FROM pg_authid r WHERE r.rolname IN ('pw_sun', 'pw_zhao', 'pw_qian')")
                     .firstColumn,
                 QStringList{"pw_qian:true:false,pw_sun:true:true,pw_zhao:true:true"});
        QCOMPARE(target.run("SELECT count(*) FROM baseinfo WHERE flag = 9 AND expand1 <> ''").firstColumn,
                 QStringList{"0"});
        QCOMPARE(target.execute({"GRANT qitang_passworded TO pw_zhao"}), QString());
        QVERIFY(!PlainSession(target.uri(), "pw_zhao", "zhao").connected());
        OperatorRoles::setPassword(server, "pw_zhao", "zhao2");
        QVERIFY(PlainSession(target.uri(), "pw_zhao", "zhao2").connected());
        target.close();
    }

private:
    std::unique_ptr<ServerDatabase> m_database;
    std::unique_ptr<Connection> m_owner;
};

QTEST_MAIN(OperatorRolesTest)
#include "tst_operatorroles.moc"
