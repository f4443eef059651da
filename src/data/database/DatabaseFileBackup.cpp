// The copies of a database file that a backup and a restore make, each checked on the snapshot
// it copies.
#include "data/database/DatabaseFileBackup.h"

#include "data/database/DatabaseFileCheck.h"
#include "data/sqlite/SqliteReason.h"
#include "support/FileCopy.h"
#include "support/LongWork.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <climits>
#include <sqlite3.h>

using DatabaseFileCheck::CheckAlongside;
using DatabaseFileCheck::column;
using DatabaseFileCheck::Db;
using DatabaseFileCheck::Reading;

namespace {

// Pages copied per step of the backup API (used when the file cannot be copied as it is):
// small enough that progress comes several times a second on a slow disk.
constexpr int kPagesPerStep = 2048;
// How long the backup waits for the database when a writer or a reader holds it.
constexpr int kBusyWaitMs = 1000;

// The number a statement answers; -1 with `rc` set when it fails or answers nothing.
qint64 number(sqlite3* db, const char* sql, int& rc)
{
    QStringList values;
    if (!column(db, sql, values, rc))
        return -1;
    if (values.isEmpty()) {
        rc = SQLITE_ERROR;
        return -1;
    }
    return values.first().toLongLong();
}

enum class Snapshot { Ready, LogInUse, Locked, Failed };

// Begins a read transaction in which the database file alone holds every committed change and
// stays as it is until the transaction ends. In write-ahead-log mode the log is checkpointed
// into the file and emptied first, and must still be empty once the transaction has begun: a
// reader that begins on an empty log reads the file itself, and no checkpoint may write into
// the file while such a reader lasts (writers meanwhile only add to the log). In
// rollback-journal mode the transaction's shared lock keeps writers out of the file.
// LogInUse when the log could not be emptied (a reader kept it in use, or writers kept adding
// to it); Locked when the database could not be read until the deadline; Failed with `rc`.
Snapshot beginSnapshot(sqlite3* db, const QString& file, int deadlineMs, int& rc)
{
    QElapsedTimer waiting;
    waiting.start();
    QStringList mode;
    do {
        mode.clear();
        if (column(db, "PRAGMA journal_mode", mode, rc))
            break;
        if (rc != SQLITE_BUSY)
            return Snapshot::Failed;
    } while (!waiting.hasExpired(deadlineMs));
    if (rc == SQLITE_BUSY)
        return Snapshot::Locked;
    const bool writeAheadLog = mode.value(0).compare(QStringLiteral("wal"), Qt::CaseInsensitive) == 0;
    const QString log = file + QStringLiteral("-wal");
    int logInUse = 0;
    while (logInUse < 3) {
        if (writeAheadLog) {
            rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            if (rc != SQLITE_OK && rc != SQLITE_BUSY)
                return Snapshot::Failed;
        }
        rc = sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && (!writeAheadLog || QFileInfo(log).size() == 0))
            return Snapshot::Ready;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            ++logInUse;
        else if (rc != SQLITE_BUSY)
            return Snapshot::Failed;
        if (waiting.hasExpired(deadlineMs))
            return rc == SQLITE_BUSY ? Snapshot::Locked : Snapshot::LogInUse;
    }
    return Snapshot::LogInUse;
}

// Marks a copy of a write-ahead-log database as a rollback-journal one (bytes 18 and 19 of the
// header, 2 for the log, 1 for the journal), so that it stands alone without a log beside it.
bool markStandAlone(QFile& copy)
{
    if (!copy.seek(18))
        return false;
    const QByteArray versions = copy.read(2);
    if (versions != QByteArray("\x02\x02", 2))
        return true;
    return copy.seek(18) && copy.write("\x01\x01", 2) == 2;
}

} // namespace

struct DatabaseFileBackup::Source {
    Db db;
};

DatabaseFileBackup::DatabaseFileBackup(const QString& database, int busyDeadlineMs)
    : m_database(database), m_busyDeadlineMs(busyDeadlineMs)
{
}

QString DatabaseFileBackup::writeTo(const QString& partial, WorkControl& control)
{
    m_copiedFile = false;
    Source source;
    int rc =
        sqlite3_open_v2(QFile::encodeName(m_database).constData(), &source.db.handle, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        return QStringLiteral("不能打开数据库：%1").arg(sqliteReason(source.db.handle, rc));
    sqlite3_busy_timeout(source.db.handle, qMin(kBusyWaitMs, m_busyDeadlineMs));
    switch (beginSnapshot(source.db.handle, m_database, m_busyDeadlineMs, rc)) {
    case Snapshot::Ready: {
        const QString reason = copyDatabase(source, partial, control);
        m_copiedFile = reason.isEmpty();
        return reason;
    }
    case Snapshot::LogInUse: return copyPages(source, partial, control);
    case Snapshot::Locked:
    case Snapshot::Failed: break;
    }
    return QStringLiteral("不能读取数据库：%1").arg(sqliteReason(source.db.handle, rc));
}

QString DatabaseFileBackup::copyDatabase(Source& source, const QString& partial, WorkControl& control)
{
    sqlite3* db = source.db.handle;
    // Each figure is checked: a size worked out from a failed one would copy nothing and
    // still look done.
    int rc = SQLITE_OK;
    const auto unreadable = [&] { return QStringLiteral("不能读取数据库的大小：%1").arg(sqliteReason(db, rc)); };
    const qint64 pageSize = number(db, "PRAGMA page_size", rc);
    if (pageSize <= 0)
        return unreadable();
    const qint64 pages = number(db, "PRAGMA page_count", rc);
    if (pages <= 0)
        return unreadable();
    const qint64 length = pageSize * pages;
    QFile in(m_database);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QStringLiteral("不能读取数据库：%1").arg(in.errorString());
    QFile out(partial);
    if (!out.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return QStringLiteral("不能写入备份文件：%1").arg(out.errorString());

    // The check reads the same snapshot through the same connection while the bytes are
    // copied: the backup is a database that was sound, copied whole.
    CheckAlongside check(db, length, Reading::Mapped);
    const QString copyError = FileCopy::copyBytes(
        in, out, length, [&](qint64 copied) { control.report(int(45 * copied / length) + check.percent() * 45 / 100); },
        [&control] { return control.stopRequested(); });
    if (!copyError.isEmpty())
        return QStringLiteral("不能写入备份文件：%1").arg(copyError);
    const QString problem = check.finish([&] { control.report(45 + check.percent() * 45 / 100); });
    if (!problem.isEmpty())
        return QStringLiteral("数据库检查未通过，没有做备份：%1").arg(problem);
    if (!markStandAlone(out))
        return QStringLiteral("不能写入备份文件：%1").arg(out.errorString());
    return {};
}

QString DatabaseFileBackup::copyPages(Source& source, const QString& partial, WorkControl& control)
{
    Db copy;
    int rc = sqlite3_open_v2(QFile::encodeName(partial).constData(), &copy.handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(copy.handle, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return sqliteReason(copy.handle, rc);
    sqlite3_backup* backup = sqlite3_backup_init(copy.handle, "main", source.db.handle, "main");
    if (!backup)
        return sqliteReason(copy.handle, sqlite3_errcode(copy.handle));
    // A step that finds the database locked is tried again, but not for ever. A change by
    // another connection starts the copy over; after a few such starts the rest is copied in
    // one step, under one read transaction, which nothing can restart.
    QElapsedTimer busy;
    int remaining = INT_MAX;
    int restarts = 0;
    do {
        if (control.stopRequested()) {
            sqlite3_backup_finish(backup);
            return QStringLiteral("备份已停止");
        }
        rc = sqlite3_backup_step(backup, restarts > 3 ? -1 : kPagesPerStep);
        const int total = sqlite3_backup_pagecount(backup);
        if (sqlite3_backup_remaining(backup) > remaining)
            ++restarts;
        remaining = sqlite3_backup_remaining(backup);
        if (total > 0)
            control.report(int(80LL * (total - remaining) / total));
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (!busy.isValid())
                busy.start();
            else if (busy.hasExpired(m_busyDeadlineMs))
                break;
            sqlite3_sleep(20);
        } else {
            busy.invalidate();
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return sqliteReason(copy.handle, rc);
    sqlite3_close_v2(copy.handle);
    copy.handle = nullptr;
    // The copy is checked as the restore will check it: sound, and this program's database.
    const QString problem =
        databaseFileProblem(partial, [&control](int percent) { control.report(80 + percent / 10); });
    if (!problem.isEmpty())
        return QStringLiteral("备份文件检查未通过：%1").arg(problem);
    return {};
}

// The check is declared after the connection: it goes first, interrupted and joined, before
// the connection closes.
struct DatabaseFileSnapshotCheck::State {
    Db db;
    std::unique_ptr<CheckAlongside> check;
};

DatabaseFileSnapshotCheck::DatabaseFileSnapshotCheck() : m_state(std::make_unique<State>()) {}

DatabaseFileSnapshotCheck::~DatabaseFileSnapshotCheck() = default;

QString DatabaseFileSnapshotCheck::begin(const QString& path)
{
    sqlite3*& db = m_state->db.handle;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? QString() : sqliteReason(db, rc);
}

void DatabaseFileSnapshotCheck::start(qint64 fileSize, Reading reading)
{
    m_state->check = std::make_unique<CheckAlongside>(m_state->db.handle, fileSize, reading);
}

int DatabaseFileSnapshotCheck::percent() const
{
    return m_state->check ? m_state->check->percent() : 0;
}

QString DatabaseFileSnapshotCheck::finish(const std::function<void()>& waiting)
{
    return m_state->check ? m_state->check->finish(waiting) : QStringLiteral("数据库检查没有开始");
}
