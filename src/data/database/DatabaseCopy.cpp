#include "data/database/DatabaseCopy.h"

#include "data/connection/RowInserts.h"
#include "data/engine/DatabaseEngine.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/SqlQuote.h"
#include "data/schema/Schema.h"

namespace {

// A value of the current row as it is bound to the other engine: numbers and texts as they
// are, a yes/no as yes for any value other than 0 (Jet wrote -1).
QVariant valueOf(const EngineStatement& rows, int column, bool yesNo)
{
    switch (rows.kind(column)) {
    case ValueKind::Null: return {};
    case ValueKind::Integer: return yesNo ? QVariant(rows.integer(column) != 0) : QVariant(rows.integer(column));
    case ValueKind::Real: return yesNo ? QVariant(rows.real(column) != 0) : QVariant(rows.real(column));
    case ValueKind::Text: break;
    }
    const QByteArrayView text = rows.text(column);
    return QString::fromUtf8(text.data(), text.size());
}

qint64 copyTable(DatabaseEngine& from, DatabaseEngine& to, const QString& table)
{
    const QList<TableColumn> sourceColumns = from.columnsOf(table);
    const QList<TableColumn> targetColumns = to.columnsOf(table);
    if (sourceColumns.isEmpty())
        return 0; // a table of a later version, which the source does not have yet
    if (targetColumns.isEmpty())
        throw DatabaseError(QStringLiteral("目标数据库没有表 %1").arg(table));
    QStringList names;
    for (const TableColumn& column : sourceColumns)
        for (const TableColumn& target : targetColumns)
            if (column.name.compare(target.name, Qt::CaseInsensitive) == 0 &&
                column.name.compare(from.rowKeyColumn(), Qt::CaseInsensitive) != 0)
                names << column.name.toLower();
    QStringList sourceList{from.rowKeyColumn()};
    QStringList targetList{to.rowKeyColumn()};
    QList<bool> yesNo{false};
    for (const QString& name : std::as_const(names)) {
        sourceList << quotedIdentifier(name);
        targetList << quotedIdentifier(name);
        yesNo << Schema::isYesNoColumn(table, name);
    }
    const auto rows = from.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                       .arg(sourceList.join(QStringLiteral(", ")), table, from.rowKeyColumn()));
    // Up to a thousand rows to a statement: a server is asked once or twice per thousand rows.
    const qsizetype perStatement = rowsPerInsert(yesNo.size());
    const auto full = to.prepare(rowsInsert(table, targetList, perStatement), {}, true);
    const qsizetype valuesPerStatement = perStatement * yesNo.size();
    const auto write = [&](EngineStatement& insert, const QVariantList& values) {
        for (qsizetype at = 0; at < values.size(); ++at)
            insert.bind(int(at + 1), values[at]);
        insert.step();
        insert.reset();
    };
    qint64 copied = 0;
    QVariantList pending;
    pending.reserve(valuesPerStatement);
    while (rows->step()) {
        for (int column = 0; column < yesNo.size(); ++column)
            pending << valueOf(*rows, column, yesNo[column]);
        ++copied;
        if (pending.size() == valuesPerStatement) {
            write(*full, pending);
            pending.clear();
        }
    }
    // The last rows go in one statement of their own size.
    if (!pending.isEmpty())
        write(*to.prepare(rowsInsert(table, targetList, pending.size() / yesNo.size())), pending);
    to.keysWritten(table);
    return copied;
}

} // namespace

bool holdsOfficeRecords(DatabaseEngine& engine)
{
    const QStringList tables = engine.tableNames();
    const auto any = [&](const QString& table, const QString& condition) {
        if (!tables.contains(table))
            return false;
        const auto found = engine.prepare(QStringLiteral("SELECT 1 FROM %1%2 LIMIT 1").arg(table, condition));
        return found->step();
    };
    return any(QStringLiteral("baseinfo"), QStringLiteral(" WHERE flag = 4")) ||
           any(QStringLiteral("client_into"), QString()) || any(QStringLiteral("tf1"), QString());
}

QList<TableRows> copyRows(DatabaseEngine& from, DatabaseEngine& to)
{
    if (holdsOfficeRecords(to))
        throw DatabaseError(
            QStringLiteral("目标数据库里已有铺位、住户或退房记录，不会复制到它上面：%1").arg(to.description()));
    QList<TableRows> counts;
    // A source older than a table the program added since (the record of changes) has none of
    // its rows.
    const QStringList sourceTables = from.tableNames();
    to.execute(QStringLiteral("BEGIN"));
    // Kept whole or not at all: no statement is undone alone. The rows are the source's, with
    // its record of changes; the copy is recorded by its caller as one event.
    to.setStatementsUndoneAlone(false);
    to.setChangesRecorded(false);
    try {
        for (const QString& table : Schema::tableNames()) {
            // The target's own starting rows (the initial operator and its counter) give way
            // to the source's.
            to.execute(QStringLiteral("DELETE FROM %1").arg(table));
            if (!sourceTables.contains(table)) {
                counts.append({table, 0});
                continue;
            }
            try {
                counts.append({table, copyTable(from, to, table)});
            } catch (const DatabaseError& error) {
                throw DatabaseError(QStringLiteral("复制表 %1 失败：%2").arg(table, error.reason()));
            }
        }
        to.execute(QStringLiteral("COMMIT"));
        to.setStatementsUndoneAlone(true);
        to.setChangesRecorded(true);
    } catch (...) {
        to.setStatementsUndoneAlone(true);
        try {
            to.setChangesRecorded(true);
        } catch (const DatabaseError&) {
            // Off only for the owner's session, which ends with the copy.
        }
        try {
            if (to.inTransaction())
                to.execute(QStringLiteral("ROLLBACK"));
        } catch (const DatabaseError&) {
            // The engine undoes an unfinished transaction itself when the connection closes.
        }
        throw;
    }
    return counts;
}
