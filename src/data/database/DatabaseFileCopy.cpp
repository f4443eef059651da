/*
 * Copies a SQLite database file into a new file through the online backup API, then proves the
 * copy before it gets its final name. copyDatabaseFile opens the source read-only and a sibling
 * ".part" file as the target, copies every page in one backup step, puts the copy in
 * rollback-journal mode and passes it to checkedCounts, which runs quick_check and counts each
 * program table's rows. Every failure goes through fail, which throws DatabaseError; the catch
 * removes the partial file before rethrowing. The rename to `to` comes only after the copy is
 * synced, and the folder is synced last.
 */
#include "data/database/DatabaseFileCopy.h"

#include "data/database/DatabaseFileCheck.h"
#include "data/engine/DatabaseError.h"
#include "data/schema/Schema.h"
#include "data/sqlite/SqliteReason.h"
#include "data/sqlite/SqliteStatement.h"
#include "support/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

using DatabaseFileCheck::Db;

// Joins the message and the SQLite reason with a full-width colon; callers that pass an empty
// QString() get the message alone.
[[noreturn]] void fail(const QString& what, const QString& reason)
{
    throw DatabaseError(reason.isEmpty() ? what : QStringLiteral("%1：%2").arg(what, reason));
}

void openFile(Db& handle, const QString& path, int flags, const QString& what)
{
    // On failure SQLite usually still hands back a handle that carries the error text, which
    // sqliteReason reads; Db's destructor closes it either way.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle.handle, flags, nullptr);
    if (rc != SQLITE_OK)
        fail(what, sqliteReason(handle.handle, rc));
    // Each connection waits up to 10 seconds on a locked database before a call gives up busy.
    sqlite3_busy_timeout(handle.handle, 10000);
}

// The copy's verdict: quick_check passes and every table of the program is there.
QList<TableRows> checkedCounts(sqlite3* db)
{
    SqliteStatement check(db, QStringLiteral("PRAGMA quick_check"));
    // A sound file yields the single row "ok"; only the first row is read, so a damaged copy is
    // reported by its first problem line.
    if (!check.prepared() || sqlite3_step(check.get()) != SQLITE_ROW)
        fail(QStringLiteral("无法检查复制的数据库"), sqliteReason(db));
    const QString verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)));
    if (verdict != QLatin1String("ok"))
        fail(QStringLiteral("复制的数据库没有通过检查"), verdict);
    QList<TableRows> counts;
    const QStringList first = Schema::firstTableNames();
    for (const QString& table : Schema::tableNames()) {
        // A missing table makes prepare fail, which is how an absent table is noticed here.
        SqliteStatement count(db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table));
        if (!count.prepared() || sqlite3_step(count.get()) != SQLITE_ROW) {
            // An earlier version's file has the tables added since made at its next connecting.
            if (!first.contains(table))
                continue;
            fail(QStringLiteral("这不是本程序的数据库，缺少数据表 %1").arg(table), QString());
        }
        // The list follows the order of Schema::tableNames, without the later tables an older file
        // lacks.
        counts.append({table, sqlite3_column_int64(count.get(), 0)});
    }
    return counts;
}

} // namespace

QList<TableRows> copyDatabaseFile(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isFile())
        fail(QStringLiteral("找不到数据库文件 %1").arg(QDir::toNativeSeparators(from)), QString());
    if (QFileInfo::exists(to))
        fail(QStringLiteral("目标数据库文件已经存在，不会覆盖：%1").arg(QDir::toNativeSeparators(to)), QString());
    // The copy is built under to + ".part" so that `to` only ever appears whole; a file already
    // under that name is removed so the backup starts from an empty target.
    const QString partial = to + QStringLiteral(".part");
    QFile::remove(partial);
    QList<TableRows> counts;
    try {
        Db source;
        // Read-only, but not immutable: SQLite reads the log beside the file into the copy.
        openFile(source, from, SQLITE_OPEN_READONLY, QStringLiteral("无法打开数据库 %1").arg(from));
        Db target;
        openFile(target, partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                 QStringLiteral("无法建立文件 %1").arg(partial));
        sqlite3_backup* backup = sqlite3_backup_init(target.handle, "main", source.handle, "main");
        if (!backup)
            fail(QStringLiteral("无法复制数据库"), sqliteReason(target.handle));
        // -1 copies all remaining pages in one step; any result but SQLITE_DONE (busy, locked, an
        // I/O error) is a failure.
        const int rc = sqlite3_backup_step(backup, -1);
        // Finishing before testing rc frees the backup object on every path.
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("无法复制数据库"), sqliteReason(target.handle, rc));
        // The copy stands alone: no log file of its own is left beside it.
        sqlite3_exec(target.handle, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        counts = checkedCounts(target.handle);
    } catch (const DatabaseError&) {
        QFile::remove(partial);
        throw;
    }
    // Syncing before the rename keeps the name from pointing at data not yet on disk; a failed
    // sync or rename removes the partial file.
    if (!FileCopy::syncFile(partial) || !QFile::rename(partial, to)) {
        QFile::remove(partial);
        fail(QStringLiteral("无法把复制的数据库存为 %1").arg(QDir::toNativeSeparators(to)), QString());
    }
    // Syncing the folder makes the rename itself durable.
    FileCopy::syncFolder(QFileInfo(to).absolutePath());
    return counts;
}
