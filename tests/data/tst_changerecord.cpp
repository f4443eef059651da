// The record of changes: every insert, update and delete of beds, residents, check-outs and
// operators writes who, when, which row and what changed, in the same transaction, on either
// engine; events that change more than rows are recorded beside them; nobody but the tables'
// owner can leave a write unrecorded, and no clerk can rewrite the record.
#include "common/ServerDatabase.h"
#include "common/TestEngines.h"
#include "common/TestFolder.h"
#include "data/ChangeEvents.h"
#include "data/connection/Connection.h"
#include "data/database/DatabaseCopy.h"
#include "data/database/SchemaCreation.h"
#include "data/dataset/Transaction.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/WorkingOperator.h"
#include "data/postgres/PostgresEngine.h"
#include "data/schema/Schema.h"
#include "data/sqlite/SqliteEngine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// One row of the record, its detail read as "column: old → new" in the columns' order.
struct Recorded {
    QString kind;
    QString table;
    QString record; // the identifier, or empty
    // Compared with m_operator: the session user on the server, the working operator code on a
    // file.
    QString operatorCode;
    // One "column: old → new" entry per column the detail names, built in recorded() in schema
    // order.
    QStringList changed;
};

// Renders one side of a detail pair. Null shows as "-", numbers go through QString::number, so 300
// stays "300" and 120.5 stays "120.5", and every 'T' in text becomes a space, so
// "2026-12-01T09:30:00" reads "2026-12-01 09:30:00".
QString shown(const QJsonValue& value)
{
    if (value.isNull())
        return QStringLiteral("-");
    if (value.isDouble())
        return QString::number(value.toDouble());
    // The server writes a date-time as JSON does, a file as the program stores it.
    return value.toString().replace(u'T', u' ');
}

} // namespace

// Each test function runs once per engine row, each time on a fresh folder and connection made in
// init().
class ChangeRecordTest : public QObject {
    Q_OBJECT

private slots:
    // Adds the engine rows, so every test below runs on each engine.
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        // Set before connecting, so writes on a file are recorded under "clerk1".
        WorkingOperator::setCode(QStringLiteral("clerk1"));
        m_folder = std::make_unique<TestFolder>();
        // After the move, databaseSource() names the server, so the connection below goes there.
        if (TestEngines::onServer())
            m_folder->moveToServer();
        m_connection = std::make_unique<Connection>();
        m_connection->setConnectionString(QStringLiteral("Data Source=") + m_folder->databaseSource());
        m_connection->connect();
        // The operator every record row must name: the server records its session user, a file the
        // working operator code set above.
        m_operator = TestEngines::onServer() ? m_connection->firstValue("SELECT session_user").toString()
                                             : QStringLiteral("clerk1");
    }
    // The connection goes first, so it is closed before the database it points at is dropped; then
    // the operator code is cleared so the next test does not inherit it.
    void cleanup()
    {
        m_connection.reset();
        m_folder.reset();
        WorkingOperator::setCode({});
    }

    // Each row gives an insert, an update and a delete of one row, the table and record identifier
    // the record must name (empty when there is none), and the detail expected for each of the
    // three writes.
    void eachWriteOfARowIsRecorded_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("inserted");
        QTest::addColumn<QStringList>("updated");
        QTest::addColumn<QStringList>("removed");
        // The insert's detail also lists expand10 and expand11 as 0, values the row gets though
        // the statement does not set them. The update sets expand13 from NULL to NULL, so only
        // code and expand12 appear.
        QTest::newRow("bed") << "INSERT INTO baseinfo(id, flag, code, expand12) VALUES (50, 4, 'A101', 300)"
                             << "UPDATE baseinfo SET code = 'a101', expand12 = 350, expand13 = NULL WHERE id = 50"
                             << "DELETE FROM baseinfo WHERE id = 50"
                             << "baseinfo"
                             << "50" << QStringList{"id: - → 50",      "flag: - → 4",     "code: - → A101",
                                                    "expand10: - → 0", "expand11: - → 0", "expand12: - → 300"}
                             << QStringList{"code: A101 → a101", "expand12: 300 → 350"}
                             << QStringList{"id: 50 → -",      "flag: 4 → -",     "code: a101 → -",
                                            "expand10: 0 → -", "expand11: 0 → -", "expand12: 350 → -"};
        // Departments, events and contacts are reference rows as beds are, each of its kind.
        QTest::newRow("department")
            << "INSERT INTO baseinfo(id, flag, code, name, expand1) VALUES (61, 3, '01', '后勤', '1')"
            << "UPDATE baseinfo SET name = '后勤部' WHERE id = 61"
            << "DELETE FROM baseinfo WHERE id = 61"
            << "baseinfo"
            << "61" << QStringList{"id: - → 61",     "flag: - → 3",     "code: - → 01",   "name: - → 后勤",
                                   "expand1: - → 1", "expand10: - → 0", "expand11: - → 0"}
            << QStringList{"name: 后勤 → 后勤部"}
            << QStringList{"id: 61 → -",     "flag: 3 → -",     "code: 01 → -",   "name: 后勤部 → -",
                           "expand1: 1 → -", "expand10: 0 → -", "expand11: 0 → -"};
        // Flag 10 row: the update records only expand11 going from 0 to 1 and expand30 going from
        // null to 已修.
        QTest::newRow("event") << "INSERT INTO baseinfo(id, flag, expand20) VALUES (62, 10, '停水')"
                               << "UPDATE baseinfo SET expand11 = 1, expand30 = '已修' WHERE id = 62"
                               << "DELETE FROM baseinfo WHERE id = 62"
                               << "baseinfo"
                               << "62"
                               << QStringList{"id: - → 62", "flag: - → 10", "expand10: - → 0", "expand11: - → 0",
                                              "expand20: - → 停水"}
                               << QStringList{"expand11: 0 → 1", "expand30: - → 已修"}
                               << QStringList{"id: 62 → -",      "flag: 10 → -",       "expand10: 0 → -",
                                              "expand11: 1 → -", "expand20: 停水 → -", "expand30: 已修 → -"};
        QTest::newRow("contact") << "INSERT INTO baseinfo(id, flag, name, expand3) VALUES (63, 33, '水电班', '5551234')"
                                 << "UPDATE baseinfo SET expand3 = '5554321' WHERE id = 63"
                                 << "DELETE FROM baseinfo WHERE id = 63"
                                 << "baseinfo"
                                 << "63" << QStringList{"id: - → 63",           "flag: - → 33",    "name: - → 水电班",
                                                        "expand3: - → 5551234", "expand10: - → 0", "expand11: - → 0"}
                                 << QStringList{"expand3: 5551234 → 5554321"}
                                 << QStringList{"id: 63 → -",           "flag: 33 → -",    "name: 水电班 → -",
                                                "expand3: 5554321 → -", "expand10: 0 → -", "expand11: 0 → -"};
        // istrue is recorded as 1 on insert though the statement leaves it out; the date-time
        // reads with a space through shown().
        QTest::newRow("resident") << "INSERT INTO client_into(id, xm, fwcode, rzrq, yj) VALUES (7, '张三', 'A101', "
                                     "'2026-12-01 09:30:00', 300)"
                                  << "UPDATE client_into SET istrue = 0, yj = 0 WHERE id = 7"
                                  << "DELETE FROM client_into WHERE id = 7"
                                  << "client_into"
                                  << "7" << QStringList{"id: - → 7",
                                                        "istrue: - → 1",
                                                        "fwcode: - → A101",
                                                        "xm: - → 张三",
                                                        "rzrq: - → 2026-12-01 09:30:00",
                                                        "yj: - → 300"}
                                  << QStringList{"istrue: 1 → 0", "yj: 300 → 0"}
                                  << QStringList{"id: 7 → -",
                                                 "istrue: 0 → -",
                                                 "fwcode: A101 → -",
                                                 "xm: 张三 → -",
                                                 "rzrq: 2026-12-01 09:30:00 → -",
                                                 "yj: 0 → -"};
        // A check-out has no identifier: its history is found by its row.
        QTest::newRow("check-out") << "INSERT INTO tf1(xm, fwcode, hj) VALUES ('张三', 'A101', 120.5)"
                                   << "UPDATE tf1 SET hj = 100 WHERE xm = '张三'"
                                   << "DELETE FROM tf1"
                                   << "tf1"
                                   << "" << QStringList{"xm: - → 张三", "fwcode: - → A101", "hj: - → 120.5"}
                                   << QStringList{"hj: 120.5 → 100"}
                                   << QStringList{"xm: 张三 → -", "fwcode: A101 → -", "hj: 100 → -"};
        // The password is never written into the record, only that it changed.
        QTest::newRow("operator")
            << "INSERT INTO baseinfo(id, flag, code, name, expand1) VALUES (60, 9, 'wang', '王', "
               "'pbkdf2-sha256$1$a$b')"
            << "UPDATE baseinfo SET expand1 = 'pbkdf2-sha256$1$c$d', expand3 = '停用' WHERE id = 60"
            << "DELETE FROM baseinfo WHERE id = 60"
            << "baseinfo"
            << "60" << QStringList{"id: - → 60",     "flag: - → 9",           "code: - → wang",
                                   "name: - → 王",   "expand1: - → （密码）", "expand10: - → 0",
                                   "expand11: - → 0"}
            << QStringList{"expand1: （密码） → （密码）", "expand3: - → 停用"}
            << QStringList{"id: 60 → -",      "flag: 9 → -",           "code: wang → -",
                           "name: 王 → -",    "expand1: （密码） → -", "expand3: 停用 → -",
                           "expand10: 0 → -", "expand11: 0 → -"};
    }
    // Runs the row's statements in order and reads the whole record back, expecting exactly one
    // row per effective write.
    void eachWriteOfARowIsRecorded()
    {
        QFETCH(QString, insert);
        QFETCH(QString, update);
        QFETCH(QString, remove);
        QFETCH(QString, table);
        QFETCH(QString, record);
        QFETCH(QStringList, inserted);
        QFETCH(QStringList, updated);
        QFETCH(QStringList, removed);
        m_connection->execute(insert);
        m_connection->execute(update);
        m_connection->execute(update); // changes nothing more: not recorded
        m_connection->execute(remove);
        const QList<Recorded> rows = recorded();
        // Insert, one effective update and delete: the repeated update adds nothing.
        QCOMPARE(rows.size(), 3);
        const QStringList kinds{"INSERT", "UPDATE", "DELETE"};
        const QList<QStringList> changes{inserted, updated, removed};
        // The record must keep write order and name the same table, identifier and operator on
        // each of its three rows.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows[i].kind, kinds[i]);
            QCOMPARE(rows[i].table, table);
            QCOMPARE(rows[i].record, record);
            QCOMPARE(rows[i].operatorCode, m_operator);
            QCOMPARE(rows[i].changed, changes[i]);
        }
        // A reference row's kind is kept beside it: an update names no flag.
        QCOMPARE(m_connection->firstValue("SELECT count(DISTINCT coalesce(flag, -1)) FROM changes").toInt(), 1);
        // Every row of the record names the same row of the table.
        QCOMPARE(m_connection->firstValue("SELECT count(DISTINCT rowkey) FROM changes").toInt(), 1);
    }

    // A save undone leaves no record of it; one kept has its record with it.
    void aFailedSaveLeavesNoRecord()
    {
        // The Transaction leaves scope uncommitted while the DatabaseError propagates; the check
        // after the catch expects the insert's record row to be gone with it.
        try {
            Transaction writes(*m_connection);
            m_connection->execute("INSERT INTO baseinfo(id, flag, code) VALUES (51, 4, 'A102')");
            m_connection->execute("UPDATE nosuchtable SET expand10 = 1");
            // Reached only if the update of a missing table did not throw.
            QFAIL("the second statement should fail");
        } catch (const DatabaseError&) {
        }
        QCOMPARE(recorded().size(), 0);
        {
            Transaction writes(*m_connection);
            m_connection->execute("INSERT INTO baseinfo(id, flag, code) VALUES (51, 4, 'A102')");
            // Committed before the scope ends, so the insert and its single record row both stay.
            writes.commit();
        }
        QCOMPARE(recorded().size(), 1);
    }

    // Settings, imports and restores are recorded by their kind, with the session's operator.
    void eventsAreRecordedBesideTheRows()
    {
        // Records a settings event straight through ChangeEvents on the test's engine.
        ChangeEvents::record(m_connection->engine(), ChangeEvents::Kind::Settings, QStringLiteral("结算日：0 → 25"));
        // Columns joined by '|': the table name is empty for an event, hence the double bar.
        QCOMPARE(m_folder->rows("select kind, tablename, operatorcode, detail from changes"),
                 QStringList{QStringLiteral("SETTINGS||%1|结算日：0 → 25").arg(m_operator)});
        // On a file the test ends here; the check below needs the server's recording function.
        if (!TestEngines::onServer())
            return;
        // Through the server's function nobody can make an event look like a row's write.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_connection->execute("SELECT qitang_record_event('UPDATE', 'x')"));
    }

    // A bulk copy carries the source's record and adds no row of its own per copied row.
    void aCopyCarriesTheRecordAsItWas()
    {
        // One insert in the source, so the source holds exactly one record row to carry.
        m_connection->execute("INSERT INTO baseinfo(id, flag, code) VALUES (52, 4, 'A103')");
        TestFolder target(false);
        // Created with InitialRows::None, so after the copy the target's record holds only what
        // the copy brought.
        createDatabaseFile(target.file("ss.mdb"), InitialRows::None);
        const auto copy = SqliteEngine::open(target.file("ss.mdb"));
        // The target must end with just the carried INSERT row, with no INSERT of its own for the
        // copied baseinfo row.
        copyRows(m_connection->engine(), *copy);
        QCOMPARE(target.rows("select kind, tablename from changes"), QStringList{"INSERT|baseinfo"});
        // The copy's target records its own writes afterwards.
        copy->execute("UPDATE baseinfo SET code = 'A104' WHERE id = 52");
        // Sorted by kind, since only the kinds matter here.
        QCOMPARE(target.rows("select kind from changes order by kind"), (QStringList{"INSERT", "UPDATE"}));
    }

    // A file of an earlier version gets the record at connecting; a recording trigger whose
    // text is not the current one is made again.
    void anOlderFileGetsTheRecord()
    {
        if (TestEngines::onServer())
            QSKIP("a file's upgrade");
        // Closes the test's connection before the file is altered directly.
        m_connection.reset();
        {
            // Opens the file without the program's connection, removes the changes table and one
            // trigger, and replaces another trigger with one that records nothing.
            const auto file = SqliteEngine::open(m_folder->file("ss.mdb"));
            file->execute("DROP TABLE changes; DROP TRIGGER client_into_recorded_update;"
                          " DROP TRIGGER baseinfo_recorded_insert;"
                          " CREATE TRIGGER baseinfo_recorded_insert AFTER INSERT ON baseinfo BEGIN SELECT 1; END");
        }
        // Connecting again must bring back the table and both triggers, so all three writes below
        // are recorded in order.
        init();
        m_connection->execute("INSERT INTO baseinfo(id, flag, code) VALUES (53, 4, 'A105')");
        m_connection->execute("INSERT INTO client_into(id, xm) VALUES (8, '李四')");
        m_connection->execute("UPDATE client_into SET xm = '李五' WHERE id = 8");
        QList<QString> kinds;
        for (const Recorded& row : recorded())
            kinds << row.kind + u'|' + row.table;
        QCOMPARE(kinds, (QStringList{"INSERT|baseinfo", "INSERT|client_into", "UPDATE|client_into"}));
    }

    // A role given the program's tables (not their owner) cannot leave its writes unrecorded,
    // write the record in another's name, or change or delete it.
    void aClerksRoleCannotTouchTheRecord()
    {
        if (!TestEngines::onServer())
            QSKIP("roles are the server's");
        const ServerDatabase& server = *m_folder->server();
        // The server's execute returns an empty string on success.
        QCOMPARE(server.execute({"DROP ROLE IF EXISTS qitang_record_clerk", "CREATE ROLE qitang_record_clerk LOGIN"}),
                 QString());
        // Gives the new role use of the program's tables; the role does not own them.
        grantUse(m_connection->engine(), QStringLiteral("qitang_record_clerk"));
        {
            // The same server address, logged in as the clerk role instead.
            PostgresEngine clerk(QString(server.uri()).replace("//qitang@", "//qitang_record_clerk@"));
            // The clerk tries to turn recording off for its session; the check at the end shows
            // the following insert is recorded all the same.
            clerk.execute("SET qitang.recording = off");
            clerk.execute("INSERT INTO baseinfo(id, flag, code) VALUES (54, 4, 'A106')");
            // Each of the four statements against the record must fail for the clerk.
            for (const char* refused :
                 {"DELETE FROM changes", "UPDATE changes SET operatorcode = 'someone'",
                  "INSERT INTO changes(operatorcode, kind) VALUES ('someone', 'INSERT')", "TRUNCATE changes"})
                QVERIFY_THROWS_EXCEPTION(DatabaseError, clerk.execute(QString::fromLatin1(refused)));
        }
        // The role's privileges and anything it owns go first, so the role itself can be dropped.
        QCOMPARE(server.execute({"DROP OWNED BY qitang_record_clerk", "DROP ROLE qitang_record_clerk"}), QString());
        // The only record row is the clerk's insert, under the clerk's own role name.
        QCOMPARE(m_folder->rows("select operatorcode, kind from changes"), QStringList{"qitang_record_clerk|INSERT"});
    }

private:
    // The record's rows in the order they were written.
    QList<Recorded> recorded() const
    {
        // Sorted by the connection's row-key expression, so rows come back in the order they were
        // written.
        const auto rows = m_connection->engine().prepare(
            QStringLiteral("SELECT kind, tablename, recordid, operatorcode, detail, rowkey FROM changes ORDER BY %1")
                .arg(m_connection->rowKey()));
        QList<Recorded> found;
        while (rows->step()) {
            // The first four columns fill in directly; the changed list is built from the detail
            // below.
            Recorded r{QString::fromUtf8(rows->text(0)),
                       QString::fromUtf8(rows->text(1)),
                       QString::fromUtf8(rows->text(2)),
                       QString::fromUtf8(rows->text(3)),
                       {}};
            // Detail is a JSON object keyed by column name, each value a two-element array of old
            // and new value.
            const QJsonObject detail = QJsonDocument::fromJson(rows->text(4).toByteArray()).object();
            // Walking the schema's columns instead of the JSON keys gives the schema's column
            // order; columns the detail leaves out are skipped.
            for (const TableColumn& column : Schema::columnsOf(r.table)) {
                const QJsonArray values = detail.value(column.name).toArray();
                if (!values.isEmpty())
                    r.changed << QStringLiteral("%1: %2 → %3").arg(column.name, shown(values[0]), shown(values[1]));
            }
            found << r;
        }
        return found;
    }

    std::unique_ptr<TestFolder> m_folder;
    // Recreated in init() for every test; anotherOlderFileGetsTheRecord resets it and calls init()
    // again to reconnect.
    std::unique_ptr<Connection> m_connection;
    // The operator name each record row is expected to carry, set in init().
    QString m_operator;
};

QTEST_GUILESS_MAIN(ChangeRecordTest)
#include "tst_changerecord.moc"
