// Two clerks on one database at once, on a file and on a server: a row another clerk changed
// or deleted since this one read it is never overwritten unseen.

#include "common/ServerDatabase.h"
#include "common/TestFolder.h"
#include "data/connection/Connection.h"
#include "data/connection/StatementRows.h"
#include "data/database/SchemaCreation.h"
#include "data/dataset/Dataset.h"
#include "data/dataset/OtherWritesWatch.h"
#include "data/dataset/Transaction.h"
#include "data/engine/DatabaseError.h"
#include "data/postgres/PostgresEngine.h"

#include <QtTest>
#include <optional>

namespace {

// One database and two connections to it, as two copies of the program would have.
struct Office {
    TestFolder folder;
    ServerDatabase server;
    Connection clerk;
    Connection other;

    // False with the reason when the server cannot be used.
    bool open(bool onServer, QString* error)
    {
        QString source = folder.file(QStringLiteral("ss.mdb"));
        if (onServer) {
            if (!server.open(error))
                return false;
            PostgresEngine engine(server.uri());
            createSchema(engine, InitialRows::Operator);
            source = server.uri();
        }
        for (Connection* connection : {&clerk, &other}) {
            connection->setConnectionString(QStringLiteral("Data Source=") + Connection::quotedConnectionValue(source));
            connection->connect();
        }
        other.execute(QStringLiteral("INSERT INTO baseinfo (id, flag, code, name, expand9, expand10, expand12) "
                                     "VALUES (100, 77, 'A', '甲', '2024-03-05', 1, 500)"));
        return true;
    }

    QString row(Connection& connection)
    {
        StatementRows rows(connection,
                           QStringLiteral("SELECT code, name, CAST(expand12 AS INTEGER) FROM baseinfo WHERE id = 100"));
        if (!rows.next())
            return QStringLiteral("<gone>");
        return rows.text(0) + u'|' + rows.text(1) + u'|' + rows.text(2);
    }
};

} // namespace

class ConcurrentWritesTest : public QObject {
    Q_OBJECT

private slots:
    // The clerk types a name and a truth; what the other clerk wrote meanwhile decides.
    void aRowChangedSinceItWasReadIsNotOverwritten_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<QString>("otherWrite"); // what the other clerk does meanwhile
        QTest::addColumn<QString>("named");      // what the refusal names; empty: no refusal
        QTest::addColumn<QString>("afterSave");  // the row once the clerk's save went through
        for (const bool onServer : {false, true}) {
            const char* engine = onServer ? "server" : "file";
            QTest::addRow("%s: nothing meanwhile", engine) << onServer << QString() << QString() << "A|丙|500";
            QTest::addRow("%s: the same column", engine) << onServer << "UPDATE baseinfo SET name = '乙' WHERE id = 100"
                                                         << "name（甲 → 乙）"
                                                         << "A|丙|500";
            // Columns the clerk does not write are not overwritten: the save goes through.
            QTest::addRow("%s: other columns", engine)
                << onServer << "UPDATE baseinfo SET expand12 = 600, code = 'B' WHERE id = 100" << QString()
                << "B|丙|600";
            QTest::addRow("%s: a truth among others", engine)
                << onServer << "UPDATE baseinfo SET expand9 = '2024-03-06', expand10 = 0 WHERE id = 100"
                << "其他操作员改动了：已入住（是 → 否）"
                << "A|丙|500";
        }
    }

    void aRowChangedSinceItWasReadIsNotOverwritten()
    {
        QFETCH(bool, onServer);
        QFETCH(QString, otherWrite);
        QFETCH(QString, named);
        QFETCH(QString, afterSave);
        if (onServer)
            QITANG_SERVER_OR_SKIP();
        Office office;
        QString error;
        QVERIFY2(office.open(onServer, &error), qPrintable(error));

        Dataset record(office.clerk, QStringLiteral("record"));
        record.setSql(QStringLiteral("select code, name, expand9, expand10, expand12 from baseinfo where flag = 77"));
        record.open();
        record.setCaption(QStringLiteral("EXPAND10"), QStringLiteral("已入住")); // as a grid column names it
        record.edit();
        record.fieldByName(QStringLiteral("name")).setValue(QStringLiteral("丙"));
        record.fieldByName(QStringLiteral("expand10")).setValue(false);
        if (!otherWrite.isEmpty())
            office.other.execute(otherWrite);
        const QString otherRow = office.row(office.other);

        if (!named.isEmpty()) {
            try {
                record.post();
                QFAIL("the save went through over the other clerk's change");
            } catch (const DatabaseError& refusal) {
                QVERIFY2(refusal.message().startsWith(QStringLiteral("该记录已被其他操作员修改，请刷新后重试")),
                         qPrintable(refusal.message()));
                QVERIFY2(refusal.message().contains(named), qPrintable(refusal.message()));
                QVERIFY2(!refusal.message().contains(QStringLiteral("expand9")), qPrintable(refusal.message()));
            }
            QCOMPARE(office.row(office.other), otherRow);
            // The typed value is kept, the others show the other clerk's values.
            QCOMPARE(record.state(), DatasetState::Edit);
            QCOMPARE(record.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("丙"));
            QCOMPARE(record.fieldByName(QStringLiteral("code")).asString(), otherRow.section(u'|', 0, 0));
        }
        // Saved (again, after the refusal): the typed value over the row as it now is.
        record.post();
        QCOMPARE(record.state(), DatasetState::Browse);
        QCOMPARE(office.row(office.other), afterSave);
        QCOMPARE(office.row(office.clerk), afterSave);
        // The row read after the save is the one a next edit compares with.
        record.edit();
        record.fieldByName(QStringLiteral("name")).setValue(QStringLiteral("丁"));
        record.post();
        QCOMPARE(office.row(office.other).section(u'|', 1, 1), QStringLiteral("丁"));
    }

    void aRowDeletedSinceItWasReadIsNotWritten_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }

    void aRowDeletedSinceItWasReadIsNotWritten()
    {
        QFETCH(bool, onServer);
        if (onServer)
            QITANG_SERVER_OR_SKIP();
        Office office;
        QString error;
        QVERIFY2(office.open(onServer, &error), qPrintable(error));
        Dataset record(office.clerk, QStringLiteral("record"));
        record.setSql(QStringLiteral("select * from baseinfo where flag = 77"));
        record.open();
        record.edit();
        record.fieldByName(QStringLiteral("name")).setValue(QStringLiteral("丙"));
        office.other.execute(QStringLiteral("DELETE FROM baseinfo WHERE id = 100"));
        try {
            // Inside a transaction as a window's save is: the refusal undoes its other writes.
            Transaction writes(office.clerk);
            office.clerk.execute(QStringLiteral("INSERT INTO log (code, gn) VALUES ('x', 'y')"));
            record.post();
            writes.commit();
            QFAIL("the save of a deleted row went through");
        } catch (const DatabaseError& refusal) {
            QCOMPARE(refusal.message(), QStringLiteral("该记录已被其他操作员删除，不能保存。"));
        }
        QCOMPARE(record.state(), DatasetState::Edit);
        QCOMPARE(office.row(office.other), QStringLiteral("<gone>"));
        StatementRows logged(office.other, QStringLiteral("SELECT count(*) FROM log"));
        QVERIFY(logged.next());
        QCOMPARE(logged.integer(0), 0);
    }

    void anotherClerksWriteShowsWithinASecond()
    {
        QITANG_SERVER_OR_SKIP();
        Office office;
        QString error;
        QVERIFY2(office.open(true, &error), qPrintable(error));
        Dataset list(office.clerk, QStringLiteral("list"));
        list.setSql(QStringLiteral("select id, name from baseinfo where flag = 77 order by id"));
        list.open();
        list.setShown(true);
        OtherWritesWatch watch(office.clerk);
        watch.start(100);

        // A row added before the current one: the list shows it, the current record stays.
        office.other.execute(QStringLiteral("INSERT INTO baseinfo (id, flag, name) VALUES (0, 77, '乙')"));
        QTRY_COMPARE_WITH_TIMEOUT(list.recordCount(), 2, 1000);
        QCOMPARE(list.recNo(), 1);
        QCOMPARE(list.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("甲"));

        // While a record is typed the rows stay; once it is saved they are read again.
        list.edit();
        list.fieldByName(QStringLiteral("name")).setValue(QStringLiteral("丙"));
        office.other.execute(QStringLiteral("INSERT INTO baseinfo (id, flag, name) VALUES (2, 77, '丁')"));
        QTest::qWait(500);
        QCOMPARE(list.recordCount(), 2);
        QCOMPARE(list.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("丙"));
        list.post();
        QTRY_COMPARE_WITH_TIMEOUT(list.recordCount(), 3, 1000);
        QCOMPARE(list.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("丙"));
        QCOMPARE(office.row(office.other).section(u'|', 1, 1), QStringLiteral("丙"));

        // A list nobody shows is left alone.
        Dataset hidden(office.clerk, QStringLiteral("hidden"));
        hidden.setSql(list.sql());
        hidden.open();
        office.other.execute(QStringLiteral("DELETE FROM baseinfo WHERE id = 0"));
        QTRY_COMPARE_WITH_TIMEOUT(list.recordCount(), 2, 1000);
        QCOMPARE(hidden.recordCount(), 3);
    }
};

QTEST_GUILESS_MAIN(ConcurrentWritesTest)
#include "tst_concurrentwrites.moc"
