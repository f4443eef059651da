// Killing the program in the middle of its writes: a writer process (crashsafety_writer) creates
// batches of beds, one transaction each, and is killed with SIGKILL at random points again and
// again. Afterwards the file must be sound, every batch the writer saw committed must be there
// whole, no batch may be there in part, and no identifier may have been handed out twice.

#include "common/TestFolder.h"
#include "data/DataModule.h"
#include "support/SharedValues.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <sqlite3.h>

namespace {

constexpr int kBedsPerBatch = 8; // as the writer creates them

// The batch a bed code "r<run>b<batch>n<i>" belongs to: "r<run>b<batch>".
QString batchOf(const QString& code)
{
    return code.left(code.lastIndexOf(u'n'));
}

} // namespace

class CrashSafetyTest : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLeavesWholeBatches();
};

void CrashSafetyTest::killedWriterLeavesWholeBatches()
{
    TestFolder folder;
    const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/crashsafety_writer");
    QVERIFY2(QFile::exists(writer), qPrintable(writer));

    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("random kill points from seed %u", seed);
    QRandomGenerator random(seed);

    const int kills = 20;
    QSet<QString> reported;
    for (int run = 0; run < kills; ++run) {
        QProcess child;
        child.start(writer, {folder.path(), QString::number(run)});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        // The first commit shows the writer is in its loop; the kill falls somewhere after it,
        // inside a transaction, a commit's sync or between batches.
        QVERIFY2(child.waitForReadyRead(20000), qPrintable(child.readAllStandardError()));
        QThread::usleep(random.bounded(500, 100000));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // Only whole lines count: a line cut by the kill was not reported.
        const QByteArray out = child.readAllStandardOutput();
        const QList<QByteArray> lines = out.left(out.lastIndexOf('\n') + 1).split('\n');
        int runReported = 0;
        for (const QByteArray& line : lines) {
            if (line.isEmpty())
                continue;
            QVERIFY2(line.startsWith("committed "), line.constData());
            reported.insert(QString::fromLatin1(line.mid(10)));
            ++runReported;
        }
        QVERIFY(runReported > 0);
    }

    // The file is sound.
    resetSharedValues();
    DataModule dm(folder.path(), folder.path());
    QVERIFY(dm.connectDatabase(QString()));
    QStringList integrity;
    {
        sqlite3_stmt* statement = nullptr;
        QCOMPARE(sqlite3_prepare_v2(dm.connection.handle(), "PRAGMA integrity_check", -1, &statement, nullptr),
                 SQLITE_OK);
        while (sqlite3_step(statement) == SQLITE_ROW)
            integrity << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    QCOMPARE(integrity, QStringList{QStringLiteral("ok")});

    // Every batch in the file is whole, with its own charges; every reported batch is there.
    QHash<QString, int> bedsOfBatch;
    QSet<int> ids;
    for (const QString& row : folder.rows(QStringLiteral("select id, code, expand30 from baseinfo where flag=4"))) {
        const QStringList columns = row.split(u'|');
        QCOMPARE(columns.size(), 3);
        QVERIFY2(!ids.contains(columns[0].toInt()), qPrintable(QStringLiteral("identifier repeated: ") + row));
        ids.insert(columns[0].toInt());
        QCOMPARE(columns[2], batchOf(columns[1]));
        ++bedsOfBatch[batchOf(columns[1])];
    }
    for (auto it = bedsOfBatch.cbegin(); it != bedsOfBatch.cend(); ++it)
        QVERIFY2(it.value() == kBedsPerBatch,
                 qPrintable(QStringLiteral("batch %1 has %2 beds").arg(it.key()).arg(it.value())));
    for (const QString& batch : reported)
        QVERIFY2(bedsOfBatch.contains(batch), qPrintable(QStringLiteral("reported batch lost: ") + batch));
    qInfo("%d kills; %lld batches reported committed, %lld whole batches in the file", kills,
          static_cast<long long>(reported.size()), static_cast<long long>(bedsOfBatch.size()));

    // The identifier series: no number handed out twice, and the next one is above every bed.
    const QStringList handedOut = folder.rows(QStringLiteral("select id from maxvalue where tablename='baseinfo'"));
    QCOMPARE(QSet<QString>(handedOut.cbegin(), handedOut.cend()).size(), handedOut.size());
    const int next = dm.allocateId(QStringLiteral("baseinfo"));
    QVERIFY2(next > *std::max_element(ids.cbegin(), ids.cend()), qPrintable(QString::number(next)));
}

QTEST_GUILESS_MAIN(CrashSafetyTest)
#include "tst_crashsafety.moc"
