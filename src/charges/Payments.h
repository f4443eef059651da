#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class Connection;

// Money paid in cash (收款): one row per receipt, only ever added to. A payment recorded by
// mistake is mended by a negative one with a memo saying why. Amounts are in cents.
namespace Payments {

struct Payment {
    qint64 residentId = 0; // client_into.id
    QDate date;            // the day paid
    qint64 amount = 0;     // negative: a mistaken payment taken back
    QString receipt;       // "SK20261215-001": the day recorded and its number that day
    QString operatorCode;
    QString memo;
    QDateTime recorded; // when it was written
};

// Records a payment of the resident in one transaction and returns it with its receipt number
// ("SK" + the recording day + "-" + one more than the day's highest, given one payment at a
// time). Refused (DatabaseError, nothing written) when the resident does not exist (a resident
// who has checked out may still pay), the amount is 0 or past what can be counted, the date is
// invalid or after today, a negative amount has no memo or would take the resident's payments
// below 0, or the memo is longer than 255 characters.
Payment record(Connection& connection, qint64 residentId, qint64 amountCents, QDate date, const QString& memo,
               const QString& operatorCode);

// Takes the lock under which payments are recorded today (and on a file the write lock), so that
// what a resident owes, read after it inside a transaction, stays true until that transaction
// ends: the check-out settling the months owed takes it before reading them.
void lockPayments(Connection& connection);

// The resident's payments by the day paid, then in the order recorded.
QList<Payment> ofResident(Connection& connection, qint64 residentId);

} // namespace Payments
