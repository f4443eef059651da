#include "charges/Payments.h"

#include "charges/StoredCents.h"
#include "data/connection/Connection.h"
#include "data/connection/StatementRows.h"
#include "data/dataset/Transaction.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/ValueConversion.h"
#include "data/schema/Schema.h"
#include "support/Settlement.h"

namespace Payments {

namespace {

// A payment of a billion yuan or more is a typing mistake; sums of such would pass what the
// tables' amounts are counted with.
constexpr qint64 kLargestCents = 100'000'000'000 - 1;
constexpr int kMemoLength = 255;

// "SK20261215-": the day's receipt numbers begin with it.
QString receiptPrefix(const QDate& day)
{
    return QStringLiteral("SK") + day.toString(QStringLiteral("yyyyMMdd")) + u'-';
}

// Two clerks recording at once would read the same highest number: the day's receipts are given
// one payment at a time, until the one that took a number is kept or undone. A file's
// transaction takes the write lock first: a second program on the file then waits here too,
// rather than reading the same number and failing at its write.
void lockReceipts(Connection& connection, const QDate& day)
{
    if (!connection.onServer())
        connection.engine().lockForWriting(Schema::paymentsTable());
    connection.lockKey(QStringLiteral("payment receipts ") + receiptPrefix(day));
}

// The day's next receipt number, under lockReceipts. The day's numbers are found by their
// prefix (the unique index on the number) and compared as numbers, so that 1000 follows 999;
// "." is the character after "-", so the range holds the prefix's numbers. A number with other
// characters in it is not one this program gave (and no number to a server).
QString nextReceipt(Connection& connection, const QDate& day)
{
    const QString prefix = receiptPrefix(day);
    const qint64 highest =
        connection
            .firstValue(QStringLiteral("SELECT max(CAST(substr(receipt, 12) AS BIGINT)) FROM payments"
                                       " WHERE receipt >= ?1 AND receipt < ?2"
                                       " AND length(receipt) > 11 AND trim(substr(receipt, 12), '0123456789') = ''"),
                        {prefix, prefix.chopped(1) + u'.'})
            .toLongLong();
    return prefix + QStringLiteral("%1").arg(highest + 1, 3, 10, QLatin1Char('0'));
}

qint64 paidBy(Connection& connection, qint64 residentId)
{
    StatementRows rows(connection, QStringLiteral("SELECT sum(amount) FROM payments WHERE clientid = ?1"),
                       {residentId});
    return rows.next() ? StoredCents::of(rows, 0) : 0;
}

QString yuanText(qint64 cents)
{
    return Settlement::centsText(cents);
}

} // namespace

Payment record(Connection& connection, qint64 residentId, qint64 amountCents, QDate date, const QString& memo,
               const QString& operatorCode)
{
    const QString note = memo.trimmed();
    if (amountCents == 0)
        throw DatabaseError(QStringLiteral("收款金额不能为 0。"));
    if (amountCents > kLargestCents || amountCents < -kLargestCents)
        throw DatabaseError(QStringLiteral("收款金额 %1 元太大，请核对。").arg(yuanText(amountCents)));
    if (!date.isValid())
        throw DatabaseError(QStringLiteral("收款日期无效。"));
    const QDateTime now = QDateTime::currentDateTime();
    if (date > now.date())
        throw DatabaseError(QStringLiteral("收款日期 %1 晚于今天，不能记下。").arg(date.toString(Qt::ISODate)));
    if (amountCents < 0 && note.isEmpty())
        throw DatabaseError(QStringLiteral("负数的金额用来冲减记错的收款，请在备注里写明原因。"));
    if (note.size() > kMemoLength)
        throw DatabaseError(QStringLiteral("备注最多 %1 个字。").arg(kMemoLength));

    Payment payment;
    payment.residentId = residentId;
    payment.date = date;
    payment.amount = amountCents;
    payment.operatorCode = operatorCode;
    payment.memo = note;
    payment.recorded =
        ValueConversion::naive(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    try {
        Transaction writes(connection);
        lockReceipts(connection, payment.recorded.date());
        if (!connection.hasRow(QStringLiteral("SELECT 1 FROM client_into WHERE id = ?1"), {residentId}))
            throw DatabaseError(QStringLiteral("没有编号为 %1 的住户。").arg(residentId));
        // Under the day's lock: another clerk's payment of this resident waits, so the sum
        // read stays true until this one is kept.
        if (amountCents < 0) {
            const qint64 paid = paidBy(connection, residentId);
            if (paid + amountCents < 0)
                throw DatabaseError(QStringLiteral("这位住户的收款合计只有 %1 元，不能冲减 %2 元。")
                                        .arg(yuanText(paid), yuanText(-amountCents)));
        }
        payment.receipt = nextReceipt(connection, payment.recorded.date());
        connection.run(QStringLiteral("INSERT INTO payments(clientid, paydate, amount, receipt, operatorcode, memo,"
                                      " recorded) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
                       {residentId, ValueConversion::dateTimeToStorage(ValueConversion::naive(date)),
                        double(amountCents) / 100.0, payment.receipt, operatorCode, note,
                        ValueConversion::dateTimeToStorage(payment.recorded)});
        writes.commit();
    } catch (const DatabaseError& error) {
        // The unique index is the last guard of the numbers: a number given twice all the same
        // is said as what it is.
        if (!error.connectionLost() && !payment.receipt.isEmpty() &&
            (error.message().contains(QLatin1String("payments_receipt")) ||
             error.message().contains(QLatin1String("payments.receipt"))))
            throw DatabaseError(QStringLiteral("收据号 %1 已被同时记下的另一笔收款占用，这笔收款没有记下，请再试一次。")
                                    .arg(payment.receipt));
        throw;
    }
    return payment;
}

void lockPayments(Connection& connection)
{
    lockReceipts(connection, QDate::currentDate());
}

QList<Payment> ofResident(Connection& connection, qint64 residentId)
{
    QList<Payment> payments;
    StatementRows rows(connection,
                       QStringLiteral("SELECT paydate, amount, receipt, operatorcode, memo, recorded FROM payments"
                                      " WHERE clientid = ?1 ORDER BY paydate, recorded, %1")
                           .arg(connection.rowKey()),
                       {residentId});
    while (rows.next()) {
        Payment payment;
        payment.residentId = residentId;
        payment.date = ValueConversion::parseDateTime(rows.text(0)).date();
        payment.amount = StoredCents::of(rows, 1);
        payment.receipt = rows.text(2);
        payment.operatorCode = rows.text(3);
        payment.memo = rows.text(4);
        payment.recorded = ValueConversion::parseDateTime(rows.text(5));
        payments.append(payment);
    }
    return payments;
}

} // namespace Payments
