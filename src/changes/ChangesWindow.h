#pragma once

#include "changes/ChangeStatements.h"
#include "controls/BrowseWindow.h"

#include <memory>

class ChangeRows;
class DataGrid;
class DataSource;
class Dataset;
class QCheckBox;
class QComboBox;
class QLineEdit;

// 操作记录, the administrators' view of the record of changes: who changed which bed,
// resident, check-out, department, event, contact or operator, or the settings, imported or
// restored, when and from which computer, newest first. Filtered by a range of days (the last
// 30 at first), an operator, a kind of record and a text (the row's identifier, or anything in
// what changed); a row's columns old and new side by side on a double-click or Enter; 导出数据
// as every list. Opened for one row (the register's and the check-out browse's 修改记录) it
// lists that row's history from its first write.
class ChangesWindow : public BrowseWindow {
    Q_OBJECT
public:
    explicit ChangesWindow(QWidget* parent = nullptr);
    ~ChangesWindow() override;

    // Only administrators see the record (as FunctionRights keeps the function theirs).
    static bool mayOpen();
    // Opens the window over `over`, modal, for the row's history; `caption` names the row to
    // the reader ("人员 张三"). Refused with a message for an operator who may not.
    static void showHistory(QWidget* over, const RecordedRow& row, const QString& caption);

    // Before the first show: the row whose history is listed.
    void setRow(const RecordedRow& row, const QString& caption);

    void prepareForShow();
    void search() override;
    void exportList() override;
    void showDetail();

private:
    void buildConditions();
    void buildGrid();
    void readOperators();
    ChangeFilter filter() const;

    QToolButton* detailButton;
    QLabel* operatorLabel;
    QComboBox* operatorCombo;
    QLabel* categoryLabel;
    QComboBox* categoryCombo;
    QLabel* recordLabel;
    QLineEdit* recordEdit;
    QCheckBox* rowOnlyCheck; // shown for one row's history
    DataGrid* changesGrid;

    RecordedRow m_row;
    Dataset* m_rows = nullptr;
    DataSource* m_source = nullptr;
    // Shared with the grid's columns and any export of them, which may outlive the window.
    std::shared_ptr<ChangeRows> m_texts;
};
