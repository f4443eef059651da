#pragma once

#include "data/OperatorRoster.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// 操作员管理: the list of operators with their roles and states; an administrator adds an
// operator, renames one, resets a password, disables or enables one and makes one an
// administrator or a clerk. Each change is written at once (OperatorRoster) and the list read
// again; a refused change leaves the list and what was typed as they were.
class OperatorsDialog : public QDialog {
    Q_OBJECT
public:
    explicit OperatorsDialog(QWidget* parent = nullptr);

    void addOperator();
    void renameOperator();
    void resetPassword();
    void toggleEnabled();
    void toggleRole();

private:
    void prepareForShow();
    // Reads the operators again and selects the row of the key (the first row when it is gone).
    void refresh(qint64 selectRowid);
    void selectionChanged();
    // The operator of the selected row; null when none is selected.
    const OperatorEntry* selected() const;
    // Shows a refusal; true when the change was made.
    bool changeMade(const QString& refusal);

    QList<OperatorEntry> m_operators;

    QTableWidget* operatorsGrid;
    QGroupBox* newOperatorBox;
    QLineEdit* codeEdit;
    QLineEdit* nameEdit;
    QLineEdit* passwordEdit;
    QLineEdit* confirmPasswordEdit;
    QCheckBox* administratorCheck;
    QPushButton* addButton;
    QGroupBox* selectedOperatorBox;
    QLineEdit* newNameEdit;
    QPushButton* renameButton;
    QLineEdit* newPasswordEdit;
    QLineEdit* confirmNewPasswordEdit;
    QPushButton* resetPasswordButton;
    QPushButton* toggleEnabledButton;
    QPushButton* toggleRoleButton;
    QPushButton* closeButton;
};
