#include "bench_maintenance.h"

#include "BenchReport.h"
#include "data/DataModule.h"
#include "data/connection/Connection.h"
#include "maintenance/BackupWork.h"
#include "support/LongWork.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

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

// What the figures are measured against: cp's work, reading and writing in large blocks,
// without a sync.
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

// Every timed run starts with nothing left to write from the one before.
double elapsedMs(const std::function<void()>& work)
{
    ::sync();
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Milliseconds of one pragma over a database file, on a connection of its own.
double pragmaMs(const QString& file, const char* pragma)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    execOrDie(db, "PRAGMA mmap_size=1073741824");
    const double ms = elapsedMs([&] { execOrDie(db, pragma); });
    sqlite3_close(db);
    return ms;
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

    // The runs take turns, so that the disk's and the page cache's moods hit every figure alike;
    // each backup starts with changes still in the write-ahead log, as after a day's work, so
    // its checkpoint is part of the figure.
    constexpr int kRounds = 7;
    QList<double> copyMs, syncedCopyMs, backupMs, restoreMs, quickMs, integrityMs;
    qint64 longestGap = 0;
    qint64 longestRestoreGap = 0;
    bool backedUp = true;
    bool restored = true;
    bool copiedFile = true;
    const QString backup = folder + "backup.jbk";
    for (int round = 0; round < kRounds; ++round) {
        connection.execute(QStringLiteral("UPDATE baseinfo SET name = '改过%1' WHERE id < 2000").arg(round));
        copyMs << elapsedMs([&] { plainCopy(database, folder + "plain.copy"); });
        syncedCopyMs << elapsedMs([&] {
            plainCopy(database, folder + "plain.copy");
            QFile synced(folder + "plain.copy");
            synced.open(QIODevice::ReadWrite);
            ::fsync(synced.handle());
        });
        QFile::remove(backup);
        backupMs << elapsedMs([&] {
            BackupWork worker(connection, backup, BackupWork::BackupMode, 1);
            QElapsedTimer gap;
            gap.start();
            WorkControl control([&](int) { longestGap = qMax(longestGap, gap.restart()); });
            backedUp = worker.run(control) && backedUp;
            longestGap = qMax(longestGap, gap.elapsed());
            copiedFile = worker.copiedFile() && copiedFile;
        });
        QString safetyCopy;
        restoreMs << elapsedMs([&] {
            BackupWork worker(connection, backup, BackupWork::RestoreMode, 0);
            QElapsedTimer gap;
            gap.start();
            WorkControl control([&](int) { longestRestoreGap = qMax(longestRestoreGap, gap.restart()); });
            restored = worker.run(control) && restored;
            longestRestoreGap = qMax(longestRestoreGap, gap.elapsed());
            connection.disconnect();
            restored = worker.install() && restored;
            safetyCopy = worker.safetyCopy();
        });
        QFile::remove(safetyCopy);
        // The program ends after a restore; the next start's connection is no part of it.
        connection.connect();
        quickMs << pragmaMs(backup, "PRAGMA quick_check");
        if (round < 3)
            integrityMs << pragmaMs(backup, "PRAGMA integrity_check");
    }
    connection.disconnect();
    const double copy = median(copyMs);
    printFigure(QStringLiteral("backup of a %1 MB database vs plain file copy (%2 ms; medians of %3 interleaved runs)")
                    .arg(megabytes, 0, 'f', 0)
                    .arg(copy, 0, 'f', 0)
                    .arg(kRounds),
                median(backupMs) / copy, "x", "<= 1.5x", backedUp && copiedFile && median(backupMs) <= 1.5 * copy);
    printFigure("longest time between two progress reports of the backup", double(longestGap), "ms", "<= 100 ms",
                longestGap <= 100);
    printFigure("restore of that backup vs plain file copy", median(restoreMs) / copy, "x", "<= 2x",
                restored && median(restoreMs) <= 2 * copy);
    printFigure("longest time between two progress reports of the restore", double(longestRestoreGap), "ms",
                "<= 100 ms", longestRestoreGap <= 100);
    // What the figures are made of. The plain copy does not sync; a backup and a restore must,
    // before the file takes its name. Both check the database alongside the copy, with
    // quick_check (integrity_check shown for comparison); the backup also checkpoints.
    std::printf("  a backup is a byte copy of the file like the plain copy (no archive is written), but synced before "
                "its rename, as a restore is; the plain copy synced: %.0f ms; backup %.0f ms; restore %.0f ms (with "
                "the safety copy and rename); quick_check of the file %.0f ms (mapped); integrity_check %.0f ms\n",
                median(syncedCopyMs), median(backupMs), median(restoreMs), median(quickMs), median(integrityMs));
    std::fflush(stdout);

    // The login: one operator with a hashed password among the rows.
    const QString loginFolder = folder + "login/";
    QDir().mkpath(loginFolder);
    createDatabaseFile(loginFolder + "ss.mdb");
    DataModule dm(loginFolder, loginFolder);
    dm.connectDatabase(QString());
    dm.changeOperatorPassword("system", "Mima-2026", "");
    QString date;
    QString name;
    int id = 0;
    const double loginMs = bestOfMs(3, [&] { dm.findOperator("system", "mima-2026", date, name, id); });
    printFigure("login check against a hashed password", loginMs, "ms", "< 300 ms", !date.isEmpty() && loginMs < 300);
}
