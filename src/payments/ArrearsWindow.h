#pragma once

#include <QDialog>
#include <optional>

class ArrearsModel;
class BitButton;
class QComboBox;
class QLabel;
class QSortFilterProxyModel;
class QTableView;

// 欠费: every resident who owes, checked in or checked out, read off the user-interface thread:
// unit, department, staff number, name, bed, whether still checked in, what is owed, the oldest
// unpaid month and the days since it was posted; filtered by unit and department, with a total
// line. 收款 (or Enter, or a double click) opens the payment window on the focused resident,
// 导出数据 writes the list to the export workbook.
class ArrearsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ArrearsWindow(QWidget* parent = nullptr);

    void reload();
    void payFocused();
    void exportList();

    // False while the list is being read.
    bool listRead() const { return m_read; }
    // The resident of the grid's current row.
    std::optional<qint64> focusedResident() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildToolbar();
    void fillFilters();
    void enableButtons();

    QComboBox* unitCombo;
    QComboBox* departmentCombo;
    BitButton* refreshButton;
    BitButton* payButton;
    BitButton* exportButton;
    BitButton* closeButton;
    QLabel* statusLabel;
    QTableView* arrearsGrid;
    QLabel* totalLabel;

    ArrearsModel* m_model;
    QSortFilterProxyModel* m_sorted;
    bool m_read = false;
    bool m_loading = false;
    bool m_loadAgain = false;
};
