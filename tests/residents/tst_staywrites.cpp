// The register's save and the check-out's confirm (StayWrites) under two clerks on one server:
// a stay is checked out once however many clerks confirm it, and an edit saved after another
// clerk checked the resident out leaves the bed as the check-out left it.

#include "common/ServerClerks.h"
#include "data/dataset/Dataset.h"
#include "stays/StayWrites.h"

#include <QtTest>
#include <thread>

class StayWritesTest : public QObject {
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
        m_first->run(
            QStringLiteral("INSERT INTO baseinfo (id, flag, code, name, expand10) VALUES (2, 4, 'A101', '', 1)"));
        m_first->run(QStringLiteral(
            "INSERT INTO client_into (id, istrue, fwcode, xm, lxdh) VALUES (5, 1, 'A101', '张三', '13800000000')"));
    }

    void cleanup()
    {
        m_first.reset();
        m_second.reset();
        m_database.reset();
    }

    // Both clerks press 确认退房 for 张三 at the same moment: one check-out is recorded, the
    // other is told the stay has ended.
    void aStayIsCheckedOutOnceByTwoClerksAtOnce()
    {
        bool recorded[2] = {false, false};
        QString failures[2];
        const auto confirm = [this, &recorded, &failures](int clerk) {
            Connection& connection = clerk == 0 ? *m_first : *m_second;
            Dataset row(connection, QStringLiteral("checkOuts"));
            row.setSql(QStringLiteral("select * from tf1 where 1=0"));
            failures[clerk] = failureMessageOf([&] {
                row.open();
                row.insert();
                row.fieldByName(QStringLiteral("xm")).setAsString(QStringLiteral("张三"));
                row.fieldByName(QStringLiteral("fwcode")).setAsString(QStringLiteral("A101"));
                row.fieldByName(QStringLiteral("tfrq")).setAsDateTime(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
                recorded[clerk] = StayWrites::recordCheckOut(connection, row, 5, QStringLiteral(" A101 "));
            });
        };
        std::thread other(confirm, 1);
        confirm(0);
        other.join();
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        QCOMPARE(int(recorded[0]) + int(recorded[1]), 1);
        QCOMPARE(m_database->run(QStringLiteral("SELECT jsdh FROM tf1")).rows,
                 (QList<QStringList>{{QStringLiteral("20261214-001")}}));
        QCOMPARE(m_database
                     ->run(QStringLiteral("SELECT (SELECT istrue FROM client_into WHERE id = 5), expand10 FROM baseinfo"
                                          " WHERE code = 'A101'"))
                     .rows,
                 (QList<QStringList>{{QStringLiteral("0"), QStringLiteral("0")}}));
    }

    // The first clerk edits 张三's phone in the register while the second checks him out, the
    // last on the bed: the edit is kept or refused, but the bed is not marked occupied again.
    void anEditSavedAfterTheCheckOutLeavesTheBedFree()
    {
        Dataset residents(*m_first, QStringLiteral("residents"));
        residents.setSql(QStringLiteral("select * from client_into where istrue=true"));
        residents.open();
        residents.edit();
        residents.fieldByName(QStringLiteral("lxdh")).setAsString(QStringLiteral("13900000000"));

        Dataset row(*m_second, QStringLiteral("checkOuts"));
        row.setSql(QStringLiteral("select * from tf1 where 1=0"));
        row.open();
        row.insert();
        row.fieldByName(QStringLiteral("xm")).setAsString(QStringLiteral("张三"));
        row.fieldByName(QStringLiteral("tfrq")).setAsDateTime(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        QVERIFY(StayWrites::recordCheckOut(*m_second, row, 5, QStringLiteral("A101")));

        failureMessageOf([&] { StayWrites::saveResident(*m_first, residents); });
        QCOMPARE(m_database
                     ->run(QStringLiteral("SELECT (SELECT istrue FROM client_into WHERE id = 5), expand10 FROM baseinfo"
                                          " WHERE code = 'A101'"))
                     .rows,
                 (QList<QStringList>{{QStringLiteral("0"), QStringLiteral("0")}}));
    }

private:
    std::unique_ptr<ServerDatabase> m_database;
    std::unique_ptr<Connection> m_first;
    std::unique_ptr<Connection> m_second;
};

QTEST_GUILESS_MAIN(StayWritesTest)
#include "tst_staywrites.moc"
