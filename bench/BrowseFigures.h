#pragma once

// The browse windows' fixture and measurements, which the file's and the server's groups share.

#include <QString>
#include <functional>
#include <utility>

class Connection;
struct sqlite3;

constexpr int kBrowseRows = 1000000;

// A folder whose ss.mdb holds kBrowseRows check-outs and as many check-ins (see the .cpp).
QString makeBrowseDatabase();

// The check-out browse's month query (March 2024) and the check-in browse's date range (1 to
// 15 March 2024) as the windows write them.
QString checkOutMonthStatement();
QString checkInRangeStatement();

// A plain statement run to the end, every value of every row read as the program would hold it.
qint64 plainFileRead(sqlite3* db, const QString& sql, int* rows);

// Medians of two pieces of work timed in turns, so that both meet the same load of the machine.
std::pair<double, double> interleavedMedians(int runs, const std::function<void()>& first,
                                             const std::function<void()>& second);

// The browse statement opened as the window opens it and every value read, against a plain
// query returning the same rows (`plain` runs it, reads every value and sets the row count);
// prints the ratio of the medians against the target 3; false when it misses it.
bool compareBrowse(Connection& connection, const QString& name, const QString& jet,
                   const std::function<qint64(int* rows)>& plain);
