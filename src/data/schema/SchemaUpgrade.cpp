#include "data/schema/SchemaUpgrade.h"

#include "data/engine/DatabaseEngine.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/StatementsTogether.h"
#include "data/schema/Schema.h"

#include <QHash>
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

// What a login finds on a server, in one question.
struct ServerState {
    // On a server only the owner of the tables may change them; the clerks' role reads and
    // writes rows. Their logins leave the schema alone rather than fill the server's log with
    // refusals: the owner's next connection (any qitang-admin command) brings it up to date.
    bool owner = false;
    QString version;      // the text of qitang_schema_version(), empty when there is none
    QString functions;    // a digest of the functions' texts, which the version records beside it
    QStringList triggers; // "table trigger"
    // The indexes, in lower case. On a server CREATE INDEX IF NOT EXISTS takes its table's lock
    // before it looks, and so would queue behind every clerk's open write at each login: only
    // missing ones are made.
    QStringList indexes;
};

ServerState serverState(DatabaseEngine& engine)
{
    const auto found = engine.prepare(QStringLiteral(
        "SELECT pg_has_role(c.relowner, 'USAGE'),"
        " (SELECT p.prosrc FROM pg_proc p WHERE p.oid = to_regprocedure('qitang_schema_version()')),"
        " (SELECT string_agg(lower(i.relname), ' ') FROM pg_class i JOIN pg_namespace n ON n.oid = i.relnamespace"
        " WHERE i.relkind IN ('i', 'I') AND n.nspname = current_schema()),"
        " (SELECT md5(coalesce(string_agg(p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')' ||"
        " p.prosrc, '|' ORDER BY p.proname, pg_get_function_identity_arguments(p.oid)), '')) FROM pg_proc p"
        " WHERE p.pronamespace = c.relnamespace AND p.proname <> 'qitang_schema_version'),"
        " (SELECT string_agg(t.relname || ' ' || g.tgname, ',') FROM pg_trigger g JOIN pg_class t ON t.oid ="
        " g.tgrelid WHERE NOT g.tgisinternal AND t.relnamespace = c.relnamespace)"
        " FROM pg_class c WHERE c.oid = to_regclass('baseinfo')"));
    ServerState state;
    if (!found->step())
        return state;
    state.owner = found->integer(0) != 0;
    state.version = QString::fromUtf8(found->text(1));
    state.indexes = QString::fromUtf8(found->text(2)).split(u' ', Qt::SkipEmptyParts);
    state.functions = QString::fromUtf8(found->text(3));
    state.triggers = QString::fromUtf8(found->text(4)).split(u',', Qt::SkipEmptyParts);
    return state;
}

// The index a "CREATE INDEX IF NOT EXISTS name ..." makes, in lower case; empty for other statements.
QString indexMadeBy(const QString& statement)
{
    static const QRegularExpression made(QStringLiteral("^CREATE (?:UNIQUE )?INDEX IF NOT EXISTS (\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return made.match(statement).captured(1).toLower();
}

} // namespace

namespace {

// Whether the server's database is as this version of the program makes it: its version
// recorded with the functions as they were then (an earlier program's login may have replaced
// them since), every trigger and index there and no superseded index left.
bool isCurrent(const ServerState& state)
{
    if (!state.version.contains(Schema::serverSchemaVersion() + u' ' + state.functions))
        return false;
    for (const QString& trigger : Schema::serverObjects().triggers)
        if (!state.triggers.contains(trigger))
            return false;
    for (const QString& statement : Schema::upgradeStatements(SqlDialect::Postgres))
        if (const QString index = indexMadeBy(statement); !index.isEmpty() && !state.indexes.contains(index))
            return false;
    for (const Schema::SupersededIndex& index : Schema::supersededIndexes())
        if (state.indexes.contains(index.name.toLower()))
            return false;
    return true;
}

// A file's record of changes: its table, and each recording trigger made again where its text
// is not the current one (a column added since). Every write of a recorded table goes through
// them, so a file that cannot take them is not used.
void upgradeFileRecording(DatabaseEngine& engine)
{
    QHash<QString, QString> present;
    const auto triggers = engine.prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger'"));
    while (triggers->step())
        present.insert(QString::fromUtf8(triggers->text(0)), QString::fromUtf8(triggers->text(1)));
    QStringList statements;
    for (const Schema::RecordingTrigger& trigger : Schema::fileRecordingTriggers()) {
        if (present.value(trigger.name) == trigger.statement)
            continue;
        statements << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(trigger.name) << trigger.statement;
    }
    const QStringList tables = engine.tableNames();
    const QStringList wanted = QStringList{Schema::changesTable()} + Schema::keptTables();
    const bool tablesPresent =
        std::all_of(wanted.cbegin(), wanted.cend(), [&](const QString& table) { return tables.contains(table); });
    if (statements.isEmpty() && tablesPresent)
        return;
    try {
        // The tables first: a trigger names its table.
        executeTogether(engine, Schema::addedTableStatements(true) + statements);
    } catch (const DatabaseError& error) {
        throw DatabaseError(QStringLiteral("无法在数据库里建立操作记录（%1）").arg(error.reason()));
    }
}

} // namespace

void upgradeSchema(DatabaseEngine& engine)
{
    const bool server = engine.dialect() != SqlDialect::Sqlite;
    QStringList present; // a server's indexes
    if (server) {
        const ServerState state = serverState(engine);
        if (!state.owner || isCurrent(state))
            return;
        present = state.indexes;
    }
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
    if (!server)
        upgradeFileRecording(engine);
    // The version is recorded last, and only once everything before it was done.
    const QString version = server ? Schema::schemaVersionStatement() : QString();
    bool complete = true;
    for (const QString& statement : Schema::upgradeStatements(engine.dialect())) {
        if (const QString index = indexMadeBy(statement); !index.isEmpty() && present.contains(index))
            continue;
        if (statement == version)
            continue;
        try {
            engine.execute(statement);
        } catch (const DatabaseError&) {
            // Read without the index until a later connection can make it.
            complete = false;
        }
    }
    for (const Schema::SupersededIndex& index : Schema::supersededIndexes()) {
        if ((server && !present.contains(index.name.toLower())) || !engine.hasIndex(index.replacedBy))
            continue;
        try {
            engine.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(index.name));
        } catch (const DatabaseError&) {
            // A superseded index costs only room and write time; it goes at a later connection.
            complete = false;
        }
    }
    if (server && complete) {
        try {
            engine.execute(Schema::schemaVersionStatement(serverState(engine).functions));
        } catch (const DatabaseError&) {
            // Brought up to date all the same; the next login looks again.
        }
    }
}
