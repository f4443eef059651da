// Every row of an office moved into another database, whatever engine holds either: the same
// rows under the same keys, all or nothing, and never onto another office's records.

#include "common/DemoOffice.h"
#include "common/ServerDatabase.h"
#include "common/TestFolder.h"
#include "data/database/DatabaseCopy.h"
#include "data/database/SchemaCreation.h"
#include "data/engine/DatabaseError.h"
#include "data/postgres/PostgresEngine.h"
#include "data/schema/Schema.h"
#include "data/sqlite/SqliteEngine.h"

#include <QtTest>

namespace {

// Every row of the table under its key, values as text, in key order.
QStringList rowsOf(DatabaseEngine& engine, const QString& table)
{
    const auto rows =
        engine.prepare(QStringLiteral("SELECT %1, * FROM %2 ORDER BY %1").arg(engine.rowKeyColumn(), table));
    QStringList result;
    while (rows->step()) {
        QStringList values;
        for (int column = 0; column < rows->columnCount(); ++column)
            values << (rows->kind(column) == ValueKind::Null ? QStringLiteral("<null>")
                                                             : QString::fromUtf8(rows->text(column)));
        result << values.join(u'|');
    }
    return result;
}

std::unique_ptr<SqliteEngine> engineOf(const TestFolder& folder)
{
    return SqliteEngine::open(folder.file(QStringLiteral("ss.mdb")));
}

} // namespace

class DatabaseCopyTest : public QObject {
    Q_OBJECT

private slots:
    void copiesEveryRowUnderItsKey()
    {
        TestFolder from;
        DemoOffice::fill(from.path(), QDate(2026, 12, 1));
        // Gaps in the keys: a copy that numbered the rows anew would show them.
        from.execSqlite(QStringLiteral("DELETE FROM client_into WHERE rowid % 7 = 3"));
        TestFolder to;
        const auto source = engineOf(from);
        const auto target = engineOf(to);

        const QList<TableRows> counts = copyRows(*source, *target);

        QCOMPARE(counts.size(), Schema::tableNames().size());
        for (const TableRows& count : counts) {
            const QStringList expected = rowsOf(*source, count.table);
            QCOMPARE(count.rows, expected.size());
            QCOMPARE(rowsOf(*target, count.table), expected);
        }
        QVERIFY(counts[1].rows > 100); // the residents came along, not just the operator
    }

    // To the server and back: the rows of every table as they were, under the same keys; the
    // server's keys continue after the copied ones.
    void anOfficeGoesToTheServerAndBackUnchanged()
    {
        QITANG_SERVER_OR_SKIP();
        ServerDatabase database;
        QString error;
        QVERIFY2(database.open(&error), qPrintable(error));
        TestFolder from;
        DemoOffice::fill(from.path(), QDate(2026, 12, 1));
        from.execSqlite(QStringLiteral("DELETE FROM client_into WHERE rowid % 7 = 3"));
        TestFolder back;
        const auto source = engineOf(from);
        const auto returned = engineOf(back);
        PostgresEngine server(database.uri());
        createSchema(server, InitialRows::None);

        const qint64 before = server.roundTrips();
        const QList<TableRows> there = copyRows(*source, server);
        // A few hundred rows to a statement: a handful of exchanges per table, not one per row.
        qint64 copied = 0;
        for (const TableRows& table : there)
            copied += table.rows;
        const qint64 exchanges = server.roundTrips() - before;
        QVERIFY2(copied > 300 && exchanges <= 8 * there.size() + copied / 100,
                 qPrintable(QStringLiteral("%1 exchanges for %2 rows").arg(exchanges).arg(copied)));
        const QList<TableRows> again = copyRows(server, *returned);

        for (int i = 0; i < there.size(); ++i) {
            QCOMPARE(again[i].rows, there[i].rows);
            QCOMPARE(rowsOf(*returned, there[i].table), rowsOf(*source, there[i].table));
        }
        const auto last = server.prepare(QStringLiteral("SELECT max(row_key) FROM client_into"));
        QVERIFY(last->step());
        const qint64 copiedKey = last->integer(0);
        const auto added =
            server.prepare(QStringLiteral("INSERT INTO client_into (xm) VALUES ('新来的') RETURNING row_key"));
        QVERIFY(added->step());
        QCOMPARE(added->integer(0), copiedKey + 1);
    }

    void refusesATargetWithOfficeRecords_data()
    {
        QTest::addColumn<QString>("record");
        QTest::newRow("bed") << "INSERT INTO baseinfo (id, flag, code) VALUES (50, 4, 'A101-1')";
        QTest::newRow("resident") << "INSERT INTO client_into (id, xm, fwcode) VALUES (1, '张三', 'A101-1')";
        QTest::newRow("check-out") << "INSERT INTO tf1 (xm, fwcode) VALUES ('张三', 'A101-1')";
    }

    void refusesATargetWithOfficeRecords()
    {
        QFETCH(QString, record);
        TestFolder from;
        from.execSqlite(QStringLiteral("INSERT INTO baseinfo (id, flag, code) VALUES (60, 4, 'B202-2')"));
        TestFolder to;
        to.execSqlite(record);
        const auto target = engineOf(to);
        const QStringList before = rowsOf(*target, QStringLiteral("baseinfo"));

        QVERIFY_THROWS_EXCEPTION(DatabaseError, copyRows(*engineOf(from), *target));
        QCOMPARE(rowsOf(*target, QStringLiteral("baseinfo")), before);
    }

    void aFailureLeavesTheTargetAsItWas()
    {
        TestFolder from;
        from.execSqlite(QStringLiteral("INSERT INTO baseinfo (id, flag, code) VALUES (60, 4, 'B202-2')"));
        TestFolder to;
        to.execSqlite(QStringLiteral("DROP TABLE tf1"));
        const auto target = engineOf(to);
        const QStringList before = rowsOf(*target, QStringLiteral("baseinfo"));

        try {
            copyRows(*engineOf(from), *target);
            QFAIL("a target without the check-outs' table took the copy");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("tf1")), qPrintable(error.message()));
        }
        QCOMPARE(rowsOf(*target, QStringLiteral("baseinfo")), before);
        QVERIFY(!target->inTransaction());
    }
};

QTEST_GUILESS_MAIN(DatabaseCopyTest)
#include "tst_databasecopy.moc"
