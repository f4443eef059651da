// Whether a file is a sound database of this program, and the SQLite helpers the backup and restore share.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <thread>

struct sqlite3;

namespace DatabaseFileCheck {

// A connection of its own, closed when it goes.
struct Db {
    sqlite3* handle = nullptr;
    ~Db();
};

// The first column of every row of a statement; false when it fails.
bool column(sqlite3* db, const char* sql, QStringList& values, int& rc);

// Why the first bytes of a file show it is not a database of this program; empty when they
// may be one.
QString headerProblem(const QByteArray& head);

// `Mapped` reads through a mapping of the file (no copy of every page into SQLite's cache), for
// files on the database's own disk only: a read error in a mapping (a removed stick, a lost
// share) ends the process instead of failing the check.
enum class Reading { Mapped, Plain };

// The check of an open database on a thread of its own, so that it runs while the file is
// copied. The connection is the check's until finish() or the destructor.
class CheckAlongside {
public:
    CheckAlongside(sqlite3* db, qint64 fileSize, Reading reading);
    ~CheckAlongside();
    CheckAlongside(const CheckAlongside&) = delete;
    CheckAlongside& operator=(const CheckAlongside&) = delete;

    int percent() const { return m_done.load() ? 100 : m_percent.load(); }
    // Waits for the check, calling `waiting` every 20 ms meanwhile; its verdict.
    QString finish(const std::function<void()>& waiting);

private:
    sqlite3* m_db;
    QString m_problem;
    std::atomic<int> m_percent{0};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace DatabaseFileCheck

// Why the file cannot be restored as this program's database; empty when it can. The file is
// opened for writing and read through a mapping (it must be a copy the program has just made
// on its own disk) and left in rollback-journal mode.
// `progress` hears an estimate in percent of the check at least every 100 ms.
QString databaseFileProblem(const QString& path, const std::function<void(int)>& progress = {});
