/*
 * Helpers the bench groups share: printing a figure line, timing work once, as the best of several
 * runs or in alternating turns with medians, reading resident memory, and setting up SQLite
 * fixtures that end the process on failure. newBenchDatabase makes a fresh file with the program's
 * schema and leaves a transaction open, which insertNumbered and execOrDie fill and the caller
 * commits. WalPages installs a write-ahead-log hook on each given connection to record the pages
 * of every commit, and does the checkpointing itself while it lives.
 */
#include "BenchReport.h"

#include "data/connection/Connection.h"
#include "data/sqlite/RecordingFunctions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <unistd.h>
#include <utility>

void printFigure(const QString& name, double value, const QString& unit, const QString& target, bool ok)
{
    // %.3g keeps three significant digits: 2.71828 prints as 2.72, 12345 as 1.23e+04.
    std::printf("%s: %.3g %s (target %s) %s\n", qPrintable(name), value, qPrintable(unit), qPrintable(target),
                ok ? "ok" : "MISS");
    std::fflush(stdout);
}

double bestOfMs(int runs, const std::function<void()>& work)
{
    // Starting far above any real time lets the first run replace it; with zero runs 1e300 comes
    // back.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

double timedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    // nth_element puts at index size/2 the value a full sort would put there: for {4, 1, 3, 2}
    // that is 3, the upper middle; the vector is a copy, so the caller's order stays.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

TurnMedians medianInTurns(int rounds, const std::function<double()>& work, const std::function<double()>& baseline)
{
    std::vector<double> workMs;
    std::vector<double> baselineMs;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        // Work then baseline within each round, and the ratio taken per round, so a slow moment of
        // the disk weighs on both sides of the same ratio.
        workMs.push_back(work());
        baselineMs.push_back(baseline());
        ratios.push_back(workMs.back() / baselineMs.back());
    }
    // The median of the ratios is its own figure and need not equal the work median over the
    // baseline median.
    return {medianOf(workMs), medianOf(baselineMs), medianOf(ratios)};
}

double residentMegabytes()
{
    // Where /proc/self/statm can't be opened, or has fewer than two fields, the result is 0.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    if (parts.size() < 2)
        return 0;
    // The second field counts resident pages: 25600 pages of 4096 bytes give 100 MB.
    return parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

QString benchFolder()
{
    // Static, so one folder serves the whole run and goes when the QTemporaryDir is destroyed at
    // exit.
    static QTemporaryDir dir;
    return dir.path() + '/';
}

void execOrDie(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "bench setup failed: %s\n", message);
        std::exit(1);
    }
}

void insertNumbered(sqlite3* db, const char* sql, int count)
{
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &insert, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bench setup failed: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    for (int i = 1; i <= count; ++i) {
        // One prepared statement serves every number, reset between steps so it can run again.
        sqlite3_bind_int(insert, 1, i);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

QVariant plainValue(sqlite3_stmt* stmt, int column)
{
    // Blobs fall to the default branch and are read as text.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return static_cast<qlonglong>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: return sqlite3_column_double(stmt, column);
    case SQLITE_NULL: return {};
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
}

void registerRecordFunctions(sqlite3* db, bool recorded)
{
    // Static, so the flag handed to the record functions exists for the rest of the run.
    static const std::atomic<bool> on{true};
    static const std::atomic<bool> off{false};
    if (!registerRecordingFunctions(db, recorded ? &on : &off)) {
        std::fprintf(stderr, "bench setup failed: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

sqlite3* newBenchDatabase(const QString& folder)
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("ss.mdb");
    // A file left from an earlier call is removed, so each fixture starts from the empty schema.
    QFile::remove(path);
    createDatabaseFile(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    registerRecordFunctions(db, false);
    // The open transaction keeps all of the fixture's inserts in one commit.
    execOrDie(db, "BEGIN");
    return db;
}

WalPages::WalPages(std::initializer_list<sqlite3*> connections) : m_connections(connections)
{
    // A hook of our own takes the place of SQLite's automatic checkpointing on that connection.
    for (sqlite3* db : m_connections)
        sqlite3_wal_hook(db, &WalPages::hook, this);
}

WalPages::~WalPages()
{
    for (sqlite3* db : m_connections)
        sqlite3_wal_autocheckpoint(db, 1000); // back to SQLite's own hook
}

std::vector<double> WalPages::take()
{
    return std::exchange(m_pages, {});
}

int WalPages::hook(void* self, sqlite3* db, const char* name, int pages)
{
    auto* counter = static_cast<WalPages*>(self);
    // A log begun again after a checkpoint counts from nothing.
    counter->m_pages.push_back(pages >= counter->m_inLog ? pages - counter->m_inLog : pages);
    counter->m_inLog = pages;
    // At 1000 pages a passive checkpoint copies what it can without waiting on readers, as
    // SQLite's default does.
    if (pages >= 1000)
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}
