#include "data/schema/SchemaUpgrade.h"

#include "data/engine/DatabaseEngine.h"
#include "data/engine/DatabaseError.h"
#include "data/schema/Schema.h"

#include <QRegularExpression>
#include <algorithm>

QString missingProgramTables(const QStringList& lowerCaseTableNames)
{
    QStringList missing;
    for (const QString& name : {QStringLiteral("baseinfo"), QStringLiteral("maxvalue")})
        if (!lowerCaseTableNames.contains(name))
            missing << name;
    if (missing.isEmpty())
        return {};
    return QStringLiteral("这不是本程序的数据库（缺少表 %1）").arg(missing.join(QStringLiteral("、")));
}

namespace {

// On a server only the owner of the tables may change them; the clerks' role reads and writes
// rows. Their logins leave the schema alone rather than fill the server's log with refusals:
// the owner's next connection (any qitang-admin command) brings it up to date.
bool mayChangeTables(DatabaseEngine& engine)
{
    if (engine.dialect() == SqlDialect::Sqlite)
        return true;
    const auto owner = engine.prepare(
        QStringLiteral("SELECT pg_has_role(relowner, 'USAGE') FROM pg_class WHERE oid = to_regclass('baseinfo')"));
    return owner->step() && owner->integer(0) != 0;
}

// The indexes the server's database has, in lower case. On a server CREATE INDEX IF NOT EXISTS
// takes its table's lock before it looks, and so would queue behind every clerk's open write at
// each login: the indexes are looked up first, in one question, and only missing ones made.
QStringList serverIndexes(DatabaseEngine& engine)
{
    QStringList names;
    const auto indexes = engine.prepare(
        QStringLiteral("SELECT lower(c.relname) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                       " WHERE c.relkind IN ('i', 'I') AND n.nspname = current_schema()"));
    while (indexes->step())
        names << QString::fromUtf8(indexes->text(0));
    return names;
}

// The index a "CREATE INDEX IF NOT EXISTS name ..." makes, in lower case; empty for other statements.
QString indexMadeBy(const QString& statement)
{
    static const QRegularExpression made(QStringLiteral("^CREATE (?:UNIQUE )?INDEX IF NOT EXISTS (\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return made.match(statement).captured(1).toLower();
}

} // namespace

void upgradeSchema(DatabaseEngine& engine)
{
    if (!mayChangeTables(engine))
        return;
    for (const Schema::AddedColumn& added : Schema::addedColumns()) {
        const QList<TableColumn> columns = engine.columnsOf(added.table);
        const bool present = std::any_of(columns.begin(), columns.end(), [&](const TableColumn& column) {
            return column.name.compare(added.column, Qt::CaseInsensitive) == 0;
        });
        if (columns.isEmpty() || present)
            continue;
        const QString declaration =
            engine.dialect() == SqlDialect::Sqlite ? added.declaration : Schema::serverDeclaration(added.declaration);
        try {
            engine.execute(
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(added.table, added.column, declaration));
        } catch (const DatabaseError& error) {
            throw DatabaseError(
                QStringLiteral("无法给表 %1 加上列 %2（%3）").arg(added.table, added.column, error.reason()));
        }
    }
    const QStringList present = engine.dialect() == SqlDialect::Sqlite ? QStringList() : serverIndexes(engine);
    for (const QString& statement : Schema::upgradeStatements(engine.dialect())) {
        if (const QString index = indexMadeBy(statement); !index.isEmpty() && present.contains(index))
            continue;
        try {
            engine.execute(statement);
        } catch (const DatabaseError&) {
            // Read without the index until a later connection can make it.
        }
    }
    for (const Schema::SupersededIndex& index : Schema::supersededIndexes()) {
        if (!engine.hasIndex(index.replacedBy))
            continue;
        try {
            engine.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(index.name));
        } catch (const DatabaseError&) {
            // A superseded index costs only room and write time; it goes at a later connection.
        }
    }
}
