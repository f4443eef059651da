#pragma once

#include "charges/ChargeSheet.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QStringList>

// The grid's rows of a charge sheet: the lines and adjustments by unit and department with
// their subtotals and the grand total (groupedRows); subtotals bold on grey, lines of fewer than
// 30 days on a soft yellow, adjustments on a soft blue, a line whose amount is no number in red.
class ChargeSheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ChargeSheetModel(QObject* parent = nullptr);

    void setSheet(const ChargeSheet& sheet, const QStringList& chargeCaptions);
    void clear();
    // The font of the grid: subtotals are its bold.
    void setFont(const QFont& font)
    {
        m_bold = font;
        m_bold.setBold(true);
    }
    const ChargeSheet& sheet() const { return m_sheet; }
    const QList<ChargeSheetRow>& rows() const { return m_rows; }
    // The line of a grid row (a charge or an adjustment); nullptr for a subtotal or no row.
    const ChargeLine* lineAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ChargeSheet m_sheet;
    QList<ChargeSheetRow> m_rows; // point into m_sheet's lines
    QStringList m_captions;
    QFont m_bold;
};
