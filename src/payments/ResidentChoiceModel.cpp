/*
 * Table model over the residents offered for payment: m_choices holds all of them in the order
 * read, and m_listed holds the indexes of those matching the filter, so a row is a position in
 * m_listed. setChoices and setFilter both rebuild that index list inside a model reset, so
 * attached views drop their rows and selection before the list changes under them.
 */
#include "payments/ResidentChoiceModel.h"

#include "payments/PaymentTexts.h"
#include "support/Settlement.h"

#include <QBrush>

void ResidentChoiceModel::setChoices(QList<ResidentChoice> choices)
{
    beginResetModel();
    m_choices = std::move(choices);
    listMatching();
    endResetModel();
}

void ResidentChoiceModel::setFilter(const QString& typed)
{
    beginResetModel();
    m_filter = typed;
    listMatching();
    endResetModel();
}

void ResidentChoiceModel::listMatching()
{
    // Walks m_choices in order, so the filtered list keeps the read order and debtors stay first.
    m_listed.clear();
    for (int i = 0; i < m_choices.size(); ++i)
        if (ResidentChoices::matches(m_choices[i], m_filter))
            m_listed << i;
}

const ResidentChoice* ResidentChoiceModel::choiceAt(int row) const
{
    // A row outside the list, including the -1 that rowOf gives, yields null instead of failing;
    // the pointer refers into m_choices and lasts until setChoices replaces it.
    return row >= 0 && row < m_listed.size() ? &m_choices[m_listed[row]] : nullptr;
}

int ResidentChoiceModel::rowOf(qint64 residentId) const
{
    // Only listed rows are searched, so a resident hidden by the filter gives -1 even though it
    // was read.
    for (int row = 0; row < m_listed.size(); ++row)
        if (m_choices[m_listed[row]].id == residentId)
            return row;
    return -1;
}

int ResidentChoiceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_listed.size());
}

int ResidentChoiceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResidentChoiceModel::data(const QModelIndex& index, int role) const
{
    const ResidentChoice* choice = choiceAt(index.row());
    if (!choice)
        return {};
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Name: return choice->name;
        case StaffNumber: return choice->staffNumber;
        case Bed: return choice->bed;
        case Unit: return choice->unit;
        case Stay: return PaymentTexts::stayText(choice->current);
        // Someone who owes nothing gets an empty cell rather than 0.00, so only debtors stand out
        // in the red column.
        case Owed: return choice->owed > 0 ? Settlement::centsText(choice->owed) : QString();
        default: return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == Owed)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && index.column() == Owed)
        return QBrush(QColor(176, 32, 32));
    return {};
}

QVariant ResidentChoiceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    // The captions follow the order of the Column enum; a section past them gives an empty caption
    // through value().
    static const QStringList captions = {QStringLiteral("姓名"), QStringLiteral("工号"), QStringLiteral("铺位"),
                                         QStringLiteral("单位"), QStringLiteral("状态"), QStringLiteral("欠费")};
    return captions.value(section);
}
