// The server's schema, written from the same definitions as SQLite's: every table and column,
// the hidden key, the indexes, the upgrade run again on a database that has them, the initial
// rows, and the columns added since the first databases.

#include "common/ServerDatabase.h"
#include "data/postgres/PostgresEngine.h"
#include "data/schema/Schema.h"
#include "data/schema/SchemaUpgrade.h"

#include <QtTest>

class ServerSchemaTest : public QObject {
    Q_OBJECT

    ServerDatabase m_server;

    QStringList values(const QString& sql) const
    {
        const ServerDatabase::Rows r = m_server.run(sql);
        return r.error.isEmpty() ? r.firstColumn : QStringList{r.error};
    }

private slots:
    void init()
    {
        QITANG_SERVER_OR_SKIP();
        QString error;
        QVERIFY2(m_server.open(&error), qPrintable(error));
        QCOMPARE(m_server.execute(Schema::createStatements(SqlDialect::Postgres) + Schema::initialRowStatements()),
                 QString());
    }

    void tablesHaveTheColumnsOfSqliteAndTheKeyFirst()
    {
        for (const QString& table : Schema::tableNames()) {
            QStringList expected{Schema::serverRowKey()};
            for (const TableColumn& column : Schema::columnsOf(table))
                expected << column.name;
            QCOMPARE(values("SELECT column_name FROM information_schema.columns WHERE table_name = '" + table +
                            "' ORDER BY ordinal_position"),
                     expected);
        }
        QCOMPARE(values("SELECT data_type FROM information_schema.columns WHERE table_name = 'client_into' AND "
                        "column_name IN ('id', 'istrue', 'xm', 'rzrq', 'yj') ORDER BY ordinal_position"),
                 (QStringList{"bigint", "integer", "USER-DEFINED", "timestamp without time zone", "double precision"}));
    }

    void upgradeRunsAgainOnACurrentDatabase()
    {
        QCOMPARE(m_server.execute(Schema::upgradeStatements(SqlDialect::Postgres)), QString());
        QCOMPARE(m_server.execute(Schema::upgradeStatements(SqlDialect::Postgres)), QString());
        QStringList indexes;
        for (const QString& statement : Schema::createStatements())
            if (statement.startsWith(QLatin1String("CREATE INDEX ")))
                indexes << statement.section(u' ', 2, 2);
            else if (statement.startsWith(QLatin1String("CREATE UNIQUE INDEX ")))
                indexes << statement.section(u' ', 3, 3);
        indexes.sort();
        QCOMPARE(values("SELECT indexname FROM pg_indexes WHERE schemaname = 'public' AND indexname NOT LIKE "
                        "'%_pkey' ORDER BY indexname COLLATE \"C\""),
                 indexes);
    }

    // A login on a current database makes no index: CREATE INDEX IF NOT EXISTS would take its
    // table's lock first and wait behind any clerk's open write. A missing one is still made.
    void aLoginOnACurrentDatabaseMakesNoIndex()
    {
        QCOMPARE(m_server.execute(Schema::upgradeStatements(SqlDialect::Postgres)), QString());
        QCOMPARE(m_server.execute({QStringLiteral("DROP INDEX tf1_jsdh")}), QString());
        m_server.closeSession();
        PostgresEngine engine(m_server.uri());
        QList<QByteArray> sent;
        engine.setRoundTripLog(&sent);
        upgradeSchema(engine);
        const QByteArray all = sent.join('\n');
        QCOMPARE(all.count("CREATE INDEX"), 1);
        QVERIFY2(all.contains("CREATE INDEX IF NOT EXISTS tf1_jsdh"), all.constData());
    }

    // The owner's login on a database as this version makes it asks one question and sends
    // nothing else; on one of an earlier version it brings everything up to date and records it.
    void anOwnersLoginUpgradesOnlyAnEarlierVersion()
    {
        QCOMPARE(m_server.execute(Schema::upgradeStatements(SqlDialect::Postgres)), QString());
        m_server.closeSession();
        {
            PostgresEngine engine(m_server.uri());
            upgradeSchema(engine); // records the functions as the server holds them
        }
        {
            PostgresEngine engine(m_server.uri());
            QList<QByteArray> sent;
            engine.setRoundTripLog(&sent);
            upgradeSchema(engine);
            QVERIFY2(sent.size() <= 2, sent.join('\n').constData());
            QVERIFY(!sent.join('\n').contains("CREATE"));
        }
        QCOMPARE(m_server.execute({QStringLiteral("CREATE OR REPLACE FUNCTION qitang_schema_version() RETURNS text"
                                                  " LANGUAGE sql IMMUTABLE AS $$SELECT 'earlier'::text$$")}),
                 QString());
        m_server.closeSession();
        {
            PostgresEngine engine(m_server.uri());
            QList<QByteArray> sent;
            engine.setRoundTripLog(&sent);
            upgradeSchema(engine);
            QVERIFY(sent.join('\n').contains("CREATE OR REPLACE FUNCTION jet_number"));
        }
        QVERIFY(values("SELECT qitang_schema_version()").value(0).startsWith(Schema::serverSchemaVersion() + ' '));
    }

    // A current version does not hide a program function another program replaced since (an
    // earlier version's login, by hand) or a trigger gone: the owner's next login puts them back.
    void aChangedFunctionOrAMissingTriggerIsPutBack_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("function") << "CREATE OR REPLACE FUNCTION jet_like_regex(p text) RETURNS text LANGUAGE sql"
                                     " IMMUTABLE AS $$SELECT 'older'::text$$";
        QTest::newRow("trigger") << "DROP TRIGGER client_into_changed ON client_into";
    }
    void aChangedFunctionOrAMissingTriggerIsPutBack()
    {
        QFETCH(QString, change);
        QCOMPARE(m_server.execute(Schema::upgradeStatements(SqlDialect::Postgres)), QString());
        m_server.closeSession();
        {
            PostgresEngine engine(m_server.uri());
            upgradeSchema(engine); // records the functions as they are now
        }
        QCOMPARE(m_server.execute({change}), QString());
        m_server.closeSession();
        {
            PostgresEngine engine(m_server.uri());
            upgradeSchema(engine);
        }
        QCOMPARE(values("SELECT (jet_like_regex('a%') = 'older')::text || ' ' || (SELECT count(*) FROM pg_trigger"
                        " WHERE tgname = 'client_into_changed')"),
                 QStringList{"false 1"});
    }

    // An insert that names no key gets the next one; defaults apply as on SQLite.
    void initialRowsAndKeys()
    {
        QCOMPARE(values("SELECT code || '|' || expand10 || '|' || expand11 || '|' || row_key FROM baseinfo"),
                 QStringList{"system|0|0|1"});
        QCOMPARE(m_server.execute({"INSERT INTO client_into(id, xm) VALUES (1, 'a'), (2, 'b')"}), QString());
        QCOMPARE(values("SELECT row_key || '|' || istrue FROM client_into ORDER BY row_key"),
                 (QStringList{"1|1", "2|1"}));
        QCOMPARE(values("SELECT currval(pg_get_serial_sequence('client_into', 'row_key'))"), QStringList{"2"});
    }

    void addedColumnsAreDeclaredAlike()
    {
        for (const Schema::AddedColumn& added : Schema::addedColumns()) {
            QCOMPARE(m_server.execute({"ALTER TABLE " + added.table + " DROP COLUMN " + added.column,
                                       "ALTER TABLE " + added.table + " ADD COLUMN " + added.column + ' ' +
                                           Schema::serverDeclaration(added.declaration)}),
                     QString());
        }
        QCOMPARE(m_server.execute({"INSERT INTO tf1(jsdh) VALUES ('20260305-001')"}), QString());
        QCOMPARE(values("SELECT count(*) FROM tf1 WHERE jsdh = '20260305-001' AND jsdh < '20260305.'"),
                 QStringList{"1"});
    }

    // The schema's functions of dates that the program's own statements call on both engines.
    void dateFunctionsOfSqlite()
    {
        QCOMPARE(values("SELECT julianday(TIMESTAMP '2026-03-05 12:00:00') - julianday(TIMESTAMP '2026-03-01 "
                        "00:00:00')"),
                 QStringList{"4.5"});
        QCOMPARE(values("SELECT julianday(TIMESTAMP '2000-01-01 12:00:00')"), QStringList{"2451545"});
        QCOMPARE(values("SELECT substr(TIMESTAMP '2026-03-05 08:30:00', 1, 10)"), QStringList{"2026-03-05"});
    }
};

QTEST_GUILESS_MAIN(ServerSchemaTest)
#include "tst_serverschema.moc"
