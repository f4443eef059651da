/*
 * Opens a select as a row set and throws when the connection is down or the statement is no
 * select. A row-addressable select on a table with known columns is read in pages by rowid; any
 * other is read whole.
 */
#include "data/dataset/RowStore.h"

#include "data/dataset/MaterialStore.h"
#include "data/dataset/RowidStore.h"
#include "data/engine/DatabaseError.h"
#include "data/sql/JetSql.h"

std::unique_ptr<RowStore> RowStore::open(Connection& connection, const QString& jetSql)
{
    if (!connection.connected())
        throw DatabaseError(QStringLiteral("%1\r\n没有连接数据库").arg(jetSql), jetSql);
    const JetStatement statement = connection.translate(jetSql);
    if (statement.kind != JetStatement::Kind::Select)
        throw DatabaseError(QStringLiteral("%1\r\n打开数据集需要查询语句").arg(jetSql), jetSql);
    if (statement.rowAddressable && !connection.columnsOf(statement.table).isEmpty())
        return openRowidStore(connection, statement, jetSql);
    return openMaterialStore(connection, statement.sql, jetSql);
}
