#pragma once

#include "controls/BrowseWindow.h"

class DataGrid;
class QLineEdit;
class QToolButton;

// The check-in browse: every check-in (全部数据, current ones highlighted) or the current
// residents checked in within the picked days whose bed number, name, staff number and unit
// contain the typed texts (数据查询), on the data module's shared check-in query.
class CheckInBrowseWindow : public BrowseWindow {
    Q_OBJECT
public:
    explicit CheckInBrowseWindow(QWidget* parent = nullptr);

    void prepareForShow();
    void showAll();
    void search() override;
    void exportList() override;
    // 调宿记录 of the focused check-in.
    void showMoves();

private:
    void buildGrid();

    QLineEdit* quickFindBedEdit;
    QLineEdit* quickFindNameEdit;
    QLineEdit* quickFindStaffNumberEdit;
    QLineEdit* quickFindUnitEdit;
    DataGrid* checkInsGrid;
    QToolButton* movesButton;
};
