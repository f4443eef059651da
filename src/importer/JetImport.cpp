#include "importer/JetImport.h"

#include "data/ColumnValues.h"
#include "data/DatabaseError.h"
#include "data/OperatorPassword.h"
#include "data/Schema.h"
#include "data/SqliteReason.h"
#include "data/SqliteStatement.h"
#include "data/ValueConversion.h"
#include "importer/ImportReport.h"
#include "importer/JetFile.h"
#include "support/FunctionCodes.h"

#include <algorithm>
#include <sqlite3.h>

namespace {

struct TargetColumn {
    QString name;
    FieldType type;
    int source = -1; // the source column it is read from
};

QList<TargetColumn> targetColumns(sqlite3* target, const QString& table)
{
    QList<TargetColumn> columns;
    SqliteStatement info(target, QStringLiteral("PRAGMA table_info(%1)").arg(table));
    if (!info.prepared())
        throw DatabaseError(info.reason());
    while (sqlite3_step(info.get()) == SQLITE_ROW) {
        const auto text = [&](int i) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), i)));
        };
        columns.append({text(1), Connection::fieldTypeOfDeclared(text(2))});
    }
    return columns;
}

int columnIndex(const QList<JetColumn>& columns, const QString& name)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An operator's password typed in plain text in an old database, kept hashed from now on.
struct OperatorPasswords {
    int flag = -1;
    int password = -1;
    int hashed = 0;

    void hashIn(QVariantList& values)
    {
        if (flag < 0 || password < 0 || values[flag].toLongLong() != toInt(FlagKind::Operator))
            return;
        const QString plain = values[password].toString();
        if (!plain.isEmpty() && !OperatorPassword::isHashed(plain)) {
            values[password] = OperatorPassword::stored(plain);
            ++hashed;
        }
    }
};

// Raises the counter of a table's identifiers to its highest row, where the old program's
// counter had fallen behind: a new row must never repeat an old identifier.
void raiseIdentifierCounter(sqlite3* target, const QString& table, ImportReport& report)
{
    SqliteStatement highest(target, QStringLiteral("SELECT max(id) FROM %1").arg(table));
    SqliteStatement counted(target, QStringLiteral("SELECT max(id) FROM maxvalue WHERE tablename = ?1"));
    if (!highest.prepared() || !counted.prepared())
        throw DatabaseError(highest.prepared() ? counted.reason() : highest.reason());
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(counted.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(highest.get()) != SQLITE_ROW || sqlite3_step(counted.get()) != SQLITE_ROW)
        throw DatabaseError(sqliteReason(target));
    if (sqlite3_column_type(highest.get(), 0) == SQLITE_NULL)
        return;
    const qint64 top = sqlite3_column_int64(highest.get(), 0);
    const bool noCounter = sqlite3_column_type(counted.get(), 0) == SQLITE_NULL;
    if (!noCounter && sqlite3_column_int64(counted.get(), 0) >= top)
        return;
    SqliteStatement raise(target, QStringLiteral("INSERT INTO maxvalue(tablename, id) VALUES(?1, ?2)"));
    sqlite3_bind_text(raise.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(raise.get(), 2, top);
    if (!raise.prepared() || sqlite3_step(raise.get()) != SQLITE_DONE)
        throw DatabaseError(sqliteReason(target));
    report.notes << QStringLiteral("%1 的编号计数器提高到 %2，新编号从 %3 开始").arg(table).arg(top).arg(top + 1);
}

} // namespace

namespace JetImport {

void requireProgramTables(const JetFile& source)
{
    const QStringList present = source.tableNames();
    QStringList missing;
    for (const QString& table : Schema::tableNames())
        if (!present.contains(table, Qt::CaseInsensitive))
            missing << table;
    if (!missing.isEmpty())
        throw DatabaseError(
            QStringLiteral("这个文件不是本程序旧版的数据库：缺少表 %1").arg(missing.join(QStringLiteral("、"))));
}

void copyRows(const JetFile& source, sqlite3* target, ImportReport& report,
              const std::function<void(qint64 done, qint64 total)>& progress)
{
    requireProgramTables(source);
    const QStringList programTables = Schema::tableNames();
    for (const QString& table : source.tableNames())
        if (!programTables.contains(table, Qt::CaseInsensitive))
            report.leftOut << QStringLiteral("表 %1").arg(table);

    qint64 total = 0;
    for (const QString& table : programTables)
        total += source.table(table)->rowCount();
    qint64 done = 0;

    for (const QString& table : programTables) {
        std::unique_ptr<JetTable> rows = source.table(table);
        QList<TargetColumn> columns = targetColumns(target, table);
        QStringList names;
        QStringList places;
        for (TargetColumn& column : columns) {
            column.source = columnIndex(rows->columns(), column.name);
            if (column.source < 0)
                continue;
            names << column.name;
            places << QStringLiteral("?%1").arg(places.size() + 1);
        }
        columns.removeIf([](const TargetColumn& column) { return column.source < 0; });
        for (const JetColumn& column : rows->columns())
            if (std::none_of(columns.cbegin(), columns.cend(), [&](const TargetColumn& known) {
                    return known.name.compare(column.name, Qt::CaseInsensitive) == 0;
                }))
                report.leftOut << QStringLiteral("列 %1.%2").arg(table, column.name);

        OperatorPasswords passwords;
        if (table == QLatin1String("baseinfo")) {
            passwords.flag = columnIndex(rows->columns(), QStringLiteral("flag"));
            passwords.password = columnIndex(rows->columns(), QStringLiteral("expand1"));
        }

        ImportReport::Table& counts = report.table(table);
        if (names.isEmpty()) {
            report.notes << QStringLiteral("表 %1 没有本程序认识的列，未导入").arg(table);
            continue;
        }
        SqliteStatement insert(target,
                               QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                   .arg(table, names.join(QStringLiteral(", ")), places.join(QStringLiteral(", "))));
        if (!insert.prepared())
            throw DatabaseError(insert.reason());
        QVariantList values;
        while (rows->next(values)) {
            ++counts.read;
            passwords.hashIn(values);
            QString refusal;
            try {
                for (int i = 0; i < columns.size(); ++i)
                    bindValue(
                        insert.get(), i + 1,
                        ValueConversion::toFieldType(columns[i].type, values[columns[i].source], columns[i].name));
                if (sqlite3_step(insert.get()) == SQLITE_DONE)
                    ++counts.written;
                else
                    refusal = sqliteReason(target);
            } catch (const DatabaseError& error) {
                refusal = error.message();
            }
            sqlite3_reset(insert.get());
            sqlite3_clear_bindings(insert.get());
            if (!refusal.isEmpty())
                report.refused.append({table, counts.read, refusal});
            if (++done % 1000 == 0 && progress)
                progress(done, total);
        }
        if (passwords.hashed > 0)
            report.notes << QStringLiteral("%1 个操作员的密码已改为加密保存（密码不变）").arg(passwords.hashed);
    }
    for (const QString& table : {QStringLiteral("baseinfo"), QStringLiteral("client_into")})
        raiseIdentifierCounter(target, table, report);
    if (progress)
        progress(total, total);
}

} // namespace JetImport
