/*
 * Presents a list of owing accounts to Qt views as a flat nine-column table. setAccounts swaps in
 * the whole list inside a model reset, so attached views and proxies rebuild from scratch. Display
 * text comes from cells(), which the export also reuses, so grid and workbook agree. SortRole
 * hands back raw numbers for the owed amount, oldest month and days overdue, so a proxy sorts
 * those numerically instead of as text, while the other columns sort by their displayed text.
 */
#include "payments/ArrearsModel.h"

#include "charges/ChargeSheet.h"
#include "payments/PaymentTexts.h"
#include "support/Settlement.h"

void ArrearsModel::setAccounts(QList<Arrears::Account> accounts)
{
    // The reset has to open before the list is replaced, so that views drop their indexes into the
    // old rows first.
    beginResetModel();
    m_accounts = std::move(accounts);
    endResetModel();
}

qint64 ArrearsModel::totalOwed() const
{
    // Summed in cents as qint64, the same unit as each account's owed figure.
    qint64 total = 0;
    for (const Arrears::Account& account : m_accounts)
        total += account.owed;
    return total;
}

QStringList ArrearsModel::captions()
{
    // The order must match the Column enum, because exportList picks captions by Column value.
    return {QStringLiteral("单位"),     QStringLiteral("部门"),         QStringLiteral("工号"),
            QStringLiteral("姓名"),     QStringLiteral("铺位"),         QStringLiteral("状态"),
            QStringLiteral("欠费金额"), QStringLiteral("最早欠费月份"), QStringLiteral("逾期天数")};
}

QStringList ArrearsModel::cells(const Arrears::Account& account)
{
    return {account.unit,
            account.department,
            account.staffNumber,
            account.name,
            account.bed,
            PaymentTexts::stayText(account.current),
            Settlement::centsText(account.owed),
            account.oldestUnpaidMonth ? ChargeMonths::caption(*account.oldestUnpaidMonth) : QString(),
            QString::number(account.daysOverdue)};
}

int ArrearsModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has rows; any valid parent gets 0, which keeps the model flat.
    return parent.isValid() ? 0 : int(m_accounts.size());
}

int ArrearsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ArrearsModel::data(const QModelIndex& index, int role) const
{
    // The row bound check turns a stale index into an empty value rather than an out-of-range
    // access.
    if (!index.isValid() || index.row() >= m_accounts.size())
        return {};
    const Arrears::Account& account = m_accounts[index.row()];
    switch (role) {
    // QStringList::value yields an empty string for a column outside the nine cells.
    case Qt::DisplayRole: return cells(account).value(index.column());
    case SortRole:
        switch (index.column()) {
        case Owed: return account.owed;
        // An account with no unpaid month sorts as 0.
        case OldestMonth: return account.oldestUnpaidMonth.value_or(0);
        case DaysOverdue: return account.daysOverdue;
        // Text columns sort by the same string the grid shows.
        default: return cells(account).value(index.column());
        }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(index.column() == Owed || index.column() == DaysOverdue
                                       ? Qt::AlignRight | Qt::AlignVCenter
                                       : Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant ArrearsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return captions().value(section);
    // Vertical header sections are numbered from 1, so section 0 reads 1.
    return section + 1;
}
