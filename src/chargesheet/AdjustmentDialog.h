#pragma once

#include "charges/ChargeSheet.h"

#include <QDialog>

class BitButton;
class Connection;
class QLabel;
class QLineEdit;

// 调整: a correction of a posted month for one resident, an amount (negative takes off) and the
// reason, written as a line of its own (ChargeSheets::addAdjustment). What was typed stays
// when it is refused.
class AdjustmentDialog : public QDialog {
    Q_OBJECT
public:
    AdjustmentDialog(Connection& connection, int month, const ChargeLine& line, QWidget* parent = nullptr);

    void save();
    const ChargeLine& written() const { return m_written; }

private:
    QLabel* residentLabel;
    QLineEdit* amountEdit;
    QLineEdit* reasonEdit;
    BitButton* saveButton;
    BitButton* cancelButton;

    Connection& m_connection;
    int m_month;
    ChargeLine m_line;
    ChargeLine m_written;
};
