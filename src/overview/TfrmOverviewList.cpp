/*
 * Shows the rows of an overview list's query in a read-only table, with a count of the rows and a
 * close button. A model local to this file runs the list's SQL once, in its constructor, and keeps
 * every value as display text. It marks each column that ever held a floating value as an amount
 * column, to be right-aligned. The dialog hands that model to its table and then reads the row
 * count back from it for the label, so the model must be set before the label is made. A failed
 * prepare or step goes to throwQueryError.
 */
#include "overview/TfrmOverviewList.h"

#include "controls/BitButton.h"
#include "controls/MoneyText.h"
#include "data/Connection.h"
#include "data/SqliteStatement.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <sqlite3.h>

namespace {

// The rows read once, as texts: whole numbers as they are, amounts as money, right-aligned.
class ListModel : public QAbstractTableModel {
public:
    ListModel(Connection& connection, const OverviewList& list, QObject* parent)
        : QAbstractTableModel(parent), m_captions(list.captions)
    {
        SqliteStatement statement(connection.handle(), list.sql);
        if (!statement.prepared())
            throwQueryError(connection.handle(), list.sql);
        // The column count is taken from the prepared statement before any step; m_money starts
        // with one false flag per column.
        const int columns = sqlite3_column_count(statement.get());
        m_money.fill(false, columns);
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
            QStringList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                // Once any row holds a float in a column, that column stays an amount column. A
                // column holding 3, 2.5 and NULL is right-aligned in every row, and its 3 still
                // reads "3".
                m_money[c] = m_money[c] || sqlite3_column_type(statement.get(), c) == SQLITE_FLOAT;
                row << textAt(statement.get(), c);
            }
            m_rows.append(row);
        }
        // The loop stops on anything but SQLITE_ROW; only SQLITE_DONE means every row was read,
        // and any other code is treated as an error.
        if (step != SQLITE_DONE)
            throwQueryError(connection.handle(), list.sql);
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        // The column count comes from the captions, not from the query, so query columns beyond
        // the captions are never shown.
        return parent.isValid() ? 0 : int(m_captions.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // This guards against the captions outnumbering the query's columns: such cells show
        // nothing.
        if (!index.isValid() || index.column() >= m_rows[index.row()].size())
            return {};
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
    static QString textAt(sqlite3_stmt* row, int column)
    {
        switch (sqlite3_column_type(row, column)) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER: return QString::number(sqlite3_column_int64(row, column));
        // Only floats go through moneyText; integers stay whole, so 300 shows "300" while 300.0
        // shows as money.
        case SQLITE_FLOAT: return moneyText(sqlite3_column_double(row, column));
        default:
            // Text and blobs are read as UTF-8, with the length taken from sqlite3_column_bytes.
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                                     sqlite3_column_bytes(row, column));
        }
    }

    QStringList m_captions;
    QList<QStringList> m_rows;
    QList<bool> m_money; // columns holding amounts
};

} // namespace

TfrmOverviewList::TfrmOverviewList(Connection& connection, const OverviewList& list, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOverviewList"));
    setWindowTitle(list.title);
    resize(720, 480);

    grdList = new QTableView(this);
    grdList->setObjectName(QStringLiteral("grdList"));
    // The model is parented to the view, so it is deleted with the table.
    grdList->setModel(new ListModel(connection, list, grdList));
    grdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdList->setAlternatingRowColors(true);
    grdList->horizontalHeader()->setStretchLastSection(true);
    grdList->horizontalHeader()->setDefaultSectionSize(120);
    grdList->verticalHeader()->setDefaultSectionSize(22);

    // This relies on the model set above; the count never changes afterwards, because the model
    // reads its rows only once.
    lblCount = new QLabel(QStringLiteral("共 %1 条").arg(rowCount()), this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    auto* btnClose = new BitButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblCount);
    bottom->addStretch();
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdList);
    layout->addLayout(bottom);
}

int TfrmOverviewList::rowCount() const
{
    return grdList->model()->rowCount();
}
