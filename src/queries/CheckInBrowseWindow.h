#pragma once

#include "queries/BrowseWindow.h"

class DataGrid;
class QLineEdit;

// The check-in browse: every check-in (全部数据, current ones highlighted) or the current
// residents checked in within the picked days whose bed number, name, staff number and unit
// contain the typed texts (数据查询), on the data module's shared check-in query.
class CheckInBrowseWindow : public BrowseWindow {
    Q_OBJECT
public:
    explicit CheckInBrowseWindow(QWidget* parent = nullptr);

    void prepareForShow();
    void ToolButton1Click();
    void btnRefreshClick() override;
    void btnExcelClick() override;

private:
    void buildGrid();

    QLineEdit* Edit2; // bed number
    QLineEdit* Edit3; // name
    QLineEdit* Edit4; // staff number
    QLineEdit* Edit1; // unit
    DataGrid* cxGrid2;
};
