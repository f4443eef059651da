#pragma once

#include <QDialog>

struct ChangeRow;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// One row of the record of changes in full: who, when, from which computer, which row, and
// each column the write changed side by side (项目, 原值, 新值); an event's description.
class ChangeDetailDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangeDetailDialog(const ChangeRow& row, QWidget* parent = nullptr);

private:
    QLabel* changedLabel;
    QLabel* operatorLabel;
    QLabel* computerLabel;
    QLabel* categoryLabel;
    QLabel* actionLabel;
    QLabel* recordLabel;
    QTableWidget* itemsTable;        // a row's write
    QPlainTextEdit* descriptionMemo; // an event
    QPushButton* closeButton;
};
