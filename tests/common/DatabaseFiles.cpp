#include "DatabaseFiles.h"

#include <QFile>
#include <sqlite3.h>

// Opens the file read-only; -1 means it would not open or the count failed, for instance on a
// missing table. The table name is concatenated unquoted.
int countRows(const QString& file, const char* table)
{
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const QByteArray sql = QByteArray("SELECT count(*) FROM ") + table;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    // Also runs when opening failed, since sqlite3_open_v2 may still hand back a handle; closing a
    // null handle does nothing.
    sqlite3_close(db);
    return count;
}

namespace {

// The PRAGMA that connections opened from now on may not run (none when empty).
QByteArray g_refusedPragma;

int refusePragma(void*, int action, const char* name, const char*, const char*, const char*)
{
    return action == SQLITE_PRAGMA && name && g_refusedPragma == name ? SQLITE_DENY : SQLITE_OK;
}

int installRefusal(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    return sqlite3_set_authorizer(db, refusePragma, nullptr);
}

} // namespace

RefusedPragma::RefusedPragma(const QByteArray& pragma)
{
    g_refusedPragma = pragma;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(installRefusal));
}

RefusedPragma::~RefusedPragma()
{
    // Later connections stop getting the authorizer; those opened meanwhile keep it, now reading
    // the cleared name.
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(installRefusal));
    g_refusedPragma.clear();
}
