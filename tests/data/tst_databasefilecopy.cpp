// A database moved into a new folder whole: with what its write-ahead log still holds, proved
// before it takes its name, and never over an existing file.

#include "common/TestFolder.h"
#include "data/connection/Connection.h"
#include "data/database/DatabaseFileCopy.h"
#include "data/engine/DatabaseError.h"
#include "data/schema/Schema.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <sqlite3.h>

class DatabaseFileCopyTest : public QObject {
    Q_OBJECT

private slots:
    void copiesTheRowsStillInTheLog()
    {
        TestFolder from;
        // The target folder starts without a database, so any ss.mdb it ends up with was made by
        // the copy.
        TestFolder to(false);
        // The writer stays connected, so its transaction is still in ss.mdb-wal, not in the file.
        Connection writer;
        writer.setConnectionString(QStringLiteral("Data Source=") + from.file(QStringLiteral("ss.mdb")));
        writer.connect();
        writer.execute(QStringLiteral("INSERT INTO baseinfo (id, flag, code) VALUES (77, 4, 'A101-1')"));
        // If the log were already empty, the copied row could have come from the main file and the
        // test would prove nothing about the log.
        QVERIFY(QFileInfo(from.file(QStringLiteral("ss.mdb-wal"))).size() > 0);

        // The result holds one entry per schema table, each with the table's name and its row
        // count in the copy; baseinfo comes first.
        const QList<TableRows> counts =
            copyDatabaseFile(from.file(QStringLiteral("ss.mdb")), to.file(QStringLiteral("ss.mdb")));
        QCOMPARE(to.scalar(QStringLiteral("select code from baseinfo where id=77")).toString(),
                 QStringLiteral("A101-1"));
        QCOMPARE(counts.size(), Schema::tableNames().size());
        QCOMPARE(counts[0].table, QStringLiteral("baseinfo"));
        QCOMPARE(counts[0].rows, 2); // the operator "system" and the bed
        // Only ss.mdb may be left in the target: no -wal or -shm file, and no file under any other
        // name.
        QCOMPARE(QDir(to.path()).entryList(QDir::Files), QStringList{QStringLiteral("ss.mdb")});
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("source"); // empty: a sound database of the program
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<QString>("told");
        QTest::newRow("target exists") << QByteArray() << true << QStringLiteral("已经存在");
        QTest::newRow("text file") << QByteArray("not a database at all, just text\n") << false
                                   << QStringLiteral("无法复制数据库");
        QTest::newRow("another program's database") << QByteArray("other") << false << QStringLiteral("缺少数据表");
    }
    void refusals()
    {
        QFETCH(QByteArray, source);
        QFETCH(bool, targetExists);
        QFETCH(QString, told);
        // An empty source means the folder starts with the program's own database; otherwise it
        // starts empty and its ss.mdb is made below.
        TestFolder from(source.isEmpty());
        // "other" is a real SQLite file holding only a table of its own, so it opens as a database
        // but lacks the program's tables.
        if (source == "other") {
            sqlite3* db = nullptr;
            sqlite3_open(from.file(QStringLiteral("ss.mdb")).toUtf8().constData(), &db);
            sqlite3_exec(db, "CREATE TABLE other (x)", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        } else if (!source.isEmpty())
            from.writeBytes(QStringLiteral("ss.mdb"), source);
        TestFolder to(targetExists);
        // The bytes are taken before the attempt, so the check after it shows that a refused copy
        // leaves the target as it was.
        const QByteArray before = to.readBytes(QStringLiteral("ss.mdb"));
        try {
            copyDatabaseFile(from.file(QStringLiteral("ss.mdb")), to.file(QStringLiteral("ss.mdb")));
            QFAIL("copied");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().contains(told), qPrintable(error.message()));
        }
        QCOMPARE(to.readBytes(QStringLiteral("ss.mdb")), before);
        // A refusal creates nothing: the target holds the one file it had before, or none at all.
        QCOMPARE(QDir(to.path()).entryList(QDir::Files).size(), targetExists ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(DatabaseFileCopyTest)
#include "tst_databasefilecopy.moc"
