#pragma once

#include "payments/ResidentChoices.h"

#include <QAbstractTableModel>

// The payment window's list of residents: those that match the typed text, in the order read
// (who owes first), with what they owe.
class ResidentChoiceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, StaffNumber, Bed, Unit, Stay, Owed, ColumnCount };

    explicit ResidentChoiceModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setChoices(QList<ResidentChoice> choices);
    // Lists the residents whose name, staff number or bed holds the text.
    void setFilter(const QString& typed);
    const ResidentChoice* choiceAt(int row) const;
    // The row of the resident among those listed; -1 when not listed.
    int rowOf(qint64 residentId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void listMatching();

    QList<ResidentChoice> m_choices;
    QList<int> m_listed; // indexes into m_choices
    QString m_filter;
};
