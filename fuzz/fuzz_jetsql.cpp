// The translator's contract: what it accepts, SQLite prepares against the program's schema,
// both as the whole statement and as the pieces the dataset puts together for its rowid
// reads. A statement the translator accepts and SQLite refuses aborts. The server's translation
// of the same input runs too, for the sanitizers.
#include "data/engine/DatabaseError.h"
#include "data/schema/Schema.h"
#include "data/sql/JetSql.h"
#include "data/sqlite/JetFunctions.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>

namespace {

sqlite3* database()
{
    static sqlite3* const db = [] {
        sqlite3* opened = nullptr;
        if (sqlite3_open(":memory:", &opened) != SQLITE_OK || !registerJetFunctions(opened))
            abort();
        for (const QString& statement : Schema::createStatements())
            if (sqlite3_exec(opened, statement.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                abort();
        return opened;
    }();
    return db;
}

// Names and counts of columns are the statement's business: the translator does not know the
// schema, so SQLite refusing them is no fault of the translation.
bool aboutTheSchema(const char* message)
{
    static const char* const kinds[] = {"no such table", "no such column",      "has no column named", "values for",
                                        "columns but",   "may not be modified", "ambiguous column"};
    for (const char* kind : kinds)
        if (std::strstr(message, kind))
            return true;
    return false;
}

void mustPrepare(const QString& sql, const QByteArray& input)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(database(), utf8.constData(), int(utf8.size()), &stmt, &tail);
    const bool whole = tail == utf8.constData() + utf8.size();
    sqlite3_finalize(stmt);
    if ((rc == SQLITE_OK && whole) || (rc != SQLITE_OK && aboutTheSchema(sqlite3_errmsg(database()))))
        return;
    std::fprintf(stderr, "accepted by the translator, refused by SQLite (%s):\n  %s\n  from %s\n",
                 rc == SQLITE_OK ? "statement cut short" : sqlite3_errmsg(database()), utf8.constData(),
                 input.constData());
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    // The server's translation types every expression against the program's tables: no input
    // may crash it or read out of bounds (no server here to prepare it on).
    try {
        translateJet(QString::fromUtf8(input), SqlDialect::Postgres);
    } catch (const DatabaseError&) {
    }
    JetStatement statement;
    try {
        statement = translateJet(QString::fromUtf8(input));
    } catch (const DatabaseError&) {
        return 0;
    }
    mustPrepare(statement.sqlite, input);
    if (statement.rowAddressable) {
        const QString from = QStringLiteral(" FROM \"%1\"").arg(QString(statement.table).replace('"', "\"\""));
        QString ids = QStringLiteral("SELECT rowid") + from;
        if (!statement.where.isEmpty())
            ids += QStringLiteral(" WHERE ") + statement.where;
        if (!statement.orderBy.isEmpty())
            ids += QStringLiteral(" ORDER BY ") + statement.orderBy;
        mustPrepare(ids, input);
        mustPrepare(QStringLiteral("SELECT rowid, ") + statement.selectList + from +
                        QStringLiteral(" WHERE rowid BETWEEN ?1 AND ?2"),
                    input);
    }
    return 0;
}
