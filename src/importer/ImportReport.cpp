/*
 * Keeps per-table read and written counts, looked up or added by name, beside the refused rows,
 * left-out parts and notes of one import, and renders them either as report lines or as a one-line
 * summary.
 */
#include "importer/ImportReport.h"

ImportReport::Table& ImportReport::table(const QString& name)
{
    for (Table& table : tables)
        if (table.name == name)
            return table;
    // A table not seen before is added with zero counts; the reference returned may not survive a
    // later append, so it should be used before the next call.
    tables.append({name});
    return tables.last();
}

QStringList ImportReport::lines() const
{
    QStringList out;
    for (const Table& table : tables)
        out << QStringLiteral("%1\t读入 %2 行\t写入 %3 行").arg(table.name).arg(table.read).arg(table.written);
    for (const Refused& refusal : refused)
        out << QStringLiteral("拒收：%1 第 %2 行：%3").arg(refusal.table).arg(refusal.row).arg(refusal.reason);
    for (const QString& part : leftOut)
        out << QStringLiteral("未导入：%1").arg(part);
    for (const QString& note : notes)
        out << QStringLiteral("说明：%1").arg(note);
    return out;
}

QString ImportReport::summary() const
{
    QStringList parts;
    for (const Table& table : tables)
        parts << QStringLiteral("%1 写入 %2 行").arg(table.name).arg(table.written);
    if (!refused.isEmpty())
        parts << QStringLiteral("拒收 %1 行").arg(refused.size());
    return parts.join(QStringLiteral("；"));
}
