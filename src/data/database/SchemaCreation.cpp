#include "data/database/SchemaCreation.h"

#include "data/engine/DatabaseEngine.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/SqlQuote.h"
#include "data/engine/StatementsTogether.h"
#include "data/schema/Schema.h"

namespace {

// Text columns compare as the program compares them (ASCII letters without regard to case,
// every other character by its code) only where the database's character type is C.
void requireCharacterTypeC(DatabaseEngine& engine)
{
    const auto setting = engine.prepare(QStringLiteral("SELECT current_setting('lc_ctype'), current_database()"));
    setting->step();
    const QString ctype = QString::fromUtf8(setting->text(0));
    if (ctype == u"C" || ctype == u"POSIX")
        return;
    throw DatabaseError(
        QStringLiteral("数据库 %1 的字符类型是 %2，本程序要求 C（这样文字比较时只不分英文字母的大小写）。"
                       "请这样建立数据库：CREATE DATABASE %1 %3")
            .arg(QString::fromUtf8(setting->text(1)), ctype, Schema::serverDatabaseOptions()));
}

} // namespace

void createSchema(DatabaseEngine& engine, InitialRows rows)
{
    const QStringList present = engine.tableNames();
    QStringList ours;
    for (const QString& table : Schema::tableNames())
        if (present.contains(table))
            ours << table;
    if (!ours.isEmpty())
        throw DatabaseError(QStringLiteral("%1 里已有本程序的表（%2），不会覆盖")
                                .arg(engine.description(), ours.join(QStringLiteral("、"))));
    if (engine.dialect() == SqlDialect::Postgres)
        requireCharacterTypeC(engine);
    QStringList statements = Schema::createStatements(engine.dialect());
    if (rows == InitialRows::Operator)
        statements << Schema::initialRowStatements();
    try {
        executeTogether(engine, statements);
    } catch (const DatabaseError& error) {
        throw DatabaseError(QStringLiteral("无法在 %1 建立本程序的表：%2").arg(engine.description(), error.reason()),
                            error.statement());
    }
}

void grantUse(DatabaseEngine& engine, const QString& role)
{
    if (engine.dialect() != SqlDialect::Postgres)
        return; // a database file has no roles
    QStringList tables;
    const QStringList addedOnly = Schema::keptTables();
    for (const QString& table : Schema::tableNames())
        if (table != Schema::changesTable() && !addedOnly.contains(table))
            tables << table;
    const QString grantee = quotedIdentifier(role);
    try {
        executeTogether(
            engine,
            {QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2")
                 .arg(tables.join(QStringLiteral(", ")), grantee),
             // Posted charge sheets, moves and payments are only added to.
             QStringLiteral("GRANT SELECT, INSERT ON %1 TO %2").arg(addedOnly.join(QStringLiteral(", ")), grantee),
             // The record of changes is written by the server's triggers alone.
             QStringLiteral("GRANT SELECT ON %1 TO %2").arg(Schema::changesTable(), grantee),
             QStringLiteral("GRANT EXECUTE ON FUNCTION qitang_record_event(text, text) TO %1").arg(grantee),
             // USAGE draws keys; SELECT lets the role's backup (pg_dump) read where they stand.
             QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO %1").arg(grantee)});
    } catch (const DatabaseError& error) {
        throw DatabaseError(QStringLiteral("无法让角色 %1 使用本程序的表：%2").arg(role, error.reason()));
    }
}
