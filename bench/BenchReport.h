#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

// One line per figure: "<name>: <value> <unit> (target <target>) ok" or "... MISS".
void printFigure(const QString& name, double value, const QString& unit, const QString& target, bool ok);

// Milliseconds of the fastest of `runs` runs of the work.
double bestOfMs(int runs, const std::function<void()>& work);

// Two kinds of work taken in turns, one of each a round, so that both meet the same state of
// the disk, whose sync time drifts within a run: the median milliseconds of each, and the median
// of the rounds' ratios (work over baseline). Each function does one turn and returns the
// milliseconds it timed (set-up it leaves out of its timer does not count).
struct TurnMedians {
    double work = 0;
    double baseline = 0;
    double ratio = 0;
};
TurnMedians medianInTurns(int rounds, const std::function<double()>& work, const std::function<double()>& baseline);
// Milliseconds the work takes once.
double timedMs(const std::function<void()>& work);
// The middle value (the upper one of an even count); 0 for none.
double medianOf(std::vector<double> values);

// Resident memory of this process in megabytes.
double residentMegabytes();

// A folder for the benchmark's databases, removed at exit.
QString benchFolder();

struct sqlite3;
// Runs a set-up statement; a failure ends the benchmark with its message.
void execOrDie(sqlite3* db, const char* sql);
// Registers the functions the file's triggers of the record of changes call, so that a plain
// sqlite3 connection can write the recorded tables; `recorded` says whether its writes go into
// the record (a fixture's set-up does not, a baseline of the program's writes does).
void registerRecordFunctions(sqlite3* db, bool recorded);
// A new ss.mdb with the program's schema in the folder (made when missing), open, with a
// transaction begun for the fixture's inserts (not recorded); the caller commits and closes it.
sqlite3* newBenchDatabase(const QString& folder);
// Runs an insert once for each number 1..count, bound as ?1 (set-up of large fixtures).
void insertNumbered(sqlite3* db, const char* sql, int count);

// Counts the pages each commit writes to the write-ahead log, over one or more connections to
// the same file, while checkpointing at 1000 pages as SQLite does by default.
class WalPages {
public:
    explicit WalPages(std::initializer_list<sqlite3*> connections);
    ~WalPages();
    WalPages(const WalPages&) = delete;
    WalPages& operator=(const WalPages&) = delete;

    // Pages of the commits from now on, until the next call.
    std::vector<double> take();

private:
    static int hook(void* self, sqlite3* db, const char* name, int pages);
    std::vector<sqlite3*> m_connections;
    int m_inLog = 0;
    std::vector<double> m_pages;
};

struct sqlite3_stmt;
// A column of the current row as the value a program would hold: what a plain sqlite3 loop
// costs when it hands its rows on.
QVariant plainValue(sqlite3_stmt* stmt, int column);
