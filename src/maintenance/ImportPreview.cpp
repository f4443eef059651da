/*
 * Builds what the import window shows before anything is written: the summary text and the preview
 * table, for a list or for an old database. listSummary and showList both take their counts
 * through countsOf, and both show functions rebuild the grid from nothing through reset. Every
 * cell is made by cell(), which gives it a tooltip with its full text and colours refused records.
 */
#include "maintenance/ImportPreview.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

namespace ImportPreview {

namespace {

// What each of the program's tables holds, for a clerk who does not know their names.
QString tableContents(const QString& table)
{
    // Plain descriptions for the program's known tables. Any other table name gets an empty text
    // in the contents column.
    if (table == QLatin1String("baseinfo"))
        return QStringLiteral("部门、铺位、操作员、事件记录、联系表");
    if (table == QLatin1String("client_into"))
        return QStringLiteral("入住记录（住户）");
    if (table == QLatin1String("tf1"))
        return QStringLiteral("退房记录");
    if (table == QLatin1String("maxvalue"))
        return QStringLiteral("编号计数");
    if (table == QLatin1String("log"))
        return QStringLiteral("操作日志");
    return {};
}

QTableWidgetItem* cell(const QString& text, bool refused)
{
    auto* item = new QTableWidgetItem(text);
    // The tooltip repeats the text, so a cell cut off by a narrow column can still be read.
    item->setToolTip(text);
    if (refused)
        item->setForeground(QBrush(QColor::fromRgb(kRefusedColour)));
    return item;
}

void reset(QTableWidget* grid, const QStringList& captions)
{
    // clear() also removes the header labels, so the captions are set again after the sizes.
    grid->clear();
    grid->setRowCount(0);
    grid->setColumnCount(int(captions.size()));
    grid->setHorizontalHeaderLabels(captions);
}

} // namespace

ListCounts countsOf(const ListImport::Outcome& outcome)
{
    ListCounts counts;
    // read adds up the records read over every table of the report. refused counts the report's
    // refused entries, not only those in the sample.
    for (const ImportReport::Table& table : outcome.report.tables)
        counts.read += table.read;
    counts.acceptable = outcome.acceptable;
    counts.refused = outcome.report.refused.size();
    return counts;
}

QString kindName(ListImport::Kind kind)
{
    return kind == ListImport::Kind::Beds ? QStringLiteral("铺位") : QStringLiteral("住户");
}

QString listSummary(const ListImport::Outcome& outcome)
{
    const ListCounts counts = countsOf(outcome);
    QString text = QStringLiteral("%1名单：读入 %2 条记录，可以写入 %3 条，拒收 %4 条。")
                       .arg(kindName(outcome.kind))
                       .arg(counts.read)
                       .arg(counts.acceptable)
                       .arg(counts.refused);
    if (counts.refused > 0)
        text += QStringLiteral("拒收的记录以红字显示，原因在“问题”一列。");
    // Notes the sample's size only when more records were read than it holds: with 120 read and 50
    // in the sample, it says the table shows the first 50.
    if (counts.read > outcome.sample.size())
        text += QStringLiteral("下表是前 %1 条。").arg(outcome.sample.size());
    if (!outcome.report.leftOut.isEmpty())
        text += QStringLiteral("\n不导入：%1").arg(outcome.report.leftOut.join(QStringLiteral("、")));
    return text;
}

void showList(QTableWidget* grid, const ListImport::Outcome& outcome)
{
    // Takes as many field columns as the header or the widest sample record has. Columns past the
    // header get empty captions, because value() answers an empty string out of range.
    qsizetype columns = outcome.header.size();
    for (const ListImport::SampleRecord& record : outcome.sample)
        columns = std::max(columns, record.fields.size());
    QStringList captions{QStringLiteral("行")};
    for (qsizetype i = 0; i < columns; ++i)
        captions << outcome.header.value(i);
    captions << QStringLiteral("问题");
    reset(grid, captions);
    grid->setRowCount(int(outcome.sample.size()));
    // Column 0 holds the record's line, columns 1 to columns hold its fields, and the last holds
    // the refusal. With 3 header fields and a record of 4, the grid has 6 columns.
    for (int row = 0; row < outcome.sample.size(); ++row) {
        const ListImport::SampleRecord& record = outcome.sample[row];
        // A record counts as refused when its refusal text is not empty; every cell of its row is
        // then coloured.
        const bool refused = !record.refusal.isEmpty();
        grid->setItem(row, 0, cell(QString::number(record.line), refused));
        for (qsizetype i = 0; i < columns; ++i)
            grid->setItem(row, int(i + 1), cell(record.fields.value(i), refused));
        grid->setItem(row, int(columns + 1), cell(record.refusal, refused));
    }
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
}

QString databaseSummary(const OldDataImport::Contents& contents)
{
    QString text = QStringLiteral("旧版程序的数据库（%1）。导入会用它替换现在的整个数据库，"
                                  "现在的数据库保留为带日期的安全副本。")
                       .arg(contents.format);
    if (!contents.leftOut.isEmpty())
        text += QStringLiteral("\n另有表 %1，本程序不用，不导入。").arg(contents.leftOut.join(QStringLiteral("、")));
    return text;
}

void showDatabase(QTableWidget* grid, const OldDataImport::Contents& contents)
{
    reset(grid, {QStringLiteral("表"), QStringLiteral("行数"), QStringLiteral("内容")});
    grid->setRowCount(int(contents.tables.size()));
    for (int row = 0; row < contents.tables.size(); ++row) {
        const OldDataImport::Contents::Table& table = contents.tables[row];
        grid->setItem(row, 0, cell(table.name, false));
        QTableWidgetItem* rows = cell(QString::number(table.rows), false);
        // Row counts are right-aligned so that their digits line up.
        rows->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->setItem(row, 1, rows);
        grid->setItem(row, 2, cell(tableContents(table.name), false));
    }
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
}

} // namespace ImportPreview
