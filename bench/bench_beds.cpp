/*
 * Times createBeds writing 10000 beds into a new database file against plain sqlite3 inserting the
 * same rows with one prepared statement in one transaction. Each side takes the best of kRuns
 * runs, and each run starts on its own fresh file. runBedsBench prints two figures: the routine's
 * time against 1000 ms, which also requires all 10000 beds to be created, and its ratio to the
 * plain insert against 5.
 */
#include "bench_beds.h"

#include "BenchReport.h"
#include "data/connection/Connection.h"
#include "premises/BatchBeds.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace {

constexpr int kBeds = 10000;
constexpr int kRuns = 3;

QStringList bedNumbers()
{
    QStringList numbers;
    numbers.reserve(kBeds);
    // Codes are zero-padded to five digits, so i = 42 gives B00042 and i = 10000 gives B10000.
    for (int i = 1; i <= kBeds; ++i)
        numbers << QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0'));
    return numbers;
}

// A new database file for one run, with the schema and the first identifier handed out.
QString freshDatabase(const QString& name)
{
    const QString path = benchFolder() + name + QStringLiteral(".mdb");
    // Removes the previous run's file, so each run starts from the schema alone.
    QFile::remove(path);
    createDatabaseFile(path);
    return path;
}

double batchRoutineMs(const QStringList& numbers, const BedCharges& charges, int* created)
{
    // Starts at 1e300 so that the first run always sets the best.
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        // Each run gets a new file and a new connection, so no run inserts on top of an earlier
        // run's beds.
        Connection connection;
        connection.setConnectionString(QStringLiteral("Data Source=") + freshDatabase(QStringLiteral("batch")));
        connection.connect();
        QElapsedTimer timer;
        // Only createBeds is timed; connecting is left out.
        timer.start();
        const BatchOutcome outcome = createBeds(connection, numbers, charges);
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        *created = int(outcome.created.size());
    }
    return best;
}

// The same bed rows written with one prepared statement in one transaction, nothing else.
double plainInsertMs(const QStringList& numbers, const BedCharges& charges)
{
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        const QString path = freshDatabase(QStringLiteral("plain"));
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        registerRecordFunctions(db, true); // recorded, as the batch's rows are
        QElapsedTimer timer;
        timer.start();
        // The timer starts before BEGIN, so opening and committing the transaction are timed, as
        // the routine's own transaction is.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO baseinfo(id, code, expand12, expand13, field1, field2, field3, field4,"
                           " expand30, flag) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 4)",
                           -1, &insert, nullptr);
        const QByteArray description = charges.description.toUtf8();
        for (int i = 0; i < numbers.size(); ++i) {
            const QByteArray code = numbers[i].toUtf8();
            // Identifiers start at 2: i = 0 gives id 2 and the last bed gets 10001.
            sqlite3_bind_int64(insert, 1, i + 2);
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because code is destroyed at the end
            // of each iteration.
            sqlite3_bind_text(insert, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 3, charges.deposit);
            sqlite3_bind_double(insert, 4, charges.rent);
            // custom[0] to custom[3] go to parameters 5 to 8.
            for (int c = 0; c < 4; ++c)
                sqlite3_bind_double(insert, 5 + c, charges.custom[c]);
            sqlite3_bind_text(insert, 9, description.constData(), int(description.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            // Reset keeps the bindings, and every parameter is bound again on the next row.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        // Closing the file happens after the timing, so it is not counted.
        sqlite3_close(db);
    }
    return best;
}

} // namespace

void runBedsBench()
{
    const QStringList numbers = bedNumbers();
    BedCharges charges;
    charges.deposit = 200;
    charges.rent = 350.5;
    charges.custom[0] = 10;
    charges.description = QStringLiteral("新楼三层");

    int created = 0;
    const double batch = batchRoutineMs(numbers, charges, &created);
    const double plain = plainInsertMs(numbers, charges);
    printFigure(QStringLiteral("10000 beds created by the batch routine (%1 created)").arg(created), batch, "ms",
                "<= 1000", batch <= 1000 && created == kBeds);
    // For example, 600 ms against 200 ms gives 3, which is within 5.
    const double ratio = batch / plain;
    printFigure(QStringLiteral("batch routine vs plain sqlite3 insert of the same bed rows"), ratio, "x",
                QString("<= 5; %1 ms vs %2 ms").arg(batch, 0, 'f', 1).arg(plain, 0, 'f', 1), ratio <= 5);
}
