// Backup and restore through the maintenance dialog while the records are on a database server:
// the server's archive written and read back, a restore that takes the live database's place
// only when it is complete and no other clerk is connected, refused files and tools that leave
// the live database as it was, and a file backup brought onto the server.
#include "app/StartUp.h"
#include "common/ScriptedFileDialogs.h"
#include "common/ScriptedMessages.h"
#include "common/ServerDatabase.h"
#include "common/TestFolder.h"
#include "common/WindowSteps.h"
#include "data/DataModule.h"
#include "data/database/SchemaCreation.h"
#include "data/engine/DatabaseError.h"
#include "data/postgres/PostgresEngine.h"
#include "data/schema/Schema.h"
#include "maintenance/MaintenanceDialog.h"
#include "maintenance/ServerTools.h"
#include "support/SharedValues.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <libpq-fe.h>

namespace {

const QString kBed = QStringLiteral("INSERT INTO baseinfo (id, flag, code, name) VALUES (%1, 4, '%2', '铺位')");

// The URI with another role in place of the test server's.
QString asRole(const QString& uri, const QString& role)
{
    QString changed = uri;
    return changed.replace(QStringLiteral("//qitang@"), QStringLiteral("//%1@").arg(role));
}

} // namespace

class ServerBackupTest : public QObject {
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
            PostgresEngine server(m_database->uri());
            createSchema(server, InitialRows::Operator);
            server.execute(kBed.arg(100).arg(QStringLiteral("A101-1")));
        }
        // Only the program's own session stays on the live database.
        m_database->closeSession();
        m_folder = std::make_unique<TestFolder>();
        m_backups = std::make_unique<QTemporaryDir>();
        m_messages = std::make_unique<ScriptedMessages>();
        connectAs(m_database->uri());
    }

    void cleanup()
    {
        ServerTools::folderOverride.clear();
        m_form.reset();
        m_dm.reset();
        m_messages.reset();
        m_database.reset();
        dropRoles();
        m_backups.reset();
        m_folder.reset();
    }

    void backupWritesTheServersArchive()
    {
        backup(m_backups->filePath("a.bak"));
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("备份完毕！")});
        QCOMPARE(QDir(m_backups->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.jbk"});
        QFile written(m_backups->filePath("a.jbk"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.read(5), QByteArray("PGDMP"));
        QProcess list;
        list.start("pg_restore", {"--list", written.fileName()});
        QVERIFY(list.waitForFinished());
        QCOMPARE(list.exitCode(), 0);
        const QString listed = QString::fromUtf8(list.readAllStandardOutput());
        for (const char* table : {"baseinfo", "client_into", "tf1", "maxvalue"})
            QVERIFY2(listed.contains(QStringLiteral("TABLE DATA public %1 ").arg(table)), table);
    }

    // The backup's rows are the live database's afterwards; the database as it was is kept on
    // the server under a dated name, and the clerks' roles may use the new one.
    void restoreSwitchesToTheBackupsRows()
    {
        createRole("clerk");
        grantTo(roleName("clerk"));
        backup(m_backups->filePath("a.jbk"));
        m_dm->connection.execute(kBed.arg(101).arg(QStringLiteral("A101-2")));
        m_dm->connection.execute(QStringLiteral("UPDATE baseinfo SET name = '改过' WHERE code = 'A101-1'"));
        m_messages->clear();

        QSignalSpy& ended = restore(m_backups->filePath("a.jbk"));

        QCOMPARE(ended.count(), 1);
        QVERIFY(!m_dm->connection.connected());
        const QStringList kept = databasesNamed("_before_restore_");
        QCOMPARE(kept.size(), 1);
        QCOMPARE(m_messages->texts(),
                 (QStringList{QStringLiteral("确定要恢复吗？"),
                              QStringLiteral("数据恢复完毕！\n原数据库已在服务器上改名为 ") + kept.first()}));
        QCOMPARE(bedsIn(m_database->uri()), QStringList{"A101-1|铺位"});
        QCOMPARE(bedsIn(uriOf(kept.first())), (QStringList{"A101-1|改过", "A101-2|铺位"}));
        QCOMPARE(databasesNamed("_restore_"), kept); // the new one took the live name
        // The clerk works on the restored database as before.
        PostgresEngine clerk(asRole(m_database->uri(), roleName("clerk")));
        clerk.execute(kBed.arg(102).arg(QStringLiteral("A101-3")));
    }

    // Another copy of the program keeps the live database in use: the restore is refused with
    // its session named, and neither the live database nor the server's list of them changes.
    void refusedWhileAnotherClerkIsConnected()
    {
        backup(m_backups->filePath("a.jbk"));
        m_dm->connection.execute(kBed.arg(101).arg(QStringLiteral("A101-2")));
        m_messages->clear();
        PGconn* other = PQconnectdb((m_database->uri() + "&application_name=qitang").toUtf8().constData());
        QCOMPARE(PQstatus(other), CONNECTION_OK);

        QSignalSpy& ended = restore(m_backups->filePath("a.jbk"));
        PQfinish(other);

        QCOMPARE(ended.count(), 0);
        QVERIFY(m_dm->connection.connected());
        const QString text = m_messages->lastText();
        QVERIFY2(text.contains(QStringLiteral("还有其他操作员连接着数据库")) &&
                     text.contains(QStringLiteral("角色 qitang")),
                 qPrintable(text));
        QCOMPARE(bedsIn(m_database->uri()), (QStringList{"A101-1|铺位", "A101-2|铺位"}));
        QCOMPARE(databasesNamed(""), QStringList());
    }

    // A file the restore cannot use is refused before the switch; only the database it began
    // to build goes.
    void refusedFilesLeaveTheLiveDatabase_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text") << QByteArray("备份清单\n") << QStringLiteral("不是本程序的备份");
        QTest::newRow("cut short archive") << QByteArray("cut") << QStringLiteral("pg_restore");
        QTest::newRow("another database's archive") << QByteArray("other") << QStringLiteral("缺少表 baseinfo");
    }
    void refusedFilesLeaveTheLiveDatabase()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString file = m_backups->filePath("b.jbk");
        if (content == "cut" || content == "other") {
            ServerDatabase other;
            QString error;
            QVERIFY2(other.open(&error), qPrintable(error));
            // A table of the program's name, so that only the check of the restored database refuses it.
            QVERIFY(other
                        .execute({"CREATE TABLE maxvalue (tablename text, id bigint)",
                                  "INSERT INTO maxvalue VALUES ('baseinfo', 1)"})
                        .isEmpty());
            other.closeSession();
            QProcess dump;
            dump.start("pg_dump", {"-Fc", "-f", file, "-d", content == "cut" ? m_database->uri() : other.uri()});
            QVERIFY(dump.waitForFinished());
            QCOMPARE(dump.exitCode(), 0);
            if (content == "cut")
                QVERIFY(QFile::resize(file, QFileInfo(file).size() / 2));
        } else {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write(content);
        }

        QSignalSpy& ended = restore(file);

        QCOMPARE(ended.count(), 0);
        QVERIFY(m_dm->connection.connected());
        const QString text = m_messages->lastText();
        QVERIFY2(text.startsWith(QStringLiteral("不能恢复所选的文件，当前数据库没有任何改动。")) &&
                     text.contains(reason),
                 qPrintable(text));
        QCOMPARE(bedsIn(m_database->uri()), QStringList{"A101-1|铺位"});
        QCOMPARE(databasesNamed(""), QStringList());
    }

    // A backup made while the office kept its records in a file goes onto the server through a
    // copy of its rows.
    void restoresAFileBackupOntoTheServer()
    {
        TestFolder office;
        office.execSqlite(kBed.arg(200).arg(QStringLiteral("B202-1")));
        office.execSqlite(QStringLiteral("INSERT INTO client_into (id, xm, fwcode) VALUES (1, '张三', 'B202-1')"));
        const QString file = m_backups->filePath("office.jbk");
        QVERIFY(QFile::copy(office.file("ss.mdb"), file));

        QSignalSpy& ended = restore(file);

        QCOMPARE(ended.count(), 1);
        QCOMPARE(bedsIn(m_database->uri()), QStringList{"B202-1|铺位"});
        ServerDatabase::Rows residents = rowsOf("SELECT xm, fwcode FROM client_into");
        QCOMPARE(residents.rows, (QList<QStringList>{{QStringLiteral("张三"), QStringLiteral("B202-1")}}));
        QCOMPARE(databasesNamed("_before_restore_").size(), 1);
    }

    // Every role has the rights it holds on the live database at the restore, no more and no
    // fewer: a reader still only reads and a writer writes, a column's right and a grant option
    // stay, a function taken from PUBLIC stays taken; whether the rows come from the server's
    // archive (which holds the writer's rights of the backup's time) or from a file backup.
    void restoreKeepsEachRolesRights_data()
    {
        QTest::addColumn<bool>("fileBackup");
        QTest::newRow("server archive") << false;
        QTest::newRow("file backup") << true;
    }
    void restoreKeepsEachRolesRights()
    {
        QFETCH(bool, fileBackup);
        createRole("reader");
        createRole("writer");
        const QString reader = roleName("reader");
        const QString writer = roleName("writer");
        grantTo(writer);
        const QString file = m_backups->filePath("a.jbk");
        if (fileBackup) {
            TestFolder office;
            QVERIFY(QFile::copy(office.file("ss.mdb"), file));
        } else {
            backup(file);
        }
        // Changed after the backup: the live database's rights count, not the archive's.
        const QString error = m_database->execute({
            QStringLiteral("GRANT SELECT ON baseinfo, client_into TO %1").arg(reader),
            QStringLiteral("GRANT SELECT ON tf1 TO %1 WITH GRANT OPTION").arg(reader),
            QStringLiteral("GRANT UPDATE (name) ON baseinfo TO %1").arg(reader),
            QStringLiteral("REVOKE EXECUTE ON FUNCTION jet_number(text) FROM PUBLIC"),
            QStringLiteral("GRANT EXECUTE ON FUNCTION jet_number(text) TO %1").arg(reader),
            QStringLiteral("REVOKE DELETE ON log FROM %1").arg(writer),
        });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_database->closeSession();
        const QStringList before = rightsOf({reader, writer});
        m_messages->clear();

        QSignalSpy& ended = restore(file);

        QCOMPARE(ended.count(), 1);
        const QStringList after = rightsOf({reader, writer});
        QCOMPARE(after, before);
        for (const QString& held : {reader + " baseinfo SELECT", reader + " baseinfo.name UPDATE",
                                    reader + " tf1 SELECT WITH GRANT OPTION", reader + " jet_number(text) EXECUTE",
                                    writer + " baseinfo INSERT", writer + " baseinfo_row_key_seq USAGE"})
            QVERIFY2(after.contains(held), qPrintable(held));
        for (const QString& refused : {reader + " baseinfo INSERT", reader + " baseinfo DELETE",
                                       writer + " jet_number(text) EXECUTE", writer + " log DELETE"})
            QVERIFY2(!after.contains(refused), qPrintable(refused));
        // The reader's own session reads and cannot write.
        PostgresEngine reading(asRole(m_database->uri(), reader));
        reading.prepare(QStringLiteral("SELECT count(*) FROM baseinfo"))->step();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, reading.execute(kBed.arg(102).arg(QStringLiteral("A101-3"))));
    }

    // An archive holding anything the program does not make (pg_restore would run it) is refused
    // before a database is made for it, its first such entry named; the live database stays.
    void refusesAnArchiveWithForeignObjects_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("entry");
        QTest::newRow("function") << "CREATE FUNCTION helper() RETURNS integer LANGUAGE sql AS 'SELECT 1'"
                                  << "FUNCTION public helper() ";
        QTest::newRow("another of a program function's name")
            << "CREATE FUNCTION jet_number(t integer) RETURNS double precision LANGUAGE sql AS 'SELECT 1.0'"
            << "FUNCTION public jet_number(integer) ";
        QTest::newRow("table") << "CREATE TABLE notes (line text)"
                               << "TABLE public notes ";
        QTest::newRow("trigger") << "CREATE TRIGGER baseinfo_audit AFTER INSERT ON baseinfo FOR EACH STATEMENT "
                                    "EXECUTE FUNCTION qitang_rows_changed()"
                                 << "TRIGGER public baseinfo baseinfo_audit ";
        QTest::newRow("index") << "CREATE INDEX baseinfo_name ON baseinfo (name)"
                               << "INDEX public baseinfo_name ";
        QTest::newRow("schema") << "CREATE SCHEMA extra"
                                << "SCHEMA - extra ";
        QTest::newRow("extension") << "CREATE EXTENSION pgcrypto"
                                   << "EXTENSION - pgcrypto";
    }
    void refusesAnArchiveWithForeignObjects()
    {
        QFETCH(QString, statement);
        QFETCH(QString, entry);
        const QString file = m_backups->filePath("b.jbk");
        const QString dumped = dumpOfficeWith(file, statement);
        QVERIFY2(dumped.isEmpty(), qPrintable(dumped));

        QSignalSpy& ended = restore(file);

        QCOMPARE(ended.count(), 0);
        QVERIFY(m_dm->connection.connected());
        const QString text = m_messages->lastText();
        QVERIFY2(text.startsWith(QStringLiteral("不能恢复所选的文件，当前数据库没有任何改动。")) &&
                     text.contains(QStringLiteral("不是本程序建立的内容（") + entry),
                 qPrintable(text));
        QCOMPARE(bedsIn(m_database->uri()), QStringList{"A101-1|铺位"});
        QCOMPARE(databasesNamed(""), QStringList());
    }

    // An archive whose program function was changed before the backup is restored with the
    // program's own function in its place, and the schema's version recorded afresh.
    void aRestoreBringsBackTheProgramsOwnFunctions()
    {
        const QString file = m_backups->filePath("c.jbk");
        const QString dumped =
            dumpOfficeWith(file, QStringLiteral("CREATE OR REPLACE FUNCTION jet_like_regex(p text) RETURNS text"
                                                " LANGUAGE sql IMMUTABLE AS $$SELECT 'changed'::text$$"));
        QVERIFY2(dumped.isEmpty(), qPrintable(dumped));

        QSignalSpy& ended = restore(file);

        QCOMPARE(ended.count(), 1);
        QCOMPARE(bedsIn(m_database->uri()), QStringList{"C303-1|铺位"});
        QCOMPARE(rowsOf("SELECT 'ab' ~ jet_like_regex('a%'), jet_like_regex('a%') = 'changed'").rows,
                 (QList<QStringList>{{QStringLiteral("t"), QStringLiteral("f")}}));
        QVERIFY(
            rowsOf("SELECT qitang_schema_version()").rows.value(0).value(0).startsWith(Schema::serverSchemaVersion()));
    }

    // The server's programs missing or older than the server: told, and no file left behind.
    void theServersProgramsAreChecked_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QString() << QStringLiteral("本机没有安装 pg_dump");
        QTest::newRow("older than the server") << "#!/bin/sh\necho 'pg_dump (PostgreSQL) 9.6.24'\n"
                                               << QStringLiteral("比数据库服务器（");
    }
    void theServersProgramsAreChecked()
    {
        QFETCH(QString, script);
        QFETCH(QString, reason);
        const QTemporaryDir tools;
        if (!script.isEmpty()) {
            QFile program(tools.filePath("pg_dump"));
            QVERIFY(program.open(QIODevice::WriteOnly));
            program.write(script.toUtf8());
            program.close();
            QVERIFY(program.setPermissions(program.permissions() | QFileDevice::ExeOwner));
        }
        ServerTools::folderOverride = tools.path();
        backup(m_backups->filePath("a.jbk"));
        const QString text = m_messages->lastText();
        QVERIFY2(text.startsWith(QStringLiteral("备份数据失败")) && text.contains(reason), qPrintable(text));
        QCOMPARE(QDir(m_backups->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A clerk's role without the right to create databases backs up, but a restore is left to the
    // server's administrator, and the message says how.
    void aClerkWithoutCreatedbIsToldWhoRestores()
    {
        createRole("clerk");
        grantTo(roleName("clerk"));
        m_dm.reset();
        connectAs(asRole(m_database->uri(), roleName("clerk")));
        backup(m_backups->filePath("a.jbk"));
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("备份完毕！")});
        m_messages->clear();

        QSignalSpy& ended = restore(m_backups->filePath("a.jbk"));

        QCOMPARE(ended.count(), 0);
        const QString text = m_messages->lastText();
        QVERIFY2(text.contains(QStringLiteral("没有建立数据库（CREATEDB）")) &&
                     text.contains(QStringLiteral("qitang-admin copy")) && text.contains(QStringLiteral("pg_restore")),
                 qPrintable(text));
        QCOMPARE(databasesNamed(""), QStringList());
    }

private:
    // An archive (pg_dump -Fc) in `file` of a new office with one bed, to which `statement` was
    // applied before the dump; empty when made, else what went wrong.
    static QString dumpOfficeWith(const QString& file, const QString& statement)
    {
        ServerDatabase source;
        QString error;
        if (!source.open(&error))
            return error;
        {
            PostgresEngine engine(source.uri());
            createSchema(engine, InitialRows::Operator);
            engine.execute(kBed.arg(300).arg(QStringLiteral("C303-1")));
            engine.execute(statement);
        }
        source.closeSession();
        QProcess dump;
        dump.start("pg_dump", {"-Fc", "-f", file, "-d", source.uri()});
        if (!dump.waitForFinished() || dump.exitCode() != 0)
            return QStringLiteral("pg_dump failed: ") + QString::fromLocal8Bit(dump.readAllStandardError());
        return {};
    }

    void connectAs(const QString& uri)
    {
        // After the data module has read the folder's settings, which name no server.
        m_dm = std::make_unique<DataModule>(m_folder->path(), m_folder->path());
        Shared().databaseUrl = uri;
        Shared().operatorName = QStringLiteral("系统管理员");
        QVERIFY2(m_dm->connectDatabase(QString()), qPrintable(m_dm->connectFailure));
        QCOMPARE(m_dm->connection.dialect(), SqlDialect::Postgres);
    }

    // A role of this test program's own, of a kind ("clerk", "reader" ...).
    static QString roleName(const char* kind)
    {
        return QLatin1String(kind) + u'_' + QString::number(QCoreApplication::applicationPid());
    }
    // A clerk's role as newdb --grant makes it: it logs in, but may not create databases.
    void createRole(const char* kind)
    {
        const QString role = roleName(kind);
        m_roles << role;
        dropRole(role);
        const QString error = m_database->execute({QStringLiteral("CREATE ROLE %1 LOGIN").arg(role)});
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    static void dropRole(const QString& role)
    {
        PGconn* c = PQconnectdb(qgetenv("QITANG_TEST_PG_URL").constData());
        PQclear(PQexec(c, QStringLiteral("DROP ROLE IF EXISTS %1").arg(role).toUtf8().constData()));
        PQfinish(c);
    }
    void dropRoles()
    {
        for (const QString& role : std::as_const(m_roles))
            dropRole(role);
        m_roles.clear();
    }
    void grantTo(const QString& role)
    {
        {
            PostgresEngine server(m_database->uri());
            grantUse(server, role);
        }
        m_database->closeSession();
    }

    void backup(const QString& chosen)
    {
        Shared().currentFunctionCode = FunctionCode::Backup;
        ScriptedFileDialogs files;
        files.answerNext(chosen);
        MaintenanceDialog form;
        form.show();
        QVERIFY(clickButton(&form, "okButton"));
        QVERIFY(!form.isVisible());
    }

    std::unique_ptr<QSignalSpy> m_restoreSpy;
    QSignalSpy& restore(const QString& chosen)
    {
        Shared().currentFunctionCode = FunctionCode::Restore;
        ScriptedFileDialogs files;
        files.answerNext(chosen);
        m_messages->answerNext(MsgAnswer::Ok);
        m_form = std::make_unique<MaintenanceDialog>();
        m_restoreSpy = std::make_unique<QSignalSpy>(m_form.get(), &MaintenanceDialog::programEndRequested);
        m_form->show();
        [&] { QVERIFY(clickButton(m_form.get(), "okButton")); }();
        return *m_restoreSpy;
    }

    QString uriOf(const QString& database) const
    {
        QString uri = m_database->uri();
        const QString live = QUrl(uri).path().mid(1);
        return uri.replace(QStringLiteral("/") + live + QStringLiteral("?"), QStringLiteral("/") + database + "?");
    }

    // The beds of a database as "code|name", by code; its session ended afterwards.
    QStringList bedsIn(const QString& uri) const
    {
        PostgresEngine engine(uri);
        const auto rows = engine.prepare("SELECT code, name FROM baseinfo WHERE flag = 4 ORDER BY code");
        QStringList beds;
        while (rows->step())
            beds << QString::fromUtf8(rows->text(0)) + u'|' + QString::fromUtf8(rows->text(1));
        return beds;
    }

    // What each role may do, as the server answers it: "role table privilege" (with grant
    // option or not) for the live database's tables, sequences and functions, and
    // "role table.column privilege" for a column's right beyond its table's.
    QStringList rightsOf(const QStringList& roles)
    {
        QStringList rights;
        for (const QString& role : roles) {
            const ServerDatabase::Rows rows = m_database->run(
                "WITH p(kind, privilege) AS (SELECT k, b || o FROM (VALUES ('r', 'SELECT'), ('r', 'INSERT'),"
                " ('r', 'UPDATE'), ('r', 'DELETE'), ('r', 'TRUNCATE'), ('r', 'REFERENCES'), ('r', 'TRIGGER'),"
                " ('S', 'USAGE'), ('S', 'SELECT'), ('S', 'UPDATE'), ('f', 'EXECUTE')) v(k, b),"
                " (VALUES (''), (' WITH GRANT OPTION')) g(o))"
                " SELECT c.relname || ' ' || p.privilege FROM pg_class c JOIN p ON p.kind = c.relkind"
                " WHERE c.relnamespace = 'public'::regnamespace AND CASE c.relkind WHEN 'S'"
                " THEN has_sequence_privilege($1::name, c.oid, p.privilege) ELSE has_table_privilege($1::name, c.oid, "
                "p.privilege) END"
                " UNION ALL SELECT c.relname || '.' || a.attname || ' ' || p.privilege"
                " FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid JOIN p ON p.kind = 'r'"
                " WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r' AND a.attnum > 0"
                " AND p.privilege IN ('SELECT', 'INSERT', 'UPDATE', 'REFERENCES')"
                " AND has_column_privilege($1::name, c.oid, a.attnum, p.privilege)"
                " AND NOT has_table_privilege($1::name, c.oid, p.privilege)"
                " UNION ALL SELECT f.oid::regprocedure::text || ' ' || p.privilege FROM pg_proc f JOIN p ON p.kind = "
                "'f'"
                " WHERE f.pronamespace = 'public'::regnamespace AND has_function_privilege($1::name, f.oid, "
                "p.privilege)",
                {role});
            m_database->closeSession();
            [&] { QVERIFY2(rows.error.isEmpty(), qPrintable(rows.error)); }();
            for (const QString& right : rows.firstColumn)
                rights << role + u' ' + right;
        }
        rights.sort();
        return rights;
    }

    ServerDatabase::Rows rowsOf(const QString& sql)
    {
        ServerDatabase::Rows rows = m_database->run(sql);
        m_database->closeSession();
        return rows;
    }

    // The server's databases made from the live one's name (cut short for the date) with
    // `infix` in their names, besides the live one.
    QStringList databasesNamed(const QString& infix)
    {
        const QString live = QUrl(m_database->uri()).path().mid(1);
        QStringList names;
        PGconn* c = PQconnectdb(qgetenv("QITANG_TEST_PG_URL").constData());
        const QByteArray prefix = m_database->derivedPrefix().toUtf8();
        const QByteArray pattern = ('%' + infix + '%').toUtf8();
        const QByteArray own = live.toUtf8();
        const char* values[] = {prefix.constData(), pattern.constData(), own.constData()};
        PGresult* r = PQexecParams(c,
                                   "SELECT datname FROM pg_database WHERE starts_with(datname, $1)"
                                   " AND datname LIKE $2 AND datname <> $3 ORDER BY 1",
                                   3, nullptr, values, nullptr, nullptr, 0);
        for (int row = 0; row < PQntuples(r); ++row)
            names << QString::fromUtf8(PQgetvalue(r, row, 0));
        PQclear(r);
        PQfinish(c);
        return names;
    }

    std::unique_ptr<ServerDatabase> m_database;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<QTemporaryDir> m_backups;
    std::unique_ptr<ScriptedMessages> m_messages;
    std::unique_ptr<DataModule> m_dm;
    std::unique_ptr<MaintenanceDialog> m_form;
    QStringList m_roles;
};

QTEST_MAIN(ServerBackupTest)
#include "tst_serverbackup.moc"
