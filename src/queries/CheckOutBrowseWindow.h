#pragma once

#include "controls/BrowseWindow.h"

#include <memory>

class DataGrid;
class QLineEdit;
class QSpinBox;
class StayLookup;

// The check-out browse: the check-outs dated within a range of months whose bed number contains
// the typed text, on the data module's shared check-out query, with the education, sex and
// household place of each row's stay; 修改退房 corrects the selected check-out.
class CheckOutBrowseWindow : public BrowseWindow {
    Q_OBJECT
public:
    explicit CheckOutBrowseWindow(QWidget* parent = nullptr);
    ~CheckOutBrowseWindow() override;

    void prepareForShow();
    void search() override;
    void exportList() override;
    void edit();
    void printSlip();
    void showHistory();

private:
    void buildGrid();

    QSpinBox* startYearSpin;
    QSpinBox* startMonthSpin;
    QSpinBox* endYearSpin;
    QSpinBox* endMonthSpin;
    QLineEdit* quickFindBedEdit;
    QToolButton* editButton; // 修改退房
    QToolButton* printSlipButton;
    QToolButton* historyButton; // 修改记录
    DataGrid* checkOutsGrid;
    // Shared with the grid's columns and any export of them, which may outlive the window.
    std::shared_ptr<StayLookup> m_stays;
};
