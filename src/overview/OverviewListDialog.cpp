/*
 * Shows the rows of one overview list in a read-only table. ListModel runs the statement once in
 * its constructor and turns every value into text, noting which columns held reals, so the whole
 * result is in memory before the dialog appears. The dialog owns the grid, the model parented to
 * it, a row-count label and a close button. A failing statement ends the model's constructor, and
 * with it the dialog's, with the error the header names.
 */
#include "overview/OverviewListDialog.h"

#include "controls/BitButton.h"
#include "controls/MoneyText.h"
#include "data/connection/Connection.h"
#include "data/connection/StatementRows.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The rows read once, as texts: whole numbers as they are, amounts as money, right-aligned.
class ListModel : public QAbstractTableModel {
public:
    ListModel(Connection& connection, const OverviewList& list, QObject* parent)
        : QAbstractTableModel(parent), m_captions(list.captions)
    {
        // Every row is read here and never again, so the table does not follow later changes to
        // the data.
        StatementRows rows(connection, list.sql);
        const int columns = rows.columnCount();
        // A column starts as text and becomes an amount column once any row holds a real in it.
        // The whole column is then right-aligned, while its integer or text cells keep their own
        // text.
        m_money.fill(false, columns);
        while (rows.next()) {
            QStringList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                m_money[c] = m_money[c] || rows.kind(c) == StatementRows::Kind::Real;
                row << textAt(rows, c);
            }
            m_rows.append(row);
        }
    }

    // A flat table: only the invisible root has rows. The column count comes from the captions,
    // not from the statement.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_captions.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Columns follow the captions, so when there are more captions than the statement returns,
        // the extra cells stay empty rather than indexing past a row's end.
        if (!index.isValid() || index.column() >= m_rows[index.row()].size())
            return {};
        // value() gives false past the end of m_money, so caption-only columns stay left-aligned.
        if (role == Qt::TextAlignmentRole && m_money.value(index.column()))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        return m_rows[index.row()][index.column()];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return section + 1;
        return section < m_captions.size() ? m_captions[section] : QVariant();
    }

private:
    static QString textAt(const StatementRows& row, int column)
    {
        // Null becomes an empty cell and reals go through moneyText. The trailing return only
        // catches a kind outside these four.
        switch (row.kind(column)) {
        case StatementRows::Kind::Null: return {};
        case StatementRows::Kind::Integer: return QString::number(row.integer(column));
        case StatementRows::Kind::Real: return moneyText(row.real(column));
        case StatementRows::Kind::Text: return row.text(column);
        }
        return {};
    }

    QStringList m_captions;
    QList<QStringList> m_rows;
    QList<bool> m_money; // columns holding amounts
};

} // namespace

OverviewListDialog::OverviewListDialog(Connection& connection, const OverviewList& list, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OverviewListDialog"));
    setWindowTitle(list.title);
    resize(720, 480);

    rowsGrid = new QTableView(this);
    rowsGrid->setObjectName(QStringLiteral("rowsGrid"));
    // Building the model runs the statement right here. Parenting it to the grid ties its lifetime
    // to the grid's.
    rowsGrid->setModel(new ListModel(connection, list, rowsGrid));
    rowsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rowsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    rowsGrid->setAlternatingRowColors(true);
    rowsGrid->horizontalHeader()->setStretchLastSection(true);
    rowsGrid->horizontalHeader()->setDefaultSectionSize(120);
    rowsGrid->verticalHeader()->setDefaultSectionSize(22);

    // The count is read once, after the model has loaded, because the rows cannot change while the
    // dialog is open.
    rowCountLabel = new QLabel(QStringLiteral("共 %1 条").arg(rowCount()), this);
    rowCountLabel->setObjectName(QStringLiteral("rowCountLabel"));
    auto* closeButton = new BitButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(rowCountLabel);
    bottom->addStretch();
    bottom->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rowsGrid);
    layout->addLayout(bottom);
}

int OverviewListDialog::rowCount() const
{
    return rowsGrid->model()->rowCount();
}
