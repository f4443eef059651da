/*
 * Turns a SQLite result code into a message for the user. The primary code picks a plain
 * explanation, and for most codes SQLite's own text follows in full-width brackets; disk full and
 * busy are told without it.
 */
#include "data/sqlite/SqliteReason.h"

#include <sqlite3.h>

namespace {

// SQLite's words for the failure: the connection's message when it is about this code, else
// the code's own.
QString sqliteWords(sqlite3* db, int rc)
{
    // The connection's message is used only when its last error is this code, since it may
    // describe a different call.
    if (db && (sqlite3_extended_errcode(db) == rc || sqlite3_errcode(db) == rc))
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

} // namespace

QString sqliteReason(sqlite3* db, int rc)
{
    const QString words = sqliteWords(db, rc);
    const auto told = [&words](const char* what) {
        return QStringLiteral("%1（%2）").arg(QString::fromUtf8(what), words);
    };
    // Masking keeps the primary code, so extended codes share its message: SQLITE_IOERR_READ, 266,
    // gives 266 & 0xff = 10, SQLITE_IOERR.
    switch (rc & 0xff) {
    case SQLITE_FULL: return QStringLiteral("磁盘已满");
    case SQLITE_BUSY: return QStringLiteral("数据库正被其他程序占用，请关闭其他使用它的程序后再试");
    case SQLITE_LOCKED: return told("数据表正被本程序的另一项操作使用");
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: return told("文件或文件夹不能写入");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return told("不是完好的数据库文件");
    case SQLITE_IOERR: return told("读写磁盘出错");
    case SQLITE_NOMEM: return told("内存不足");
    case SQLITE_CONSTRAINT: return told("数据不符合数据库的要求");
    case SQLITE_TOOBIG: return told("数据太长");
    case SQLITE_INTERRUPT: return told("操作被中断");
    case SQLITE_ERROR: return told("语句执行出错");
    default: return told("数据库出错");
    }
}

QString sqliteReason(sqlite3* db)
{
    if (!db)
        return QStringLiteral("没有连接数据库");
    return sqliteReason(db, sqlite3_extended_errcode(db));
}
