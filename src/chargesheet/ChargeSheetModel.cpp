/*
 * A table model over one charge sheet. setSheet copies the sheet, builds the grouped rows (lines,
 * subtotals, total) from that copy and takes the column captions, all within one model reset.
 * data() takes cell texts and the subtotal and short-line tests from ChargeSheetTexts, and adds
 * alignment, bold, background colours and red text.
 */
#include "chargesheet/ChargeSheetModel.h"

#include "chargesheet/ChargeSheetTexts.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace {

// Backgrounds for subtotal and total rows, short lines and adjustment lines.
const QColor kSubtotal(232, 232, 232);
const QColor kShortLine(255, 246, 214);
const QColor kAdjustment(226, 238, 252);

} // namespace

ChargeSheetModel::ChargeSheetModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Before any sheet is set, the header shows the captions without custom charge names.
    m_captions = ChargeSheetTexts::captions({});
    m_bold.setBold(true);
}

void ChargeSheetModel::setSheet(const ChargeSheet& sheet, const QStringList& chargeCaptions)
{
    beginResetModel();
    m_sheet = sheet;
    // Made after the copy: the rows point into this model's own lines.
    m_rows = groupedRows(m_sheet);
    m_captions = ChargeSheetTexts::captions(chargeCaptions);
    endResetModel();
    // The captions may change with chargeCaptions, so every column's header is announced again.
    emit headerDataChanged(Qt::Horizontal, 0, ChargeSheetTexts::ColumnCount - 1);
}

void ChargeSheetModel::clear()
{
    beginResetModel();
    // The rows go first because they point into m_sheet; m_captions stays, so the headers keep the
    // last sheet's names.
    m_rows.clear();
    m_sheet = {};
    endResetModel();
}

const ChargeLine* ChargeSheetModel::lineAt(int row) const
{
    // Subtotal and total rows and rows out of range give nullptr.
    if (row < 0 || row >= m_rows.size() || m_rows[row].kind != ChargeSheetRow::Kind::Line)
        return nullptr;
    return m_rows[row].line;
}

int ChargeSheetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ChargeSheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ChargeSheetTexts::ColumnCount;
}

QVariant ChargeSheetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ChargeSheetRow& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    // The cells are made again on each call; a column past the list gives an empty value.
    case Qt::ToolTipRole: return ChargeSheetTexts::cells(row).value(index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ChargeSheetTexts::isFigure(index.column()) ? Qt::AlignRight | Qt::AlignVCenter
                                                                              : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole: return ChargeSheetTexts::isSubtotal(row) ? QVariant(m_bold) : QVariant();
    case Qt::BackgroundRole:
        if (ChargeSheetTexts::isSubtotal(row))
            return QBrush(kSubtotal);
        // Subtotals are tested first, so row.line is read only for line rows; an adjustment line
        // is never coloured as short.
        if (row.line->kind == ChargeLine::Kind::Adjustment)
            return QBrush(kAdjustment);
        if (ChargeSheetTexts::isShortLine(row))
            return QBrush(kShortLine);
        return {};
    case Qt::ForegroundRole:
        if (row.kind == ChargeSheetRow::Kind::Line && !row.line->problem.isEmpty())
            return QBrush(Qt::red);
        return {};
    default: return {};
    }
}

QVariant ChargeSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_captions.value(section);
    // Vertical headers number the rows from 1, subtotal and total rows included.
    return section + 1;
}
