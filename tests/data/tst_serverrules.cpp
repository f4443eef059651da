// Rules that are read and then written hold under two clerks on one server: while the first
// clerk's transaction has read the rule and not yet ended, the second clerk's same step waits
// for it (here: gives up after a short lock timeout), and once the first is kept the second
// sees it. Without the waits each case below breaks its rule.

#include "common/ServerClerks.h"
#include "data/DataModule.h"
#include "data/OperatorRoster.h"
#include "data/dataset/Dataset.h"
#include "data/dataset/Transaction.h"
#include "data/postgres/PostgresEngine.h"
#include "importer/ListImport.h"
#include "importer/ListReader.h"
#include "premises/BatchBeds.h"
#include "stays/ResidentStatements.h"
#include "support/LongWork.h"

#include <QtTest>
#include <memory>
#include <thread>

namespace {

const QString kWaitedTooLong = QStringLiteral("等待超时");

} // namespace

class ServerRulesTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QITANG_SERVER_OR_SKIP();
        m_database = std::make_unique<ServerDatabase>();
        QString error;
        QVERIFY2(openWithTables(*m_database, &error), qPrintable(error));
        m_first = clerkConnection(m_database->uri());
        m_second = clerkConnection(m_database->uri());
        // The second clerk does not wait the program's seconds to learn that it waits.
        m_second->execute(QStringLiteral("SET lock_timeout = '300ms'"));
    }

    void cleanup()
    {
        m_first.reset();
        m_second.reset();
        m_database.reset();
    }

    void twoCheckOutsOfADayGetTwoSlipNumbers()
    {
        const QDate day(2026, 12, 14);
        const auto checkOut = [day](Connection& connection) {
            const QString number = ResidentStatements::nextSlipNumber(connection, day);
            connection.run(QStringLiteral("INSERT INTO tf1 (xm, jsdh) VALUES ('某', ?1)"), {number});
            return number;
        };
        Transaction first(*m_first);
        QCOMPARE(checkOut(*m_first), QStringLiteral("20261214-001"));
        QVERIFY(failureMessageOf([&] {
                    Transaction second(*m_second);
                    checkOut(*m_second);
                    second.commit();
                }).contains(kWaitedTooLong));
        first.commit();
        Transaction second(*m_second);
        QCOMPARE(checkOut(*m_second), QStringLiteral("20261214-002"));
        second.commit();
    }

    void twoBatchesNeverMakeABedNumberTwice()
    {
        // The second batch waits (at the program's own lock timeout) while the first is open,
        // then finds the numbers taken.
        m_second->execute(QStringLiteral("SET lock_timeout = '8s'"));
        const QStringList numbers{QStringLiteral("C301-1"), QStringLiteral("C301-2")};
        Transaction first(*m_first);
        QCOMPARE(createBeds(*m_first, numbers, {}).created, numbers);
        BatchOutcome second;
        std::thread otherClerk([&] { second = createBeds(*m_second, numbers, {}); });
        QTest::qWait(500);
        first.commit();
        otherClerk.join();
        QVERIFY(second.created.isEmpty());
        QCOMPARE(second.existing, numbers);
        QCOMPARE(m_database->run(QStringLiteral("SELECT count(*) FROM baseinfo WHERE flag = 4")).rows,
                 (QList<QStringList>{{QStringLiteral("2")}}));
    }

    // A bed of the list deleted by another clerk after the batch counted its identifiers and
    // before it took the codes' lock: the batch counts again, and every bed gets an identifier
    // of its own that no other record holds.
    void aBedGoneMeanwhileLeavesNoBedWithoutItsOwnIdentifier()
    {
        QCOMPARE(createBeds(*m_first, {QStringLiteral("X1")}, {}).created, QStringList{"X1"});
        const auto lastGiven = [this] {
            return m_database->run(QStringLiteral("SELECT max(id) FROM maxvalue WHERE tablename = 'baseinfo'"))
                .rows.value(0)
                .value(0);
        };
        const QString before = lastGiven();
        m_first->execute(QStringLiteral("SET lock_timeout = '8s'"));
        BatchOutcome outcome;
        {
            Transaction holding(*m_second);
            m_second->lockKey(DataModule::codesKey(FlagKind::Bed));
            m_second->firstValue(QStringLiteral("SELECT 1"));
            std::thread batch([&] {
                outcome = createBeds(*m_first, {QStringLiteral("X1"), QStringLiteral("X2")}, {});
            });
            QTRY_VERIFY(lastGiven() != before); // the batch took its identifiers and waits for the lock
            QTest::qWait(200);
            m_second->run(QStringLiteral("DELETE FROM baseinfo WHERE flag = 4 AND code = 'X1'"));
            holding.commit();
            batch.join();
        }
        QCOMPARE(outcome.created, (QStringList{"X1", "X2"}));
        QCOMPARE(
            m_database
                ->run(QStringLiteral("SELECT count(*), count(DISTINCT id), min(id) > 0, max(id) <= (SELECT"
                                     " max(id) FROM maxvalue WHERE tablename = 'baseinfo') FROM baseinfo"))
                .rows,
            (QList<QStringList>{{QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("t"), QStringLiteral("t")}}));
    }

    // A batch asks the server a few times per thousand beds, with no savepoint per bed.
    void aBatchTakesABoundedNumberOfExchanges()
    {
        QStringList numbers;
        for (int i = 1; i <= 1000; ++i)
            numbers << QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0'));
        numbers << QStringLiteral("D0001"); // repeated in the list
        auto& server = dynamic_cast<PostgresEngine&>(m_first->engine());
        QList<QByteArray> sent;
        server.setRoundTripLog(&sent);
        const BatchOutcome outcome = createBeds(*m_first, numbers, {});
        server.setRoundTripLog(nullptr);
        QCOMPARE(outcome.created.size(), 1000);
        QCOMPARE(outcome.repeated, QStringList{"D0001"});
        QVERIFY2(sent.size() <= 30, qPrintable(QString::number(sent.size())));
        QCOMPARE(
            m_database->run(QStringLiteral("SELECT count(*), count(DISTINCT id) FROM baseinfo WHERE flag = 4")).rows,
            (QList<QStringList>{{QStringLiteral("1000"), QStringLiteral("1000")}}));
        QCOMPARE(m_database->run(QStringLiteral("SELECT count(*) FROM maxvalue WHERE tablename = 'baseinfo'")).rows,
                 (QList<QStringList>{{QStringLiteral("1001")}}));
    }

    // The identifiers of a batch are handed out before it writes: another clerk's new record
    // gets its own while the batch is still open, instead of waiting for the batch to end.
    void anotherClerkGetsIdentifiersWhileABatchWrites()
    {
        QStringList numbers;
        for (int i = 1; i <= 450; ++i)
            numbers << QStringLiteral("E%1").arg(i);
        std::optional<DatabaseError> refused;
        qint64 othersId = 0;
        WorkControl control([&](int) {
            if (othersId == 0 && !refused)
                refused =
                    failureOf([&] { othersId = DataModule::allocateIds(*m_second, QStringLiteral("baseinfo"), 1); });
        });
        const BatchOutcome outcome = createBeds(*m_first, numbers, {}, &control);
        QVERIFY2(!refused, qPrintable(refused ? refused->message() : QString()));
        QCOMPARE(outcome.created.size(), 450);
        // The first operator has the identifier 1; the other clerk's follows the batch's.
        QCOMPARE(othersId, 452);
        QCOMPARE(m_database->run(QStringLiteral("SELECT min(id), max(id) FROM baseinfo WHERE flag = 4")).rows,
                 (QList<QStringList>{{QStringLiteral("2"), QStringLiteral("451")}}));
    }

    // A list of a thousand beds is written in a few statements, and another clerk's
    // new record gets its identifier while the list is written.
    void aListIsWrittenInFewExchangesBesideOtherClerks()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("beds.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray text = QStringLiteral("铺位编号,押金\n").toUtf8();
        for (int i = 1; i <= 1000; ++i)
            text += QStringLiteral("L%1,100\n").arg(i).toUtf8();
        file.write(text);
        file.close();
        const std::unique_ptr<ListReader> list = ListImport::openList(path);
        auto& server = dynamic_cast<PostgresEngine&>(m_first->engine());
        QList<QByteArray> sent;
        server.setRoundTripLog(&sent);
        qint64 othersId = 0;
        std::optional<DatabaseError> refused;
        const ListImport::Outcome outcome = ListImport::intoDatabase(
            *m_first, *list, {.chargeCaptions = {"1", "2", "3", "4"}, .listFile = {}}, [&](double done) {
                if (done > 0.5 && othersId == 0 && !refused)
                    refused = failureOf(
                        [&] { othersId = DataModule::allocateIds(*m_second, QStringLiteral("baseinfo"), 1); });
            });
        server.setRoundTripLog(nullptr);
        QVERIFY(outcome.written);
        QVERIFY2(!refused, qPrintable(refused ? refused->message() : QString()));
        QVERIFY2(sent.size() <= 30, qPrintable(QString::number(sent.size())));
        QCOMPARE(othersId, 1002);
        QCOMPARE(
            m_database->run(QStringLiteral("SELECT count(*), count(DISTINCT id), max(id) FROM baseinfo WHERE flag = 4"))
                .rows,
            (QList<QStringList>{{QStringLiteral("1000"), QStringLiteral("1000"), QStringLiteral("1001")}}));
    }

    // A bed number of the list that another clerk adds after the list was checked: the list
    // writes nothing and says which number, instead of making the bed twice.
    void aListWhoseBedAnotherClerkAddedMeanwhileWritesNothing()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("beds.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("铺位编号,押金\nM1,100\nM2,100\n").toUtf8());
        file.close();
        const std::unique_ptr<ListReader> list = ListImport::openList(path);
        bool added = false;
        const QString message = failureMessageOf([&] {
            ListImport::intoDatabase(*m_first, *list, {.chargeCaptions = {"1", "2", "3", "4"}, .listFile = {}},
                                     [&](double done) {
                                         if (done >= 0.5 && !added) {
                                             added = true;
                                             createBeds(*m_second, {QStringLiteral("m2")}, {});
                                         }
                                     });
        });
        QVERIFY2(message.contains(QStringLiteral("铺位编号“M2”刚由其他操作员增加")), qPrintable(message));
        QCOMPARE(m_database->run(QStringLiteral("SELECT string_agg(code, ',') FROM baseinfo WHERE flag = 4")).rows,
                 (QList<QStringList>{{QStringLiteral("m2")}}));
    }

    void twoAdministratorsNeverDemoteEachOther()
    {
        OperatorRoster firstRoster(*m_first);
        QCOMPARE(firstRoster.add(QStringLiteral("wang"), QStringLiteral("王"), QStringLiteral("Abc1"), true),
                 QString());
        const QList<OperatorEntry> both = firstRoster.operators();
        QCOMPARE(both.size(), 2);
        // Each demotes the other at the same moment.
        Transaction first(*m_first);
        QCOMPARE(firstRoster.setAdministrator(both[1].rowid, false), QString());
        OperatorRoster secondRoster(*m_second);
        QVERIFY(
            failureMessageOf([&] { secondRoster.setAdministrator(both[0].rowid, false); }).contains(kWaitedTooLong));
        first.commit();
        QVERIFY(
            secondRoster.setAdministrator(both[0].rowid, false).startsWith(QStringLiteral("不能取消最后一个管理员")));
        const ServerDatabase::Rows administrators =
            m_database->run(QStringLiteral("SELECT count(*) FROM baseinfo WHERE flag = 9 AND expand2 = '管理员'"));
        QCOMPARE(administrators.rows, (QList<QStringList>{{QStringLiteral("1")}}));
    }

    // A check-out that found nobody else on the bed, and a check-in on that bed before the
    // check-out is kept: the mark ends as "someone lives here" says.
    void theOccupiedMarkFollowsACheckInDuringACheckOut()
    {
        m_first->run(
            QStringLiteral("INSERT INTO baseinfo (id, flag, code, name, expand10) VALUES (2, 4, 'A101', '', 1)"));
        m_first->run(QStringLiteral("INSERT INTO client_into (id, istrue, fwcode, xm) VALUES (5, 1, 'A101', '张三')"));
        const auto checkIn = [](Connection& connection, int id) {
            Transaction writes(connection);
            ResidentStatements::lockBed(connection, QStringLiteral("A101"));
            ResidentStatements::setBedMark(connection, QStringLiteral("A101"), true);
            connection.run(
                QStringLiteral("INSERT INTO client_into (id, istrue, fwcode, xm) VALUES (?1, 1, 'A101', '李四')"),
                {id});
            writes.commit();
        };
        Transaction checkOut(*m_first);
        ResidentStatements::lockBed(*m_first, QStringLiteral("A101"));
        QVERIFY(ResidentStatements::endStay(*m_first, 5));
        QVERIFY(!ResidentStatements::bedHeldByOther(*m_first, QStringLiteral("A101"), 5));
        QVERIFY(failureMessageOf([&] { checkIn(*m_second, 6); }).contains(kWaitedTooLong));
        ResidentStatements::setBedMark(*m_first, QStringLiteral("A101"), false);
        checkOut.commit();
        checkIn(*m_second, 7);
        const ServerDatabase::Rows state = m_database->run(QStringLiteral(
            "SELECT expand10, (SELECT count(*) FROM client_into WHERE fwcode = 'A101' AND istrue <> 0) FROM baseinfo "
            "WHERE code = 'A101'"));
        QCOMPARE(state.rows, (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("1")}}));
    }

    // A deletion of a row another clerk changed (a check-out ends a stay) since it was read is
    // refused as a save over it is; a row deleted meanwhile simply leaves the list.
    void aDeletionOfARowChangedMeanwhileIsRefused()
    {
        m_first->run(QStringLiteral("INSERT INTO client_into (id, istrue, fwcode, xm) VALUES (5, 1, 'A101', '张三')"));
        m_first->run(QStringLiteral("INSERT INTO client_into (id, istrue, fwcode, xm) VALUES (6, 1, 'A102', '李四')"));
        Dataset list(*m_first, QStringLiteral("residents"));
        list.setSql(QStringLiteral("select * from client_into"));
        list.open();
        QCOMPARE(list.recordCount(), 2);
        QCOMPARE(list.fieldByName(QStringLiteral("xm")).asString(), QStringLiteral("张三")); // as the clerk sees it
        m_second->run(QStringLiteral("UPDATE client_into SET istrue = 0 WHERE id = 5"));
        const QString refused = failureMessageOf([&] { list.deleteRecord(); });
        QVERIFY2(refused.contains(QStringLiteral("其他操作员")), qPrintable(refused));
        QCOMPARE(list.recordCount(), 2);
        QCOMPARE(list.fieldByName(QStringLiteral("istrue")).asInteger(), 0); // shown as it now is
        // Looked at again, it goes.
        list.deleteRecord();
        // Deleted by the other meanwhile: it leaves the list without a word.
        m_second->run(QStringLiteral("DELETE FROM client_into WHERE id = 6"));
        QCOMPARE(list.recordCount(), 1);
        list.deleteRecord();
        QCOMPARE(list.recordCount(), 0);
        QCOMPARE(m_database->run(QStringLiteral("SELECT count(*) FROM client_into")).rows,
                 (QList<QStringList>{{QStringLiteral("0")}}));
    }

private:
    std::unique_ptr<ServerDatabase> m_database;
    std::unique_ptr<Connection> m_first;
    std::unique_ptr<Connection> m_second;
};

QTEST_GUILESS_MAIN(ServerRulesTest)
#include "tst_serverrules.moc"
