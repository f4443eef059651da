#pragma once

#include "charges/Arrears.h"
#include "charges/Payments.h"

#include <QDialog>
#include <optional>

class BitButton;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;
class QTableWidget;
class ResidentChoiceModel;

// 收款: a cash payment of a resident, checked in or checked out. The residents are read off the
// user-interface thread and found by name, staff number or bed, those who owe first with what
// they owe; the chosen resident's account shows the owed months oldest first, the credit and
// the past payments with their receipt numbers. 确认收款 asks once and records the payment,
// then shows what it settled and offers its receipt (收据) for printing. A refusal is shown as
// the data layer words it, and what was typed stays.
class PaymentWindow : public QDialog {
    Q_OBJECT
public:
    explicit PaymentWindow(QWidget* parent = nullptr);

    // Shows the resident's account and picks the resident in the list once it is read.
    void openOn(qint64 residentId);
    void pay();
    // The receipt of the payment last recorded here.
    void printReceipt();

    // The resident whose account is shown.
    std::optional<qint64> shownResident() const;
    // False while the residents are being read.
    bool residentsRead() const { return m_residentsRead; }

private:
    QWidget* buildFinder();
    QWidget* buildAccount();
    void readResidents();
    void residentPicked();
    void showAccount(qint64 residentId);
    void showNoAccount();
    void enableButtons();

    QLineEdit* findEdit;
    QTableView* residentsGrid;
    QLabel* residentLabel;
    QTableWidget* monthsGrid;
    QLabel* summaryLabel;
    QTableWidget* paymentsGrid;
    QLineEdit* amountEdit;
    QDateEdit* dateEdit;
    QLineEdit* memoEdit;
    QLabel* resultLabel;
    BitButton* payButton;
    BitButton* printButton;
    BitButton* closeButton;
    QLabel* statusLabel;

    ResidentChoiceModel* m_choices;
    std::optional<Arrears::Account> m_account;
    std::optional<qint64> m_wanted; // to be picked in the list once read
    bool m_residentsRead = false;
    bool m_working = false;
    // The payment last recorded here, for its receipt.
    struct Recorded {
        Payments::Payment payment;
        Arrears::Account after;
        QList<Arrears::Settled> settled;
    };
    std::optional<Recorded> m_last;
};
