// Writes that belong together: kept whole on commit, undone whole on an error or an early
// leave, savepoints inside an open transaction, on either engine. What is in the database is
// read back through a connection of its own.
#include "common/TestEngines.h"
#include "common/TestFolder.h"
#include "data/connection/Connection.h"
#include "data/dataset/Dataset.h"
#include "data/dataset/Transaction.h"
#include "data/engine/DatabaseError.h"

#include <QtTest>

// A new database and a connection to it.
struct OpenFile {
    OpenFile()
    {
        // On a server run the folder's database moves to the server first, so databaseSource names
        // it there when the connection string is built.
        if (TestEngines::onServer())
            folder.moveToServer();
        connection.setConnectionString(QStringLiteral("Data Source=") + folder.databaseSource());
        connection.connect();
    }
    TestFolder folder;
    Connection connection;
};

class TransactionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    // Every test starts from a new database and connection, and cleanup drops them again, so no
    // rows carry over between tests or engine rows.
    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        m_file = std::make_unique<OpenFile>();
    }
    void cleanup() { m_file.reset(); }

    // A check-in posted through a dataset and its bed mark: kept together.
    void commitKeepsEveryWrite()
    {
        {
            // An outermost Transaction is not nested; the dataset's post and the direct execute
            // both go through this connection, so both fall inside the transaction.
            Transaction writes(m_file->connection);
            QVERIFY(!writes.nested());
            Dataset bed(m_file->connection, "bed");
            bed.setSql("select * from baseinfo where flag=4");
            bed.open();
            bed.insert();
            bed.fieldByName("id").setAsInteger(50);
            bed.fieldByName("flag").setAsInteger(4);
            bed.fieldByName("code").setAsString("A1");
            bed.post();
            m_file->connection.execute("UPDATE baseinfo SET expand10 = 1 WHERE id = 50");
            writes.commit();
        }
        // Rows are read through the folder's own connection, so they show only what was committed;
        // expand10 = 1 reads back as True.
        QVERIFY(!m_file->connection.inTransaction());
        QCOMPARE(m_file->folder.rows("select code, expand10 from baseinfo where flag=4"), QStringList{"A1|True"});
    }

    void secondWriteFailsSoNeitherIsKept_data()
    {
        QTest::addColumn<bool>("throws"); // else the scope is left without commit
        QTest::newRow("error") << true;
        QTest::newRow("left without commit") << false;
    }
    // With throws set, the second statement fails on a missing table and the DatabaseError leaves
    // the scope; otherwise the scope ends without commit. In both cases the first insert must be
    // undone.
    void secondWriteFailsSoNeitherIsKept()
    {
        QFETCH(bool, throws);
        try {
            Transaction writes(m_file->connection);
            m_file->connection.execute("INSERT INTO baseinfo(id, flag, code) VALUES (51, 4, 'A2')");
            if (throws)
                m_file->connection.execute("UPDATE nosuchtable SET expand10 = 1");
            else
                m_file->connection.execute("UPDATE baseinfo SET expand10 = 1 WHERE id = 51");
        } catch (const DatabaseError&) {
            QVERIFY(throws);
        }
        QVERIFY(!m_file->connection.inTransaction());
        QCOMPARE(m_file->folder.rows("select code from baseinfo where flag=4"), QStringList());
        // The connection goes on as before.
        m_file->connection.execute("INSERT INTO baseinfo(id, flag, code) VALUES (52, 4, 'A3')");
        QCOMPARE(m_file->folder.rows("select code from baseinfo where flag=4"), QStringList{"A3"});
    }

    void nestedScopes_data()
    {
        QTest::addColumn<bool>("innerCommits");
        QTest::addColumn<bool>("outerCommits");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("both commit") << true << true << QStringList{"outer", "inner"};
        QTest::newRow("inner undone, outer kept") << false << true << QStringList{"outer"};
        QTest::newRow("outer undone takes the inner along") << true << false << QStringList();
    }
    // The inner Transaction opens inside an open outer one and reports nested. Throwing out of it
    // undoes only the inner insert and leaves the outer open. If the outer does not commit, its
    // scope end also undoes an inner insert that was already committed.
    void nestedScopes()
    {
        QFETCH(bool, innerCommits);
        QFETCH(bool, outerCommits);
        QFETCH(QStringList, kept);
        {
            Transaction outer(m_file->connection);
            m_file->connection.execute("INSERT INTO baseinfo(id, flag, code) VALUES (60, 4, 'outer')");
            try {
                Transaction inner(m_file->connection);
                QVERIFY(inner.nested());
                m_file->connection.execute("INSERT INTO baseinfo(id, flag, code) VALUES (61, 4, 'inner')");
                if (!innerCommits)
                    throw DatabaseError("failed");
                inner.commit();
            } catch (const DatabaseError&) {
                QVERIFY(!innerCommits);
            }
            QVERIFY(m_file->connection.inTransaction()); // the outer one is still open
            if (outerCommits)
                outer.commit();
        }
        QVERIFY(!m_file->connection.inTransaction());
        QCOMPARE(m_file->folder.rows("select code from baseinfo where flag=4 order by id"), kept);
    }

    void commitTwiceIsRefused()
    {
        // A commit ends the transaction; a second commit on the same object throws DatabaseError.
        Transaction writes(m_file->connection);
        writes.commit();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, writes.commit());
    }

private:
    std::unique_ptr<OpenFile> m_file;
};

QTEST_GUILESS_MAIN(TransactionTest)
#include "tst_transaction.moc"
