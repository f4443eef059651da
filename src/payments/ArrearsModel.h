#pragma once

#include "charges/Arrears.h"

#include <QAbstractTableModel>

// The rows of 欠费: every resident who owes, in the order the data layer gives. The figures sort
// as numbers (SortRole), the oldest unpaid month by its number.
class ArrearsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Unit, Department, StaffNumber, Name, Bed, Stay, Owed, OldestMonth, DaysOverdue, ColumnCount };
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit ArrearsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setAccounts(QList<Arrears::Account> accounts);
    const QList<Arrears::Account>& accounts() const { return m_accounts; }
    qint64 totalOwed() const;

    static QStringList captions();
    // A row's cells as the grid shows them.
    static QStringList cells(const Arrears::Account& account);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Arrears::Account> m_accounts;
};
