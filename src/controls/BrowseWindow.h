#pragma once

#include <QDialog>

class QDateEdit;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

// What the browse windows share: a tool bar with 导出数据, 本期查询 and a hidden 历史查询, the
// condition box "查询条件" with the two date pickers, and the client area that each window fills
// with its grid. The check-in and check-out browse show rows of the data module's shared
// queries; the record of changes (操作记录) reads rows of its own.
class BrowseWindow : public QDialog {
    Q_OBJECT
public:
    explicit BrowseWindow(QWidget* parent = nullptr);

    // Both pickers on the current date, then 本期查询.
    void prepareForShow();

protected:
    virtual void exportList() = 0;
    virtual void search() = 0;

    // A flat tool button with its caption under the image, placed after the others.
    QToolButton* addToolButton(const QString& name, const QString& caption, const QIcon& icon);
    // A control of the condition box, placed after the others.
    void addCondition(QWidget* control);
    // A caption label with its buddy, placed in the condition box.
    QLabel* addConditionLabel(const QString& name, const QString& caption, QWidget* buddy);
    // The window's grid, filling the client area.
    void setClientWidget(QWidget* widget);

    QToolButton* exportButton;
    QFrame* searchSeparator; // each separator stands before the button it is named for
    QToolButton* searchButton;
    QFrame* showAllSeparator;
    QToolButton* showAllButton; // 历史查询
    QGroupBox* conditionsBox;
    QLabel* startDateLabel;
    QDateEdit* startDateEdit;
    QLabel* endDateLabel;
    QDateEdit* endDateEdit;

private:
    QFrame* addSeparator(const QString& name);

    QVBoxLayout* m_layout;
    QHBoxLayout* m_tools;
    QHBoxLayout* m_conditions;
};
