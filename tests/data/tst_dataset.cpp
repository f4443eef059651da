// The query object: lazy reading, the insert / edit / post / cancel / delete cycle, typed
// fields and their conversions, on either engine.
#include "common/TestEngines.h"
#include "common/TestFolder.h"
#include "data/connection/Connection.h"
#include "data/dataset/Dataset.h"
#include "data/dataset/Transaction.h"
#include "data/engine/DatabaseError.h"
#include "data/postgres/PostgresEngine.h"

#include <QSignalSpy>
#include <QtTest>
#include <sqlite3.h>

class DatasetTest : public QObject {
    Q_OBJECT

private slots:
    // Every test runs once for each engine row.
    void initTestCase_data() { TestEngines::addRows(); }

    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        m_folder = std::make_unique<TestFolder>();
        // On the server row the folder's database is moved to the server, and databaseSource names
        // whichever one applies.
        if (TestEngines::onServer())
            m_folder->moveToServer();
        m_connection = std::make_unique<Connection>();
        m_connection->setConnectionString(QStringLiteral("Data Source=") + m_folder->databaseSource());
        m_connection->connect();
    }
    void cleanup()
    {
        // The connection is released before the folder it points at.
        m_connection.reset();
        m_folder.reset();
    }

    void readsEveryRowOfALargeSetInOrder()
    {
        // One transaction around the inserts, so the 3000 rows are written together rather than
        // one commit at a time.
        exec("BEGIN");
        for (int i = 1; i <= 3000; ++i)
            exec(QStringLiteral("INSERT INTO baseinfo(id, flag, code) VALUES (%1, %2, 'B%1')")
                     .arg(i)
                     .arg(i % 3 == 0 ? 4 : 3));
        exec("COMMIT");
        Dataset beds(*m_connection, "beds");
        // Descending order puts id 3000 first and steps down by 3, so row 999 is id 3.
        beds.setSql("select * from baseinfo where flag=4 order by id desc");
        beds.open();
        QCOMPARE(beds.recordCount(), 1000);
        int expected = 3000;
        int seen = 0;
        for (beds.first(); !beds.eof(); beds.next()) {
            QCOMPARE(beds.fieldByName("id").asInteger(), expected);
            QCOMPARE(beds.fieldByName("code").asString(), QStringLiteral("B%1").arg(expected));
            expected -= 3;
            ++seen;
        }
        QCOMPARE(seen, 1000);
        // Random access far apart, after the cache has been filled and evicted.
        QCOMPARE(beds.valueAt(0, beds.fieldIndex("id")).toInt(), 3000);
        QCOMPARE(beds.valueAt(999, beds.fieldIndex("id")).toInt(), 3);
    }

    // A plain scan is read in pages, several at once while walking on. Rows deleted by someone
    // else after the open read as empty without shifting their neighbours (until the event loop
    // drops them from the set); jumps, walks past
    // the cache's size and rows added at the end all read the right rows.
    void readsByJumpsAndWalksAcrossDeletedAndAddedRows()
    {
        exec("BEGIN");
        for (int i = 1; i <= 10000; ++i)
            exec(QStringLiteral("INSERT INTO baseinfo(id, flag, code) VALUES (%1, 4, 'B%1')").arg(i));
        exec("COMMIT");
        Dataset beds(*m_connection, "beds");
        beds.setSql("select * from baseinfo where flag=4");
        beds.open();
        // The rows are deleted after the open, so the set still counts 10000 rows. Their ids read
        // as null, which toInt turns to 0.
        exec("DELETE FROM baseinfo WHERE id % 7 = 0");
        const int id = beds.fieldIndex("id");
        // Row r holds id r+1, or null when r+1 is a multiple of 7: row 6 (id 7) is null and row 7
        // reads 8.
        const auto expectedAt = [](int row) { return (row + 1) % 7 == 0 ? QVariant() : QVariant(row + 1); };

        QCOMPARE(beds.valueAt(5000, id), expectedAt(5000)); // a jump first
        // Two full passes walk further than the cache holds, so the second pass reads pages that
        // were evicted.
        for (int pass = 0; pass < 2; ++pass)
            for (int row = 0; row < 10000; ++row)
                if (beds.valueAt(row, id).toInt() != expectedAt(row).toInt())
                    QFAIL(qPrintable(QStringLiteral("row %1 read %2").arg(row).arg(beds.valueAt(row, id).toInt())));
        QCOMPARE(beds.valueAt(9999, id), expectedAt(9999));
        QCOMPARE(beds.valueAt(3, id), expectedAt(3));

        // The new row is posted after the last one and becomes row 10000.
        beds.last();
        beds.insert();
        beds.fieldByName("id").setAsInteger(20000);
        beds.fieldByName("flag").setAsInteger(4);
        beds.fieldByName("code").setAsString("added");
        beds.post();
        QCOMPARE(beds.recordCount(), 10001);
        QCOMPARE(beds.valueAt(10000, beds.fieldIndex("code")).toString(), QStringLiteral("added"));
        // Rows read before the insert still read the same afterwards.
        QCOMPARE(beds.valueAt(9998, id), expectedAt(9998));
        for (int row = 0; row < 10000; row += 97)
            QCOMPARE(beds.valueAt(row, id).toInt(), expectedAt(row).toInt());
        QCOMPARE(beds.valueAt(10000, id).toInt(), 20000);
    }

    // Rows found far apart by an index are read a page at a time by rowid; rows deleted since
    // the open read as empty in their places.
    void readsRowsFarApartAcrossDeletedRows()
    {
        exec("BEGIN");
        for (int i = 1; i <= 5000; ++i)
            exec(QStringLiteral("INSERT INTO baseinfo(id, flag, code) VALUES (%1, %2, 'B%1')")
                     .arg(i)
                     .arg(i % 10 == 0 ? 4 : 3));
        exec("COMMIT");
        Dataset beds(*m_connection, "beds");
        beds.setSql("select * from baseinfo where flag=4");
        beds.open();
        QCOMPARE(beds.recordCount(), 500);
        // Row r is bed id (r+1)*10, so this deletes every seventh bed: row 6 (id 70) and row 13
        // (id 140) read as null.
        exec("DELETE FROM baseinfo WHERE id % 70 = 0");
        const int code = beds.fieldIndex("code");
        // Row 250 is bed id 2510.
        QCOMPARE(beds.valueAt(250, code).toString(), QStringLiteral("B2510")); // a jump first
        for (int row = 0; row < 500; ++row) {
            const int id = (row + 1) * 10;
            const QVariant expected = id % 70 == 0 ? QVariant() : QVariant(QStringLiteral("B%1").arg(id));
            if (beds.valueAt(row, code) != expected)
                QFAIL(qPrintable(QStringLiteral("row %1 read %2").arg(row).arg(beds.valueAt(row, code).toString())));
        }
    }

    void rowsWithoutAnOrderComeInTheOrderTheyWereAdded()
    {
        // The (flag, code) index would list them by code.
        exec("INSERT INTO baseinfo(id, flag, code) VALUES (1, 4, 'C'), (2, 4, 'A'), (3, 3, 'X'), (4, 4, 'B')");
        // Only the three flag-4 rows qualify. They must come back as C, A, B, the order in which
        // they were inserted.
        Dataset beds(*m_connection, "beds");
        beds.setSql("select * from baseinfo where flag=4 and code <> 'Z'");
        beds.open();
        QStringList codes;
        for (beds.first(); !beds.eof(); beds.next())
            codes << beds.fieldByName("code").asString();
        QCOMPARE(codes, (QStringList{"C", "A", "B"}));
    }

    void insertWritesOnlyAssignedColumnsSoDefaultsApply()
    {
        // A fresh table: the set opens empty.
        Dataset residents(*m_connection, "residents");
        residents.setSql("select * from client_into where istrue=true");
        residents.open();
        QVERIFY(residents.isEmpty());
        QSignalSpy inserted(&residents, &Dataset::rowInserted);
        residents.insert();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(residents.state(), DatasetState::Insert);
        QCOMPARE(residents.recordCount(), 1);
        QCOMPARE(residents.fieldByName("istrue").asBoolean(), true); // shown as the default
        residents.fieldByName("id").setAsInteger(7);
        residents.fieldByName("xm").setAsString(QStringLiteral("张三"));
        // Values given as text are converted by column type: yj becomes 150.5 and rzrq a date.
        residents.fieldByName("yj").setAsString("150.5");
        residents.fieldByName("rzrq").setAsString("2026-12-01");
        residents.post();
        QCOMPARE(residents.state(), DatasetState::Browse);
        QCOMPARE(residents.recordCount(), 1);
        // istrue was never assigned but is stored as True from the column default. zj was never
        // assigned and is stored empty.
        QCOMPARE(m_folder->rows("select id, istrue, xm, yj, rzrq, zj from client_into"),
                 QStringList{QStringLiteral("7|True|张三|150.5|2026-12-01|")});
    }

    // The insert statement is kept across openings: a query opened again with its columns in
    // another order, or over another table, still writes each value into its own column.
    void insertAfterReopeningWritesEachValueIntoItsColumn()
    {
        // One Dataset is reopened over four statements, so any insert statement it keeps must
        // follow the current columns.
        Dataset rows(*m_connection, "rows");
        const auto insertResident = [&](const QString& sql, int id, const QString& name) {
            rows.setSql(sql);
            rows.open();
            rows.insert();
            rows.fieldByName("id").setAsInteger(id);
            rows.fieldByName("xm").setAsString(name);
            rows.post();
        };
        insertResident("select id, xm from client_into where 1=0", 1, QStringLiteral("张三"));
        // The same table with its columns swapped: the id and name must still land in their own
        // columns.
        insertResident("select xm, id from client_into where 1=0", 2, QStringLiteral("李四"));
        insertResident("select id, xm from client_into where 1=0", 3, QStringLiteral("王五"));
        // Another table, one of whose two columns is never assigned.
        rows.setSql("select xm, fwcode from tf1 where 1=0");
        rows.open();
        rows.insert();
        rows.fieldByName("xm").setAsString(QStringLiteral("赵六"));
        rows.post();
        QCOMPARE(m_folder->rows("select id, xm from client_into order by id"),
                 (QStringList{QStringLiteral("1|张三"), QStringLiteral("2|李四"), QStringLiteral("3|王五")}));
        QCOMPARE(m_folder->rows("select xm from tf1"), QStringList{QStringLiteral("赵六")});
    }

    // The row a post inserts joins the set as the insert returned it, in the same statement:
    // the database's defaults and the select's expressions show at once, and neither the row
    // nor the table's defaults are read again.
    void insertedRowShowsWhatTheInsertReturned()
    {
        exec("INSERT INTO client_into(id, xm) VALUES (1, '甲')");
        Dataset residents(*m_connection, "residents");
        // tens is an expression, not a column, so its value can only come from what the insert
        // returns.
        residents.setSql("select id, xm, istrue, id * 10 as tens from client_into");
        residents.open();
        QCOMPARE(residents.fieldByName("tens").asInteger(), 10); // the last page is held
        const auto insert = [&](int id, const QString& name) {
            residents.insert();
            residents.fieldByName("id").setAsInteger(id);
            residents.fieldByName("xm").setAsString(name);
            residents.post();
        };
        insert(2, QStringLiteral("乙")); // prepares the insert
        int statements = 0;
        // On the server, round trips are counted. On SQLite, a trace callback counts each
        // statement run.
        auto* server = dynamic_cast<PostgresEngine*>(&m_connection->engine());
        const qint64 before = server ? server->roundTrips() : 0;
        if (!server)
            sqlite3_trace_v2(
                m_connection->handle(), SQLITE_TRACE_STMT,
                [](unsigned, void* count, void*, void* text) {
                    // A trigger's statements are reported too, each after a "-- TRIGGER" line.
                    if (!QByteArray(static_cast<const char*>(text)).startsWith("--"))
                        ++*static_cast<int*>(count);
                    return 0;
                },
                &statements);
        insert(3, QStringLiteral("丙"));
        if (server)
            statements = int(server->roundTrips() - before);
        else
            sqlite3_trace_v2(m_connection->handle(), 0, nullptr, nullptr);
        // Posting the third row costs exactly one statement: the insert itself, with no read-back.
        QCOMPARE(statements, 1);
        QCOMPARE(residents.recordCount(), 3);
        QCOMPARE(residents.fieldByName("xm").asString(), QStringLiteral("丙"));
        // istrue shows the database default and tens shows 3*10, both taken from what the insert
        // returned.
        QCOMPARE(residents.fieldByName("istrue").asBoolean(), true);
        QCOMPARE(residents.fieldByName("tens").asInteger(), 30);
        residents.prior();
        // The row posted before still shows its own expression value, 20.
        QCOMPARE(residents.fieldByName("tens").asInteger(), 20);
        QCOMPARE(m_folder->rows("select id, xm from client_into order by id"),
                 (QStringList{QStringLiteral("1|甲"), QStringLiteral("2|乙"), QStringLiteral("3|丙")}));
    }

    // Date-times are stored as "yyyy-MM-dd hh:mm:ss", which sorts and compares as dates.
    void dateTimesAreStoredInTheirSortableForm_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("afternoon") << QDateTime(QDate(2026, 12, 12), QTime(15, 4, 5)) << "2026-12-12 15:04:05";
        QTest::newRow("midnight") << QDateTime(QDate(2024, 2, 29), QTime(0, 0)) << "2024-02-29 00:00:00";
        QTest::newRow("milliseconds dropped")
            << QDateTime(QDate(2025, 1, 5), QTime(8, 30, 59, 999)) << "2025-01-05 08:30:59";
        // The year is padded to four digits, so the stored text still sorts.
        QTest::newRow("first year") << QDateTime(QDate(1, 1, 1), QTime(0, 0)) << "0001-01-01 00:00:00";
        QTest::newRow("last year") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)) << "9999-12-31 23:59:59";
    }

    void dateTimesAreStoredInTheirSortableForm()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, stored);
        Dataset residents(*m_connection, "residents");
        residents.setSql("select * from client_into where 1=0");
        residents.open();
        residents.insert();
        residents.fieldByName("rzrq").setAsDateTime(value);
        residents.post();
        // Read straight through the engine, so the value is seen as stored rather than as the
        // Dataset converts it.
        const auto read = m_connection->engine().prepare("select rzrq from client_into");
        QVERIFY(read->step());
        QCOMPARE(read->kind(0), ValueKind::Text);
        QCOMPARE(QString::fromUtf8(read->text(0)), stored);
        if (!TestEngines::onServer()) // a server's column is a date whatever is sent
            QCOMPARE(m_connection->firstValue("select typeof(rzrq) from client_into").toString(),
                     QStringLiteral("text"));
    }

    void editWritesChangedColumnsOfThatRowOnly()
    {
        exec("INSERT INTO baseinfo(id, flag, code, name) VALUES (1, 4, 'A1', 'x'), (2, 4, 'A2', 'y')");
        Dataset beds(*m_connection, "beds");
        beds.setSql("select * from baseinfo where flag=4");
        beds.open();
        // The current row becomes the second one, id 2.
        beds.next();
        beds.edit();
        QCOMPARE(beds.state(), DatasetState::Edit);
        // Someone else changes another column of the row meanwhile: the edit must not undo it.
        exec("UPDATE baseinfo SET name = 'changed' WHERE id = 2");
        beds.fieldByName("code").setAsString("A9");
        beds.post();
        QCOMPARE(m_folder->rows("select id, code, name from baseinfo where flag=4 order by id"),
                 (QStringList{"1|A1|x", "2|A9|changed"}));
        QCOMPARE(beds.fieldByName("code").asString(), QStringLiteral("A9"));
    }

    void cancelAndDelete()
    {
        exec("INSERT INTO baseinfo(id, flag, code) VALUES (1, 4, 'A1'), (2, 4, 'A2'), (3, 4, 'A3')");
        Dataset beds(*m_connection, "beds");
        beds.setSql("select * from baseinfo where flag=4");
        beds.open();
        // moveTo and recNo count from 0: row 1 is A2.
        beds.moveTo(1);
        beds.insert();
        beds.fieldByName("code").setAsString("new");
        // Cancelling an insert removes the pending row and returns to the row that was current.
        beds.cancel();
        QCOMPARE(beds.recordCount(), 3);
        QCOMPARE(beds.recNo(), 1);
        beds.edit();
        beds.fieldByName("code").setAsString("changed");
        beds.cancel();
        QCOMPARE(beds.fieldByName("code").asString(), QStringLiteral("A2"));
        // After a delete the current row is the one that followed, A3.
        beds.deleteRecord();
        QCOMPARE(beds.recordCount(), 2);
        QCOMPARE(beds.fieldByName("code").asString(), QStringLiteral("A3"));
        QCOMPARE(m_folder->rows("select code from baseinfo where flag=4"), (QStringList{"A1", "A3"}));
    }

    // A post undone by the rollback of its transaction: the record is pending again as it was
    // typed, in its place, and posting it once more writes the same columns. Until then the set
    // holds what the database holds: a cancel leaves the inserted row out and shows the edited
    // row as stored.
    void undonePostIsPendingAgain_data()
    {
        QTest::addColumn<bool>("inserting"); // else editing the second row
        QTest::newRow("insert") << true;
        QTest::newRow("edit") << false;
    }

    void undonePostIsPendingAgain()
    {
        QFETCH(bool, inserting);
        exec("INSERT INTO client_into(id, xm, zj) VALUES (1, '甲', 100), (2, '乙', 200), (3, '丙', 300)");
        Dataset residents(*m_connection, "residents");
        residents.setSql("select id, xm, zj, istrue from client_into");
        residents.open();
        QCOMPARE(residents.fieldByName("xm").asString(), QStringLiteral("甲")); // its page is read
        residents.moveTo(1);
        const auto startEntry = [&](const QString& name) {
            if (inserting) {
                residents.insert();
                residents.fieldByName("id").setAsInteger(4);
            } else {
                residents.edit();
            }
            residents.fieldByName("xm").setAsString(name);
            residents.fieldByName("zj").setAsString(""); // a value typed away is written as null
        };
        // The Transaction is never committed here. It is rolled back when it leaves the lambda,
        // which undoes the post that already returned to browsing.
        const auto undonePost = [&] {
            Transaction writes(*m_connection);
            residents.post();
            QCOMPARE(residents.state(), DatasetState::Browse);
        };
        startEntry(QStringLiteral("丁"));
        // State, position and count before the post, to compare with after the restore.
        const DatasetState state = residents.state();
        const int row = residents.recNo();
        const int rows = residents.recordCount();
        undonePost();
        QVERIFY(residents.restoreUndonePost());
        QVERIFY(!residents.restoreUndonePost()); // once only
        QCOMPARE(residents.state(), state);
        QCOMPARE(residents.recNo(), row);
        QCOMPARE(residents.recordCount(), rows);
        QCOMPARE(residents.fieldByName("xm").asString(), QStringLiteral("丁"));
        QVERIFY(residents.fieldByName("zj").isNull());
        // Another row still reads as before.
        QCOMPARE(residents.valueAt(2, residents.fieldIndex("xm")).toString(), QStringLiteral("丙"));
        // The database holds none of the rolled-back entry.
        QCOMPARE(m_folder->rows("select id, xm, zj from client_into order by id"),
                 (QStringList{"1|甲|100", "2|乙|200", "3|丙|300"}));

        residents.post();
        // The insert stores id 4. The edit rewrites id 2. zj is null in both, as typed.
        const QString saved = inserting ? "4|丁|" : "2|丁|";
        QCOMPARE(m_folder->rows("select id, xm, zj from client_into where xm='丁'"), QStringList{saved});
        QCOMPARE(residents.recordCount(), 4 - int(!inserting));
        QCOMPARE(residents.fieldByName("xm").asString(), QStringLiteral("丁"));

        // Put back, then cancelled: the set is as the database holds it.
        if (!inserting)
            residents.moveTo(1);
        startEntry(QStringLiteral("戊"));
        if (inserting)
            residents.fieldByName("id").setAsInteger(5);
        undonePost();
        QVERIFY(residents.restoreUndonePost());
        // Cancelling after a restore drops the pending entry. The set matches the database: no 戊
        // row, and the edited row shows 丁 again.
        residents.cancel();
        QCOMPARE(residents.recordCount(), 4 - int(!inserting));
        QCOMPARE(residents.fieldByName("xm").asString(), QStringLiteral("丁"));
        QCOMPARE(m_folder->scalar("select count(*) from client_into where xm='戊'").toInt(), 0);
        // Nothing is put back once the set has been opened again.
        startEntry(QStringLiteral("戊"));
        undonePost();
        // Reopening discards the undone post, so there is nothing left to restore.
        residents.open();
        QVERIFY(!residents.restoreUndonePost());
        QCOMPARE(residents.state(), DatasetState::Browse);
    }

    void editOnEmptyStartsInsert()
    {
        Dataset beds(*m_connection, "beds");
        beds.setSql("select * from baseinfo where flag=4");
        beds.open();
        // edit on an empty set starts an insert instead.
        beds.edit();
        QCOMPARE(beds.state(), DatasetState::Insert);
    }

    void fieldsRefuseWritesOutsideEditAndBadConversions_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // Each row pairs a column with text that its type refuses.
        QTest::newRow("letters into a number") << "expand12"
                                               << "12a";
        QTest::newRow("thousands separator into a number") << "expand13"
                                                           << "1,000";
        QTest::newRow("text into an integer") << "main_tree"
                                              << "abc";
        QTest::newRow("no such date") << "expand9"
                                      << "2026-02-30";
        QTest::newRow("text into yes/no") << "expand10"
                                          << "maybe";
    }
    void fieldsRefuseWritesOutsideEditAndBadConversions()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        exec("INSERT INTO baseinfo(id, flag, code) VALUES (1, 4, 'A1')");
        const QStringList before = m_folder->rows("select " + field + " from baseinfo");
        Dataset beds(*m_connection, "beds");
        beds.setSql("select * from baseinfo where flag=4");
        beds.open();
        // Writing a field outside edit or insert state raises an error.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, beds.fieldByName("code").setAsString("x"));
        beds.edit();
        try {
            beds.fieldByName(field).setAsString(text);
            QFAIL("the conversion was accepted");
        } catch (const DatabaseError& error) {
            // The error names the refused text.
            QVERIFY(error.message().contains(text));
        }
        // The refused value was never taken, so posting leaves the stored column as it was.
        beds.post();
        QCOMPARE(m_folder->rows("select " + field + " from baseinfo"), before);
    }

    void locateSortAndAggregates()
    {
        exec("INSERT INTO baseinfo(id, flag, code) VALUES (1, 4, 'b'), (2, 4, 'C'), (3, 4, 'a')");
        Dataset beds(*m_connection, "beds");
        beds.setSql("select * from baseinfo where flag=4");
        beds.open();
        // locate ignores letter case: "c" finds "C" at row 1.
        QVERIFY(beds.locate("code", "c"));
        QCOMPARE(beds.recNo(), 1);
        QVERIFY(!beds.locate("code", "z"));
        // The set is reordered in memory and the current record follows its row. Under this order
        // "C" sorts before "a" and "b".
        beds.sortBy(beds.fieldIndex("code"), Qt::AscendingOrder);
        QCOMPARE(beds.fieldByName("code").asString(), QStringLiteral("C")); // current record kept
        QCOMPARE(beds.valueAt(0, beds.fieldIndex("code")).toString(), QStringLiteral("C"));
        beds.sortBy(beds.fieldIndex("id"), Qt::DescendingOrder);
        QCOMPARE(beds.valueAt(0, beds.fieldIndex("id")).toInt(), 3);

        Dataset aggregate(*m_connection, "max");
        // An aggregate over no rows still yields one row, holding null.
        aggregate.setSql("select max(id) from maxvalue where tablename = 'nothing'");
        aggregate.open();
        QCOMPARE(aggregate.recordCount(), 1);
        QVERIFY(aggregate.firstValue().isNull());
        // A result with no table behind it cannot be modified, and edit raises an error.
        QVERIFY(!aggregate.canModify());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, aggregate.edit());
    }

    void failingOpenCarriesTheStatementAndStaysClosed()
    {
        Dataset query(*m_connection, "bad");
        query.setSql("select * from nosuchtable");
        try {
            query.open();
            QFAIL("opened");
        } catch (const DatabaseError& error) {
            QVERIFY(error.message().contains("select * from nosuchtable"));
        }
        // A failed open leaves the dataset inactive.
        QVERIFY(!query.active());
    }

    // SQLite reads a number in ORDER BY as the position of a column, which the rowid path would
    // apply to the rowid alone: such a statement is refused on every path, not sorted on some.
    void columnNumberInOrderByIsRefusedOnEveryPath_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("plain select") << "select code, id from baseinfo where flag=4 order by 1";
        QTest::newRow("distinct select") << "select distinct code, id from baseinfo where flag=4 order by 1";
    }
    void columnNumberInOrderByIsRefusedOnEveryPath()
    {
        QFETCH(QString, sql);
        // With order by 1 read as the first column, these rows would sort by code.
        exec("INSERT INTO baseinfo(id, flag, code) VALUES (2, 4, 'b'), (3, 4, 'c'), (4, 4, 'a')");
        Dataset beds(*m_connection, "beds");
        beds.setSql(sql);
        try {
            beds.open();
            // If the open succeeds, the first code shows how the rows were sorted.
            QFAIL(qPrintable("opened; first code " + beds.fieldByName("code").asString()));
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().contains(sql), qPrintable(error.message()));
        }
        QVERIFY(!beds.active());
    }

private:
    // Runs a statement on the test's own connection, outside any Dataset.
    void exec(const QString& sql) { m_connection->execute(sql); }

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Connection> m_connection;
};

QTEST_MAIN(DatasetTest)
#include "tst_dataset.moc"
