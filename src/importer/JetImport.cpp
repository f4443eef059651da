/*
 * Copies an old Jet database's rows into this program's empty tables. The source must first hold
 * every program table. Each target table is then matched to the source table's columns by name,
 * ignoring case, so that one INSERT per table can be built. Each source row is converted to the
 * target's field types and inserted inside the caller's transaction. Unknown tables and columns,
 * refused rows, hashed operator passwords and raised identifier counters all go into the
 * ImportReport.
 */
#include "importer/JetImport.h"

#include "data/OperatorPassword.h"
#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/ValueConversion.h"
#include "data/schema/Schema.h"
#include "importer/ImportReport.h"
#include "importer/JetFile.h"
#include "support/FunctionCodes.h"

#include <algorithm>

namespace {

struct TargetColumn {
    QString name;
    FieldType type;
    // Stays -1 until copyRows matches it; unmatched columns are dropped before any row is read.
    int source = -1; // the source column it is read from
};

QList<TargetColumn> targetColumns(Connection& target, const QString& table)
{
    QList<TargetColumn> columns;
    for (const ColumnInfo& column : target.columnsOf(table))
        columns.append({column.name, column.type});
    return columns;
}

// The first match wins, ignoring letter case; -1 when the source has no such column.
int columnIndex(const QList<JetColumn>& columns, const QString& name)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An operator's password typed in plain text in an old database, kept hashed from now on.
struct OperatorPasswords {
    // Places of the flag and password (expand1) fields in a source row; -1 turns hashing off.
    int flag = -1;
    int password = -1;
    int hashed = 0;

    // Works on the raw source values, before conversion, and touches only operator rows whose
    // password is not empty and not already hashed.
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
void raiseIdentifierCounter(Connection& target, const QString& table, ImportReport& report)
{
    // An empty table gives null and leaves its counter alone.
    const QVariant highest = target.firstValue(QStringLiteral("SELECT max(id) FROM %1").arg(table));
    if (highest.isNull())
        return;
    const qint64 top = highest.toLongLong();
    const QVariant counted =
        target.firstValue(QStringLiteral("SELECT max(id) FROM maxvalue WHERE tablename = ?1"), {table});
    // Example: rows up to id 120 with the counter at 95 insert (table, 120), and the note says new
    // numbers start at 121; a counter already at 120 or above is left as it is.
    if (!counted.isNull() && counted.toLongLong() >= top)
        return;
    target.run(QStringLiteral("INSERT INTO maxvalue(tablename, id) VALUES(?1, ?2)"), {table, top});
    report.notes << QStringLiteral("%1 的编号计数器提高到 %2，新编号从 %3 开始").arg(table).arg(top).arg(top + 1);
}

} // namespace

namespace JetImport {

void requireProgramTables(const JetFile& source)
{
    const QStringList present = source.tableNames();
    QStringList missing;
    for (const QString& table : Schema::firstTableNames())
        if (!present.contains(table, Qt::CaseInsensitive))
            missing << table;
    if (!missing.isEmpty())
        throw DatabaseError(
            QStringLiteral("这个文件不是本程序旧版的数据库：缺少表 %1").arg(missing.join(QStringLiteral("、"))));
}

void copyRows(const JetFile& source, Connection& target, ImportReport& report,
              const std::function<void(qint64 done, qint64 total)>& progress)
{
    // Runs first, so a file of another program throws before anything is written.
    requireProgramTables(source);
    const QStringList programTables = Schema::firstTableNames();
    for (const QString& table : source.tableNames())
        if (!programTables.contains(table, Qt::CaseInsensitive))
            report.leftOut << QStringLiteral("表 %1").arg(table);

    // The total comes from the tables' headers, so it may differ from the rows actually read.
    qint64 total = 0;
    for (const QString& table : programTables)
        total += source.table(table)->rowCount();
    qint64 done = 0;

    for (const QString& table : programTables) {
        std::unique_ptr<JetTable> rows = source.table(table);
        QList<TargetColumn> columns = targetColumns(target, table);
        QStringList names;
        QStringList places;
        // Placeholders are numbered over matched columns only, so after removeIf the i-th kept
        // column binds ?i+1. For example, target columns a, b, c with b missing give "a, c" and
        // "?1, ?2".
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

        // The table is entered in the report even when it is skipped below, so it still shows with
        // zero rows.
        ImportReport::Table& counts = report.table(table);
        if (names.isEmpty()) {
            report.notes << QStringLiteral("表 %1 没有本程序认识的列，未导入").arg(table);
            continue;
        }
        const QString insert = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                   .arg(table, names.join(QStringLiteral(", ")), places.join(QStringLiteral(", ")));
        QVariantList values;
        // Sized once for the kept columns and overwritten on every row.
        QVariantList bound(columns.size());
        while (rows->next(values)) {
            ++counts.read;
            passwords.hashIn(values);
            try {
                for (int i = 0; i < columns.size(); ++i)
                    bound[i] =
                        ValueConversion::toFieldType(columns[i].type, values[columns[i].source], columns[i].name);
                target.run(insert, bound);
                ++counts.written;
            } catch (const DatabaseError& error) {
                // A row the database gave up the whole transaction for cannot be left out alone.
                if (!target.inTransaction())
                    throw;
                // counts.read is the row's place in source order, counted from 1, as Refused::row
                // expects.
                report.refused.append({table, counts.read, error.reason()});
            }
            // Refused rows count as done too, since progress follows rows read.
            if (++done % 1000 == 0 && progress)
                progress(done, total);
        }
        if (passwords.hashed > 0)
            report.notes << QStringLiteral("%1 个操作员的密码已改为加密保存（密码不变）").arg(passwords.hashed);
    }
    // Raised only after every row is in, so max(id) sees the copied identifiers.
    for (const QString& table : {QStringLiteral("baseinfo"), QStringLiteral("client_into")})
        raiseIdentifierCounter(target, table, report);
    if (progress)
        progress(total, total);
}

} // namespace JetImport
