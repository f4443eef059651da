#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Connection;

// What cash residents owe (欠费). A posted month's lines of residents who paid in cash at the
// posting (chargelines.fkfs "现金"), with the adjustments of those lines, are owed until paid;
// the lines of residents whose wages are deducted count as paid by payroll. A resident's
// payments are applied to the months oldest first, worked out again from all the rows at every
// reading: money paid beyond everything charged is kept as credit and so goes to the months
// posted after it. Amounts are in cents.
namespace Arrears {

// One posted month that charged the resident in cash.
struct OwedMonth {
    int month = 0;      // RentPeriods::monthNumber
    QDateTime posted;   // when the month was posted (chargemonths.posted)
    qint64 charged = 0; // the month's cash lines and their adjustments
    qint64 paid = 0;    // of the payments, what went to this month
    qint64 owed = 0;    // charged - paid; 0 for a month whose adjustments gave back more than it charged
};

struct Account {
    qint64 residentId = 0;
    QString name;            // xm
    QString unit;            // dw
    QString department;      // the name of bm_id's department
    QString staffNumber;     // cph
    QString bed;             // fwcode
    bool current = false;    // still checked in (istrue)
    QList<OwedMonth> months; // oldest first
    qint64 charged = 0;      // the months' sum
    qint64 paid = 0;         // the payments' sum
    qint64 owed = 0;         // the months' owed sum
    qint64 credit = 0;       // paid beyond everything charged, for the months posted later
    std::optional<int> oldestUnpaidMonth;
    int daysOverdue = 0; // from the oldest unpaid month's posting to `today`; 0 when nothing is owed
};

// A part of a payment and the month it goes to.
struct Settled {
    int month = 0;
    qint64 amount = 0;     // what of the payment goes to the month
    qint64 owedBefore = 0; // the month's owed before it
    bool settlesMonth() const { return amount == owedBefore; }
};

// The resident's account as of `today`. Throws DatabaseError when the resident does not exist.
Account accountOf(Connection& connection, qint64 residentId, QDate today = QDate::currentDate());

// Every resident who owes, checked in or checked out (one who left owing stays here until
// paid), of the unit and department when given (the unit compared whole, the department by
// its identifier), ordered by unit, department, staff number and name. Read with a few
// statements whatever the number of residents.
QList<Account> owing(Connection& connection, const QString& unit = {}, std::optional<qint64> departmentId = {},
                     QDate today = QDate::currentDate());

// The months a payment of `amount` settles on the account `before` it, oldest first, and how
// much of each; what is left over (amount minus their sum) becomes credit. None for an amount
// of 0 or less.
QList<Settled> settles(const Account& before, qint64 amount);

} // namespace Arrears
