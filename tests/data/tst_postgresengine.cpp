// The engine on a PostgreSQL server (QITANG_TEST_PG_URL, set by scripts/with-postgres.sh):
// values and their kinds, parameters, kept statements, transactions that survive a failed
// statement, described columns, refused openings and two clerks' connections at once. The
// tests run in a database of their own, dropped at the end; each test starts with an empty
// schema.
#include "common/ServerClerks.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/ValueConversion.h"
#include "data/postgres/PostgresEngine.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// The URI with another database in its path (postgresql://user@host:port/database?...).
QString withDatabase(const QString& uri, const QString& database)
{
    const qsizetype authority = uri.indexOf(QLatin1String("://"));
    const qsizetype path = uri.indexOf('/', authority + 3);
    const qsizetype query = uri.indexOf('?', authority + 3);
    const qsizetype end = query < 0 ? uri.size() : query;
    // With no path, or a slash only inside the query (such as host=/some/folder), start falls back
    // to end and "/database" is put just before the query.
    const qsizetype start = path < 0 || path > end ? end : path;
    // Anything after the authority up to the query, meaning the old database, is dropped. The
    // query is kept as it was.
    return uri.left(start) + '/' + database + uri.mid(end);
}

// The URI with one query parameter set (host, user, ...), others kept.
QString withParameter(const QString& uri, const QString& key, const QString& value)
{
    // Each "key=..." already in the query is dropped and one new entry goes last. For example,
    // "…/db?host=a&user=b" with user set to "c" gives "…/db?host=a&user=c".
    QStringList parts;
    const qsizetype query = uri.indexOf('?');
    if (query >= 0)
        for (const QString& part : uri.mid(query + 1).split('&', Qt::SkipEmptyParts))
            if (!part.startsWith(key + '='))
                parts << part;
    // The value is percent-encoded, so a host folder such as "/x" becomes "%2Fx" and cannot be
    // read as a path or a new parameter.
    parts << key + '=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
    // A URI without a query gets one: the '?' is added before the joined parameters.
    return uri.left(query < 0 ? uri.size() : query) + '?' + parts.join('&');
}

// Reads the first column of the first row as UTF-8. When the statement returns no row, the result
// is a null QString.
QString firstText(DatabaseEngine& engine, const QString& sql)
{
    auto statement = engine.prepare(sql);
    return statement->step() ? QString::fromUtf8(statement->text(0)) : QString();
}

// Returns the first column of every row, in the order the server sends them, so callers put ORDER
// BY in the SQL when they compare lists.
QStringList texts(DatabaseEngine& engine, const QString& sql)
{
    QStringList rows;
    auto statement = engine.prepare(sql);
    while (statement->step())
        rows << QString::fromUtf8(statement->text(0));
    return rows;
}

// The four ways clashesBetweenConnectionsAreTold makes the second connection's statement fail.
enum class Clash { Duplicate, Serialization, LockTimeout, ConnectionLost };

} // namespace

// Needed so that QTest::addColumn<Clash> and QFETCH can carry the enum through QVariant.
Q_DECLARE_METATYPE(Clash)

class PostgresEngineTest : public QObject {
    Q_OBJECT

private slots:
    // Reads the server URL and makes the database that every test uses.
    void initTestCase()
    {
        m_server = qEnvironmentVariable("QITANG_TEST_PG_URL");
        if (m_server.isEmpty()) {
            // Set to 1, this makes a missing URL fail the run instead of skipping it silently.
            if (qEnvironmentVariable("QITANG_REQUIRE_PG") == QLatin1String("1"))
                QFAIL("QITANG_REQUIRE_PG=1 but QITANG_TEST_PG_URL is not set: run the tests through "
                      "scripts/with-postgres.sh");
            QSKIP("QITANG_TEST_PG_URL is not set: no PostgreSQL server to test on (scripts/with-postgres.sh "
                  "starts one)");
        }
        // The process id and a random number keep test programs that run at the same time on one
        // server out of each other's databases.
        m_database = QStringLiteral("qitang_test_%1_%2")
                         .arg(QCoreApplication::applicationPid())
                         .arg(QRandomGenerator::global()->bounded(1000000));
        // m_admin stays on the server's own database. It creates and drops the test database and
        // the roles that refusedOpeningsCreateNothing needs.
        m_admin = std::make_unique<PostgresEngine>(m_server);
        m_admin->execute("CREATE DATABASE " + m_database);
        m_uri = withDatabase(m_server, m_database);
    }
    void cleanupTestCase()
    {
        // This is guarded because a skip in initTestCase leaves m_admin null and m_database empty.
        // WITH (FORCE) ends sessions still open on the database so they cannot block the drop.
        if (m_admin && !m_database.isEmpty())
            m_admin->execute("DROP DATABASE IF EXISTS " + m_database + " WITH (FORCE)");
    }
    void init()
    {
        // Each test gets a new connection, so settings such as setStatementsUndoneAlone or kept
        // statements do not carry over.
        m_engine = std::make_unique<PostgresEngine>(m_uri);
        // CASCADE drops the previous test's tables, domains and indexes together with the schema.
        m_engine->execute("DROP SCHEMA public CASCADE; CREATE SCHEMA public");
    }
    void cleanup() { m_engine.reset(); }

    // One row per column type: the column it goes into, the value bound, and the expected kind,
    // text, integer and real readings.
    void boundValuesReadBackWithTheirKinds_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<ValueKind>("kind");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<double>("real");
        QTest::newRow("integer") << "i" << QVariant(42) << ValueKind::Integer << QByteArray("42") << qint64(42) << 42.0;
        // This is 2^53 + 1, which has no exact double. Its real reading rounds to 2^53, while the
        // integer and text readings must keep it exact.
        QTest::newRow("bigint beyond a double")
            << "b" << QVariant(qint64(9007199254740993)) << ValueKind::Integer << QByteArray("9007199254740993")
            << qint64(9007199254740993) << 9007199254740992.0;
        QTest::newRow("negative bound as integer")
            << "b" << QVariant(qint64(-7)) << ValueKind::Integer << QByteArray("-7") << qint64(-7) << -7.0;
        QTest::newRow("double") << "d" << QVariant(0.1) << ValueKind::Real << QByteArray("0.1") << qint64(0) << 0.1;
        // numeric(10, 2) pads the text to two decimals. The expected integer reading is the whole
        // part, 12.
        QTest::newRow("numeric") << "n" << QVariant(12.5) << ValueKind::Real << QByteArray("12.50") << qint64(12)
                                 << 12.5;
        // A boolean reads back as Integer kind, 1 or 0, in all three readings.
        QTest::newRow("yes") << "f" << QVariant(true) << ValueKind::Integer << QByteArray("1") << qint64(1) << 1.0;
        QTest::newRow("no") << "f" << QVariant(false) << ValueKind::Integer << QByteArray("0") << qint64(0) << 0.0;
        QTest::newRow("chinese text with quotes and backslash")
            << "t" << QVariant(QStringLiteral("宿舍 'A' \\ \"?1\"")) << ValueKind::Text
            << QStringLiteral("宿舍 'A' \\ \"?1\"").toUtf8() << qint64(0) << 0.0;
        QTest::newRow("empty text is not null")
            << "t" << QVariant(QString("")) << ValueKind::Text << QByteArray("") << qint64(0) << 0.0;
        QTest::newRow("null") << "t" << QVariant() << ValueKind::Null << QByteArray() << qint64(0) << 0.0;
        // The timestamp reads back as Text. Its integer and real readings are expected to be 2024,
        // the year at the front of the text.
        QTest::newRow("date and time") << "dt" << QVariant(ValueConversion::naive(QDate(2024, 2, 29), QTime(13, 5, 9)))
                                       << ValueKind::Text << QByteArray("2024-02-29 13:05:09") << qint64(2024)
                                       << 2024.0;
        // Through a domain, even a domain over another domain, the kind follows the base type:
        // smallint gives Integer and numeric gives Real.
        QTest::newRow("domain over smallint")
            << "m" << QVariant(3) << ValueKind::Integer << QByteArray("3") << qint64(3) << 3.0;
        QTest::newRow("domain over a domain over numeric")
            << "a" << QVariant(2.25) << ValueKind::Real << QByteArray("2.25") << qint64(2) << 2.25;
    }
    void boundValuesReadBackWithTheirKinds()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(ValueKind, kind);
        QFETCH(QByteArray, text);
        QFETCH(qint64, integer);
        QFETCH(double, real);
        // Creates every typed column at once so that each data row can insert into just one of
        // them.
        m_engine->execute("CREATE DOMAIN months AS smallint CHECK (VALUE BETWEEN 0 AND 12);"
                          "CREATE DOMAIN money2 AS numeric(10, 2); CREATE DOMAIN amount AS money2;"
                          "CREATE TABLE kinds (row_key bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, i integer, "
                          "b bigint, d double precision, n numeric(10, 2), f boolean, t text, "
                          "dt timestamp(0) without time zone, m months, a amount)");
        // Only the named column is given, so the others stay null and the select below reads that
        // one column.
        auto insert = m_engine->prepare(QStringLiteral("INSERT INTO kinds (%1) VALUES (?1)").arg(column));
        insert->bind(1, value);
        // An INSERT returns no row, so step() is false. changes() then counts the single inserted
        // row.
        QVERIFY(!insert->step());
        QCOMPARE(insert->changes(), 1);

        auto select = m_engine->prepare(QStringLiteral("SELECT %1 FROM kinds").arg(column));
        QVERIFY(select->step());
        QCOMPARE(select->kind(0), kind);
        QCOMPARE(select->text(0).toByteArray(), text);
        QCOMPARE(select->integer(0), integer);
        QCOMPARE(select->real(0), real);
        QVERIFY(!select->step());

        // Found again by the bound value: the server took it for the column's own type.
        if (kind != ValueKind::Null) {
            auto find = m_engine->prepare(QStringLiteral("SELECT count(*) FROM kinds WHERE %1 = ?1").arg(column));
            find->bind(1, value);
            QVERIFY(find->step());
            QCOMPARE(find->integer(0), 1);
        }
    }

    // Each SQL text holds "?1" inside quotes, names, dollar quotes or comments, as well as one
    // real parameter outside them.
    void parametersInsideQuotesAreLeftAlone_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quoted text") << "SELECT '?1' || ?1"
                                     << "?1x";
        QTest::newRow("doubled quote inside the text") << "SELECT 'it''s ?1' || ?1"
                                                       << "it's ?1x";
        // In C++ the SQL text is E'\'?1', so the escaped quote does not end the string and "?1"
        // stays inside it.
        QTest::newRow("escaped quote inside an E text") << "SELECT E'\\'?1' || ?1"
                                                        << "'?1x";
        QTest::newRow("quoted name") << "SELECT \"?1\" FROM (SELECT ?1::text AS \"?1\") s"
                                     << "x";
        QTest::newRow("dollar-quoted text") << "SELECT $q$ ?1 $q$ || ?1"
                                            << " ?1 x";
        // PostgreSQL nests block comments, so "?2" and "?3" both lie inside the comment. Only ?1
        // needs a value.
        QTest::newRow("block comment") << "SELECT /* ?2 /* ?3 */ */ ?1"
                                       << "x";
        QTest::newRow("parameter twice") << "SELECT ?1 || ?1"
                                         << "xx";
        QTest::newRow("next to an operator") << "SELECT 'a'||?1||'b'"
                                             << "axb";
    }
    // Only ?1 is bound. If a quoted "?n" were taken as a parameter, the text would come back
    // changed or the statement would ask for a value it never gets.
    void parametersInsideQuotesAreLeftAlone()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        auto statement = m_engine->prepare(sql);
        statement->bind(1, QStringLiteral("x"));
        QVERIFY(statement->step());
        QCOMPARE(QString::fromUtf8(statement->text(0)), expected);
    }

    // A kept statement is prepared on the server once, and run again with new values.
    void keptStatementsAreReused()
    {
        m_engine->execute("CREATE TABLE beds (row_key bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, code text)");
        const QString insert = QStringLiteral("INSERT INTO beds (code) VALUES (?1)");
        for (const QString& code : {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")}) {
            // The third argument keeps the statement. Preparing the same SQL again reuses the
            // server's one copy.
            auto statement = m_engine->prepare(insert, {}, true);
            statement->bind(1, code);
            QVERIFY(!statement->step());
        }
        auto repeated = m_engine->prepare(insert, {}, true);
        repeated->bind(1, QStringLiteral("B1"));
        // reset() between runs lets the same kept statement take a new value and run again.
        repeated->step();
        repeated->reset();
        repeated->bind(1, QStringLiteral("B2"));
        repeated->step();
        // A statement that is not kept must leave nothing among the session's prepared statements
        // after it runs.
        m_engine->prepare("SELECT code FROM beds WHERE code = ?1")->step(); // not kept
        QCOMPARE(texts(*m_engine, "SELECT code FROM beds ORDER BY row_key"),
                 QStringList({"A1", "A2", "A3", "B1", "B2"}));
        // pg_prepared_statements lists only this session's statements. Exactly one is there, with
        // ?1 rewritten as $1.
        QCOMPARE(texts(*m_engine, "SELECT statement FROM pg_prepared_statements"),
                 QStringList{"INSERT INTO beds (code) VALUES ($1)"});
    }

    void failedStatementKeepsTheEarlierWrites_data()
    {
        QTest::addColumn<QString>("failing");
        // The expected reason is the engine's message for the kind of server error each row
        // provokes.
        QTest::addColumn<bool>("script"); // run through execute(), else prepared and stepped
        QTest::addColumn<QString>("reason");
        QTest::newRow("duplicate on step") << "INSERT INTO beds (code) VALUES ('A1')" << false << "与已有的记录重复";
        QTest::newRow("missing table on prepare") << "SELECT * FROM nosuch" << false << "数据库中没有这个表";
        QTest::newRow("missing column on prepare") << "SELECT nosuch FROM beds" << false << "数据库中没有这一列";
        // The first UPDATE succeeds before the second fails. The final rows show A1 unchanged, so
        // the whole script is undone, not only its failing part.
        QTest::newRow("not null in a script")
            << "UPDATE beds SET code = 'A9'; UPDATE beds SET code = NULL" << true << "有必须填写的数据没有填写";
        QTest::newRow("check in a script")
            << "INSERT INTO beds (code, places) VALUES ('A7', -1)" << true << "数据不符合数据库的要求";
    }
    void failedStatementKeepsTheEarlierWrites()
    {
        QFETCH(QString, failing);
        QFETCH(bool, script);
        QFETCH(QString, reason);
        m_engine->execute("CREATE TABLE beds (row_key bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                          "code text NOT NULL UNIQUE, places integer CHECK (places >= 0))");
        // BEGIN sent as plain SQL must still be seen by the engine, as inTransaction() below
        // shows.
        m_engine->execute("BEGIN");
        m_engine->prepare("INSERT INTO beds (code) VALUES ('A1')")->step();
        const QString message = failureMessageOf([&] {
            if (script)
                m_engine->execute(failing);
            else
                m_engine->prepare(failing)->step();
        });
        // The message is the failing SQL, CRLF, the reason, then a full-width parenthesis. What
        // follows the parenthesis is not checked.
        QVERIFY2(message.startsWith(failing + "\r\n" + reason + "（"), qPrintable(message));
        // The failure undoes only itself: the transaction stays open, and A1 and A2 are both
        // committed.
        QVERIFY(m_engine->inTransaction());
        m_engine->prepare("INSERT INTO beds (code) VALUES ('A2')")->step();
        m_engine->execute("COMMIT");
        QVERIFY(!m_engine->inTransaction());
        QCOMPARE(texts(*m_engine, "SELECT code FROM beds ORDER BY code"), QStringList({"A1", "A2"}));
    }

    // A transaction's BEGIN and the writes held back (stepWithNext) go with its next
    // statement: a check-in's bed mark, its insert and the commit cost two round trips. A
    // transaction that sent nothing ends without one.
    void heldWritesTravelWithTheNextStatement()
    {
        m_engine->execute("CREATE TABLE beds (row_key bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                          "code text UNIQUE, taken integer DEFAULT 0); INSERT INTO beds (code) VALUES ('A1')");
        // Both statements are kept, so they can be reused with new values inside the transaction.
        auto mark = m_engine->prepare("UPDATE beds SET taken = ?1 WHERE code = ?2", {}, true);
        auto add = m_engine->prepare("INSERT INTO beds (code) VALUES (?1) RETURNING row_key", {}, true);
        const auto markBed = [&](const QString& code) {
            mark->bind(1, 1);
            mark->bind(2, code);
            mark->stepWithNext();
            // reset() lets markBed run the same statement again for another bed.
            mark->reset();
        };
        // Only differences from this count are checked, because the schema setup above has already
        // used round trips.
        const qint64 start = m_engine->roundTrips();
        m_engine->begin();
        m_engine->commit();
        m_engine->begin();
        markBed("A1");
        m_engine->rollback();
        // A transaction that was begun and committed empty, and one whose only held write was
        // rolled back, cost no round trip. The held mark is dropped unsent.
        QCOMPARE(m_engine->roundTrips(), start);
        QVERIFY(!m_engine->inTransaction());

        m_engine->begin();
        QVERIFY(m_engine->inTransaction());
        markBed("A1");
        // After begin() and a held write nothing has gone to the server, yet inTransaction() is
        // already true.
        QCOMPARE(m_engine->roundTrips(), start);
        add->bind(1, QStringLiteral("A2"));
        // This step carries BEGIN and the held mark in the first round trip. row_key is 2 because
        // A1 took 1 in the new schema.
        QVERIFY(add->step());
        QCOMPARE(add->integer(0), 2);
        add->reset();
        markBed("A2");
        // The mark for A2 is held and goes with COMMIT, which is the second round trip.
        m_engine->commit();
        QCOMPARE(m_engine->roundTrips(), start + 2);
        QVERIFY(!m_engine->inTransaction());
        // Each text is the code followed by its taken value, so "A11" and "A21" mean both beds
        // were marked 1.
        QCOMPARE(texts(*m_engine, "SELECT code || taken FROM beds ORDER BY code"), QStringList({"A11", "A21"}));

        const qint64 outside = m_engine->roundTrips();
        markBed("A1"); // outside a transaction it runs at once
        QCOMPARE(m_engine->roundTrips(), outside + 1);
    }

    // A held write that fails is told by the statement it went with, which does not run; the
    // transaction goes on with the writes before it. A rollback to a savepoint undoes the writes
    // held since, unsent.
    void heldWriteFailureIsToldByTheStatementItWentWith()
    {
        m_engine->execute("CREATE TABLE beds (row_key bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                          "code text NOT NULL UNIQUE)");
        const QString duplicate = QStringLiteral("INSERT INTO beds (code) VALUES ('A1')");
        // Once A1 exists, this kept insert is sure to break the UNIQUE constraint when it reaches
        // the server.
        auto held = m_engine->prepare(duplicate, {}, true);
        auto add = m_engine->prepare("INSERT INTO beds (code) VALUES (?1)", {}, true);
        const auto addBed = [&](const QString& code, bool withNext) {
            add->bind(1, code);
            if (withNext)
                add->stepWithNext();
            else
                add->step();
            add->reset();
        };
        m_engine->begin();
        addBed("A1", false);
        held->stepWithNext();
        held->reset();
        // A2's step carries the held duplicate. The message names the held statement, and A2
        // itself never runs, as the final rows show.
        const QString message = failureMessageOf([&] { addBed("A2", false); });
        QVERIFY2(message.startsWith(duplicate + "\r\n与已有的记录重复"), qPrintable(message));
        QVERIFY(m_engine->inTransaction());
        // A3 is held before the savepoint and survives. A4 is held after it and is undone by the
        // rollback without ever being sent.
        addBed("A3", true);
        m_engine->execute("SAVEPOINT before_a4");
        addBed("A4", true);
        m_engine->execute("ROLLBACK TO SAVEPOINT before_a4");
        m_engine->commit();
        QCOMPARE(texts(*m_engine, "SELECT code FROM beds ORDER BY code"), QStringList({"A1", "A3"}));
    }

    // What the grid asks of a statement before reading it, and what the schema declares.
    void columnsAreDescribedBeforeTheFirstStep()
    {
        m_engine->execute("CREATE TABLE tf (row_key bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                          "code varchar(20) NOT NULL, rzrq timestamp(0) without time zone, je double precision "
                          "DEFAULT 0, ts boolean); CREATE INDEX tf_code ON tf (code)");
        // Aliases and the table alias t test that the described names and origins come from the
        // server, not from the SQL text.
        auto statement = m_engine->prepare("SELECT t.code AS bed, t.rzrq, t.je, t.je + 1 AS more, t.row_key "
                                           "FROM tf t WHERE t.code = ?1");
        QCOMPARE(statement->columnCount(), 5);
        const QStringList names{"bed", "rzrq", "je", "more", "row_key"};
        // A computed column such as t.je + 1 has no origin column and no declared type, so both
        // are empty.
        const QStringList origins{"code", "rzrq", "je", "", "row_key"};
        const QStringList declared{"character varying(20)", "timestamp(0) without time zone", "double precision", "",
                                   "bigint"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(statement->columnName(i), names[i]);
            QCOMPARE(statement->columnOrigin(i), origins[i]);
            QCOMPARE(statement->columnDeclaredType(i), declared[i]);
        }
        // The table is empty, so no row comes back.
        QVERIFY(!statement->step());

        // The lower-case table is found by its upper-case name. The identity key row_key is left
        // out of the list.
        const QList<TableColumn> columns = m_engine->columnsOf("TF");
        QCOMPARE(columns.size(), 4); // without the hidden key
        QCOMPARE(columns[0].name, "code");
        QCOMPARE(columns[1].declaredType, "timestamp(0) without time zone");
        QCOMPARE(columns[2].defaultValue, "0");
        QCOMPARE(columns[3].declaredType, "boolean");
        // An unknown table gives an empty list, not an error. hasIndex also matches names whatever
        // their case.
        QVERIFY(m_engine->columnsOf("nosuch").isEmpty());
        QCOMPARE(m_engine->tableNames(), QStringList{"tf"});
        QVERIFY(m_engine->hasIndex("TF_CODE"));
        QVERIFY(!m_engine->hasIndex("tf_rzrq"));
        QVERIFY(m_engine->description().contains(m_database));
    }

    // A statement not kept is prepared, described and run in one exchange; one the server
    // refuses is told at that run, naming it.
    void aStatementNotKeptRunsInOneExchange()
    {
        m_engine->execute("CREATE TABLE tg (code text, je double precision); INSERT INTO tg VALUES ('A1', 2.5)");
        // This warms up the engine's column lookup for tg, so the count below covers only the
        // statement itself.
        m_engine->prepare("SELECT je FROM tg")->step(); // the table's columns are looked up once
        const qint64 start = m_engine->roundTrips();
        auto statement = m_engine->prepare("SELECT code, je FROM tg WHERE code = ?1");
        statement->bind(1, QStringLiteral("A1"));
        QVERIFY(statement->step());
        // Binding and the first step together cost exactly one round trip. Reading the columns
        // afterwards costs none more.
        QCOMPARE(m_engine->roundTrips() - start, 1);
        QCOMPARE(statement->columnCount(), 2);
        QCOMPARE(statement->columnName(1), QStringLiteral("je"));
        QCOMPARE(statement->kind(1), ValueKind::Real);
        QCOMPARE(statement->real(1), 2.5);
        QCOMPARE(m_engine->roundTrips() - start, 1);

        // prepare() outside the try must not throw: the missing column is found only when step()
        // sends the statement.
        auto refused = m_engine->prepare("SELECT nosuch FROM tg");
        try {
            refused->step();
            QFAIL("a statement naming a missing column ran");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("SELECT nosuch FROM tg")), qPrintable(error.message()));
        }
    }

    // Writes kept whole or not at all run without a savepoint each: a failure is not undone
    // alone but spoils the transaction, which its caller rolls back. Otherwise it goes on.
    void writesKeptWholeAreNotUndoneOneByOne()
    {
        m_engine->execute("CREATE TABLE th (n integer PRIMARY KEY)");
        const auto insert = [this](int n) {
            auto statement = m_engine->prepare("INSERT INTO th VALUES (?1)");
            statement->bind(1, n);
            statement->step();
        };
        m_engine->begin();
        insert(1);
        // By default the duplicate is undone alone, so insert(2) in the same transaction still
        // succeeds.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, insert(1));
        insert(2); // the failed insert alone was undone
        m_engine->commit();

        // With the setting off, a failure spoils the transaction. Even the valid insert(4) is
        // refused until the rollback.
        m_engine->setStatementsUndoneAlone(false);
        m_engine->begin();
        insert(3);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, insert(1));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, insert(4));
        m_engine->rollback();
        // The setting is restored before the final read. The rollback removed 3, leaving only the
        // first transaction's 1 and 2.
        m_engine->setStatementsUndoneAlone(true);
        QCOMPARE(texts(*m_engine, "SELECT n FROM th ORDER BY n"), (QStringList{"1", "2"}));
    }

    // These rows are built from m_uri, which initTestCase sets before any _data function runs.
    void refusedOpeningsCreateNothing_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing database") << withDatabase(m_uri, "qitang_nosuch") << "数据库服务器上没有这个数据库（";
        QTest::newRow("unknown user") << withParameter(m_uri, "user", "qitang_nobody")
                                      << "数据库服务器拒绝了登录：用户名或密码不对，或这个用户不能登录（";
        QTest::newRow("user who may not log in") << withParameter(m_uri, "user", "qitang_nologin")
                                                 << "数据库服务器拒绝了登录：用户名或密码不对，或这个用户不能登录（";
        // A host that begins with '/' names a Unix socket folder. A missing folder means there is
        // no server to reach.
        QTest::newRow("unreachable server") << withParameter(m_uri, "host", "/nonexistent-qitang-folder")
                                            << "连接不上数据库服务器：服务器没有运行，或地址不对，或网络不通（";
    }
    void refusedOpeningsCreateNothing()
    {
        QFETCH(QString, uri);
        QFETCH(QString, reason);
        // The role exists but may not log in, so the refusal differs from the unknown-user case on
        // the server while the clerk's message is the same.
        m_admin->execute("DROP ROLE IF EXISTS qitang_nologin; CREATE ROLE qitang_nologin NOLOGIN");
        // Only the names these openings ask for: the other test programs make and drop their
        // own databases on the same server meanwhile.
        const auto serverState = [this] {
            // The backslash makes the underscore literal in LIKE. The check covers databases and
            // roles whose names start with qitang_no, such as qitang_nosuch or qitang_nobody,
            // which an opening must not create.
            return texts(*m_admin, "SELECT datname FROM pg_database WHERE datname LIKE 'qitang\\_no%' UNION ALL "
                                   "SELECT rolname FROM pg_roles WHERE rolname LIKE 'qitang\\_no%' ORDER BY 1");
        };
        const QStringList before = serverState();
        const QString message = failureMessageOf([&] { PostgresEngine refused(uri); });
        const QStringList after = serverState();
        // The role is dropped before the checks, so a failing check cannot leave it behind on the
        // server.
        m_admin->execute("DROP ROLE qitang_nologin");
        // Every refusal reason ends with a full-width closing parenthesis, so the server's detail
        // sits inside the parentheses.
        QVERIFY2(message.startsWith(reason) && message.endsWith("）"), qPrintable(message));
        QCOMPARE(after, before);
    }

    // Two clerks' connections at once: the one that loses is told why in Chinese.
    // The status bar's count of clerks: every copy of the program connected to the database.
    void clientsConnectedCountsTheProgramsConnections()
    {
        // m_admin is connected to another database and is not counted. Only sessions on this
        // test's database count.
        QCOMPARE(m_engine->clientsConnected(), 1);
        {
            PostgresEngine second(m_uri);
            QCOMPARE(m_engine->clientsConnected(), 2);
            QCOMPARE(second.clientsConnected(), 2);
        }
        // QTRY_COMPARE polls until the count drops or its timeout runs out.
        QTRY_COMPARE(m_engine->clientsConnected(), 1); // the server notes a closed session soon after
    }

    void clashesBetweenConnectionsAreTold_data()
    {
        QTest::addColumn<Clash>("clash");
        QTest::addColumn<QString>("reason");
        QTest::newRow("same code saved by both") << Clash::Duplicate << "与已有的记录重复";
        QTest::newRow("row changed since the transaction began")
            << Clash::Serialization << "另一位操作员同时在修改相同的记录，这次操作没有完成，请再试一次";
        QTest::newRow("row locked by the other")
            << Clash::LockTimeout << "记录正被另一位操作员修改，等待超时，请稍后再试";
        QTest::newRow("connection ended by the server") << Clash::ConnectionLost << "与数据库服务器的连接断开了";
    }
    void clashesBetweenConnectionsAreTold()
    {
        QFETCH(Clash, clash);
        QFETCH(QString, reason);
        m_engine->execute("CREATE TABLE beds (row_key bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                          "code text UNIQUE, places integer); INSERT INTO beds (code, places) VALUES ('A1', 1)");
        // Two connections of their own keep the clash away from m_engine.
        PostgresEngine first(m_uri);
        PostgresEngine second(m_uri);
        // This UPDATE is the failing statement for every case but Duplicate.
        QString failing = "UPDATE beds SET places = 3 WHERE code = 'A1'";
        switch (clash) {
        case Clash::Duplicate:
            // first commits A2 outside a transaction, so second's identical insert breaks the
            // UNIQUE constraint.
            first.prepare("INSERT INTO beds (code) VALUES ('A2')")->step();
            failing = "INSERT INTO beds (code) VALUES ('A2')";
            break;
        case Clash::Serialization:
            // Reading the row fixes second's snapshot. first then commits a change to that row, so
            // second's UPDATE fails with a serialization error.
            second.execute("BEGIN ISOLATION LEVEL REPEATABLE READ");
            QCOMPARE(firstText(second, "SELECT places FROM beds"), "1");
            first.execute("UPDATE beds SET places = 2 WHERE code = 'A1'");
            break;
        case Clash::LockTimeout:
            // first keeps the row locked in an open transaction. The lock_timeout makes second's
            // UPDATE fail after 100ms instead of waiting.
            first.execute("BEGIN; UPDATE beds SET places = 2 WHERE code = 'A1'");
            second.execute("SET lock_timeout = '100ms'");
            break;
        case Clash::ConnectionLost: {
            auto pid = second.prepare("SELECT pg_backend_pid()");
            QVERIFY(pid->step());
            // first ends second's server session by its process id. The cast gives
            // pg_terminate_backend an integer.
            auto end = first.prepare("SELECT pg_terminate_backend(?1::integer)");
            end->bindInteger(1, pid->integer(0));
            QVERIFY(end->step());
            break;
        }
        }
        const QString message = failureMessageOf([&] { second.prepare(failing)->step(); });
        // A lost connection is told by its reason alone: the statement cut off means nothing to the clerk.
        const QString lead = clash == Clash::ConnectionLost ? QString() : failing + "\r\n";
        QVERIFY2(message.startsWith(lead + reason + "（"), qPrintable(message));
    }

private:
    // Server URL from the environment. It also serves m_admin, which creates and drops the test
    // database.
    QString m_server;
    QString m_database;
    // The server URL with the test database put in its path. Every engine in a test opens this
    // URI.
    QString m_uri;
    std::unique_ptr<PostgresEngine> m_admin;
    std::unique_ptr<PostgresEngine> m_engine;
};

// Runs the tests with a QCoreApplication, as nothing here needs widgets.
QTEST_GUILESS_MAIN(PostgresEngineTest)
#include "tst_postgresengine.moc"
