#pragma once

#include "residents/CheckOutPanel.h"
#include "stays/BedMoves.h"
#include "support/FunctionCodes.h"

#include <QDialog>
#include <QString>
#include <QTime>

// What the resident register hands to the check-out window: the focused resident's values, as
// texts, in this order.
struct CheckOutHandOver {
    QString residentId;
    QString name;
    QString bedNumber;
    QString staffNumber;
    QString unit;
    QString classification;
    QString checkInDate; // "yyyy-MM-dd"
    QString monthlyRent;
    QString charge1;
    QString charge2;
    QString charge3;
    QString charge4;
    QString stayNotes;
    QString accountNumber;
    QString department; // the department's name
    QString deposit;
    QString freeRentEnd; // "yyyy-MM-dd", the end of the rent-free period; empty: none
};

// The check-out window: adds one check-out row (tf1) for a current resident on the data
// module's shared check-out query, settles the rent since the settlement day, the charges and
// the deposit, and on 确认退房 records the check-out, ends the stay and frees the bed when
// nobody else holds it, all in one transaction.
class CheckOutWindow : public QDialog {
    Q_OBJECT
public:
    explicit CheckOutWindow(QWidget* parent = nullptr);
    ~CheckOutWindow() override;

    // Given after creating the window and before showing it.
    void setHandOver(const CheckOutHandOver& values) { m_handOver = values; }

    void prepareForShow();
    // 确认退房: records the check-out, then closes the window.
    void save();
    // Records the check-out in one transaction, or nothing with a message saying why; true when
    // it was recorded.
    bool recordCheckOut();
    void amountLeft(DBEdit* edit);
    void totalLeft();
    void checkOutDateLeft();
    // Drops a check-out row not confirmed and makes the function current at opening current again.
    void restoreSharedState();

private:
    // Writes the rent due for the check-out date now in the row; false (with `problems` filled)
    // when the settlement day or the monthly rent is unusable.
    bool computeRent(QStringList& problems);
    // Reads what the resident owes of posted cash months into the row (以前欠费); false (with
    // `problems` filled) when it cannot be read.
    bool readOwed(QStringList& problems);
    // The resident's bed, rent and charges as the register handed them over.
    BedTerms currentTerms() const;
    // The custom charges due for the period of the check-out date.
    std::array<QString, 4> chargesOfPeriod(QDate checkOut) const;
    // Writes the total of the amounts now in the row; false when one is no amount.
    bool computeTotal();
    // The check-out date is present and not before the check-in date; otherwise says so when
    // asked to report.
    bool checkOutDateAcceptable(bool report);

    CheckOutHandOver m_handOver;
    // Cents owed when the window opened (negative: paid ahead), settled with the check-out.
    qint64 m_owed = 0;
    bool m_owedRead = false;
    CheckOutPanel m_panel;
    // This window's check-out row waits in the shared query for 确认退房.
    bool m_rowPending = false;
    // The time of day the check-out was opened at: the date edit takes a day only, and a day
    // typed or picked there keeps this time.
    QTime m_checkOutTime;
    // The function that was current when the window opened: current again when it goes.
    FunctionCode m_codeAtOpen;
};
