#include "bench_maintenance.h"

#include "BenchReport.h"
#include "data/Connection.h"
#include "data/DataModule.h"
#include "maintenance/WaitPas.h"
#include "support/LongWork.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

constexpr int kRows = 200000; // about 1 KB each: a 200 MB database

QString makeDatabase(const QString& folder)
{
    sqlite3* db = newBenchDatabase(folder);
    insertNumbered(db,
                   "INSERT INTO baseinfo(id, flag, code, name, expand12, expand30) VALUES (?1 + 100, 4, 'A' || ?1,"
                   " '铺位' || ?1, 350.5, printf('%0950d', ?1))",
                   kRows);
    execOrDie(db, "COMMIT");
    sqlite3_close(db);
    return folder + "ss.mdb";
}

// What cp does: read and write in large blocks, no sync.
void plainCopy(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile in(from);
    QFile out(to);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 read = 0;
    while ((read = in.read(buffer.data(), buffer.size())) > 0)
        out.write(buffer.constData(), read);
}

} // namespace

void runMaintenanceBench()
{
    const QString folder = benchFolder() + "maintenance/";
    const QString database = makeDatabase(folder);
    const double megabytes = QFileInfo(database).size() / 1048576.0;
    Connection connection;
    connection.setConnectionString("Data Source=" + database);
    connection.connect();
    // A change still in the write-ahead log, as after a day's work.
    connection.execute("UPDATE baseinfo SET name = '改过' WHERE id < 2000");

    const double copyMs = bestOfMs(3, [&] { plainCopy(database, folder + "plain.copy"); });

    qint64 longestGap = 0;
    bool backedUp = true;
    const double backupMs = bestOfMs(3, [&] {
        QFile::remove(folder + "backup.jbk");
        WaitPas worker(connection, folder + "backup.jbk", WaitPas::BackupMode, 1);
        QElapsedTimer gap;
        gap.start();
        WorkControl control([&](int) { longestGap = qMax(longestGap, gap.restart()); });
        backedUp = worker.Execute(control) && backedUp;
        longestGap = qMax(longestGap, gap.elapsed());
    });
    printFigure(QStringLiteral("backup of a %1 MB database vs plain file copy (%2 ms)")
                    .arg(megabytes, 0, 'f', 0)
                    .arg(copyMs, 0, 'f', 0),
                backupMs / copyMs, "x", "<= 1.5x", backedUp && backupMs <= 1.5 * copyMs);
    printFigure("longest time between two progress reports of the backup", double(longestGap), "ms", "<= 100 ms",
                longestGap <= 100);

    bool restored = true;
    const double restoreMs = bestOfMs(3, [&] {
        WaitPas worker(connection, folder + "backup.jbk", WaitPas::RestoreMode, 0);
        WorkControl control([](int) {});
        restored = worker.Execute(control) && restored;
        connection.disconnect();
        restored = worker.Install() && restored;
        QFile::remove(worker.safetyCopy());
        connection.connect();
    });
    printFigure("restore of that backup vs plain file copy", restoreMs / copyMs, "x", "<= 2x",
                restored && restoreMs <= 2 * copyMs);
    connection.disconnect();

    // The login: one operator with a hashed password among the rows.
    const QString loginFolder = folder + "login/";
    QDir().mkpath(loginFolder);
    createDatabaseFile(loginFolder + "ss.mdb");
    TDM dm(loginFolder, loginFolder);
    dm.ConnectDatabase(QString());
    dm.ChangeOperatorPassword("system", "Mima-2026", "");
    QString date;
    QString name;
    int id = 0;
    const double loginMs = bestOfMs(3, [&] { dm.FindOperator("system", "mima-2026", date, name, id); });
    printFigure("login check against a hashed password", loginMs, "ms", "< 300 ms", !date.isEmpty() && loginMs < 300);
}
