/*
 * Reads one value from a SQLite file opened read-only, for a look at a database that no connection
 * holds. firstValueOfFile chooses how to open the file by whether a non-empty write-ahead log lies
 * beside it, steps the given statement once and turns the first column into a QVariant by its
 * SQLite storage class.
 */
#include "data/database/DatabaseFileQuery.h"

#include "data/engine/DatabaseError.h"
#include "data/sqlite/SqliteReason.h"
#include "data/sqlite/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

QVariant firstValueOfFile(const QString& path, const QString& sql)
{
    const QString shown = QDir::toNativeSeparators(path);
    sqlite3* db = nullptr;
    // Without a pending log the file is read as it stands: a look at a database in
    // write-ahead-log mode would otherwise make its log and shared-memory files, and, read-only,
    // could not remove them again.
    const bool pendingLog = QFileInfo(path + QStringLiteral("-wal")).size() > 0;
    // With no log (say "data.db-wal" absent or 0 bytes, size 0), the file is opened as a file: URI
    // with immutable=1, so SQLite takes no locks and makes no side files; with a pending log the
    // plain path lets SQLite read the log's committed transactions.
    const QByteArray name = pendingLog ? QFile::encodeName(path)
                                       : QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() +
                                             QByteArrayLiteral("?immutable=1");
    const int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    // Closes the handle on every return and throw, also when the open failed.
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    if (rc != SQLITE_OK)
        throw DatabaseError(QStringLiteral("打不开数据库 %1：%2").arg(shown, sqliteReason(db)));
    SqliteStatement statement(db, sql);
    // An unprepared statement counts as SQLITE_ERROR so the same throw reports it.
    const int step = statement.prepared() ? sqlite3_step(statement.get()) : SQLITE_ERROR;
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        throw DatabaseError(QStringLiteral("读不出数据库 %1：%2").arg(shown, statement.reason()), sql);
    if (step != SQLITE_ROW)
        return {};
    // Integers come back as qlonglong, reals as double, NULL as an invalid QVariant; text and
    // blobs both become a QString of their bytes read as UTF-8.
    switch (sqlite3_column_type(statement.get(), 0)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return static_cast<qlonglong>(sqlite3_column_int64(statement.get(), 0));
    case SQLITE_FLOAT: return sqlite3_column_double(statement.get(), 0);
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)),
                                 sqlite3_column_bytes(statement.get(), 0));
    }
}
