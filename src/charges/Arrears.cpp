/*
 * Works out cash residents' arrears from the database at every call. cashMonths sums each
 * resident's cash charge and adjustment lines per posted month, paymentSums totals each resident's
 * payments, and settle spreads the payments over the months in list order to fill an Account.
 * accountOf runs the queries filtered to one resident. owing reads all months and payments once,
 * then keeps the residents with a cash line whose settled account owes something, sorted. settles
 * splits a new payment over an account's owed months without touching the database.
 */
#include "charges/Arrears.h"

#include "charges/ChargeSheet.h"
#include "charges/StoredCents.h"
#include "data/connection/Connection.h"
#include "data/connection/StatementRows.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/ValueConversion.h"

#include <QHash>
#include <algorithm>

namespace Arrears {

namespace {

const QString kCash = QStringLiteral("现金");
const QString kCharge = QStringLiteral("入账");
const QString kAdjustment = QStringLiteral("调整");

// The months that charged residents in cash, each resident's oldest first: one resident's, or
// everyone's when none is named. The lines' payment method is the one at posting, and an
// adjustment carries its line's.
QHash<qint64, QList<OwedMonth>> cashMonths(Connection& connection, std::optional<qint64> residentId)
{
    // The inner join drops any line whose period has no chargemonths row. Placeholders ?1 to ?3
    // are fixed, and ?4 is appended only when a resident is named. The result is ordered by
    // resident, then period, and each resident's list is built in that order.
    QString sql = QStringLiteral("SELECT l.clientid, l.period, m.posted, sum(l.hj) FROM chargelines l"
                                 " JOIN chargemonths m ON m.period = l.period"
                                 " WHERE l.fkfs = ?1 AND l.kind IN (?2, ?3)");
    QVariantList values{kCash, kCharge, kAdjustment};
    if (residentId) {
        sql += QStringLiteral(" AND l.clientid = ?4");
        values << *residentId;
    }
    sql += QStringLiteral(" GROUP BY l.clientid, l.period, m.posted ORDER BY l.clientid, l.period");
    QHash<qint64, QList<OwedMonth>> months;
    StatementRows rows(connection, sql, values);
    while (rows.next()) {
        const std::optional<int> month = ChargeMonths::parse(rows.text(1));
        // A period that ChargeMonths::parse rejects (not year-month, or a year before 1900) is
        // skipped, so its amount is neither charged nor owed.
        if (!month)
            continue;
        OwedMonth owed;
        owed.month = *month;
        owed.posted = ValueConversion::parseDateTime(rows.text(2));
        owed.charged = StoredCents::of(rows, 3);
        months[rows.integer(0)].append(owed);
    }
    return months;
}

QHash<qint64, qint64> paymentSums(Connection& connection, std::optional<qint64> residentId)
{
    QHash<qint64, qint64> sums;
    StatementRows rows(connection,
                       residentId ? QStringLiteral("SELECT clientid, sum(amount) FROM payments WHERE clientid = ?1"
                                                   " GROUP BY clientid")
                                  : QStringLiteral("SELECT clientid, sum(amount) FROM payments GROUP BY clientid"),
                       residentId ? QVariantList{*residentId} : QVariantList{});
    while (rows.next())
        sums.insert(rows.integer(0), StoredCents::of(rows, 1));
    return sums;
}

// The LEFT JOIN keeps a resident whose bm_id matches no baseinfo row of that flag; the department
// column is then null.
const QString kResidentColumns =
    QStringLiteral("SELECT c.id, c.xm, c.dw, d.name, c.cph, c.fwcode, c.istrue FROM client_into c"
                   " LEFT JOIN baseinfo d ON d.flag = 3 AND d.id = c.bm_id");

Account accountOfRow(const StatementRows& rows)
{
    Account account;
    account.residentId = rows.integer(0);
    account.name = rows.text(1);
    account.unit = rows.text(2);
    account.department = rows.text(3);
    account.staffNumber = rows.text(4);
    account.bed = rows.text(5);
    account.current = rows.integer(6) != 0;
    return account;
}

// The payments applied to the months oldest first. A month whose adjustments gave back more than
// it charged adds what it gave back to the money for the others. Payments never sum below 0
// (Payments::record refuses it).
void settle(Account& account, QList<OwedMonth> months, qint64 paid, const QDate& today)
{
    account.paid = paid;
    // For example, months charging 100, -30 and 200 with 50 paid give charged 270 and money 80.
    // The first month gets 80 and owes 20, the second owes 0, and the third owes 200. Total owed
    // is 220, the oldest unpaid month is the first, and credit is 0.
    qint64 money = paid;
    for (const OwedMonth& month : std::as_const(months)) {
        account.charged += month.charged;
        if (month.charged < 0)
            money -= month.charged;
    }
    for (OwedMonth& month : months) {
        month.paid = month.charged > 0 ? std::clamp<qint64>(money, 0, month.charged) : 0;
        money -= month.paid;
        month.owed = std::max<qint64>(month.charged - month.paid, 0);
        account.owed += month.owed;
        if (month.owed > 0 && !account.oldestUnpaidMonth) {
            account.oldestUnpaidMonth = month.month;
            // Floored at 0, so a posting dated after `today` counts as not yet overdue.
            account.daysOverdue = std::max<qint64>(month.posted.date().daysTo(today), 0);
        }
    }
    // What is left after every month is credit. With one month of 100 and 150 paid, the credit is
    // 50.
    account.credit = std::max<qint64>(money, 0);
    account.months = std::move(months);
}

} // namespace

Account accountOf(Connection& connection, qint64 residentId, QDate today)
{
    StatementRows rows(connection, kResidentColumns + QStringLiteral(" WHERE c.id = ?1"), {residentId});
    if (!rows.next())
        throw DatabaseError(QStringLiteral("没有编号为 %1 的住户。").arg(residentId));
    Account account = accountOfRow(rows);
    // A resident with no cash months or no payments gets an empty list or 0 from value(), and then
    // owes nothing.
    settle(account, cashMonths(connection, residentId).value(residentId),
           paymentSums(connection, residentId).value(residentId), today);
    return account;
}

QList<Account> owing(Connection& connection, const QString& unit, std::optional<qint64> departmentId, QDate today)
{
    // Read once for everyone, so the loop below makes no query per resident.
    const QHash<qint64, QList<OwedMonth>> months = cashMonths(connection, std::nullopt);
    const QHash<qint64, qint64> paid = paymentSums(connection, std::nullopt);
    QString sql =
        kResidentColumns + QStringLiteral(" WHERE c.id IN (SELECT clientid FROM chargelines WHERE fkfs = ?1)");
    QVariantList values{kCash};
    if (!unit.isEmpty()) {
        values << unit;
        // Placeholders are numbered by the list's size after each append. A unit alone or a
        // department alone is ?2; both together are ?2 and ?3.
        sql += QStringLiteral(" AND c.dw = ?%1").arg(values.size());
    }
    if (departmentId) {
        values << *departmentId;
        sql += QStringLiteral(" AND c.bm_id = ?%1").arg(values.size());
    }
    QList<Account> accounts;
    StatementRows rows(connection, sql, values);
    while (rows.next()) {
        Account account = accountOfRow(rows);
        settle(account, months.value(account.residentId), paid.value(account.residentId), today);
        if (account.owed > 0)
            accounts.append(std::move(account));
    }
    // QString::compare is case-sensitive. The final tie-break on residentId gives a fixed order
    // for equal texts.
    std::sort(accounts.begin(), accounts.end(), [](const Account& a, const Account& b) {
        for (const auto& [x, y] : {std::pair{&a.unit, &b.unit}, std::pair{&a.department, &b.department},
                                   std::pair{&a.staffNumber, &b.staffNumber}, std::pair{&a.name, &b.name}})
            if (const int c = x->compare(*y); c != 0)
                return c < 0;
        return a.residentId < b.residentId;
    });
    return accounts;
}

QList<Settled> settles(const Account& before, qint64 amount)
{
    QList<Settled> settled;
    // Walks the months in account order, skips those owing nothing, and caps each part at the
    // month's owed. With months owing 20, 0 and 200, a payment of 100 gives 20 (settling that
    // month) and then 80; a payment of 300 gives 20 and 200, leaving 80 unlisted.
    for (const OwedMonth& month : before.months) {
        if (amount <= 0)
            break;
        if (month.owed <= 0)
            continue;
        const qint64 part = std::min(amount, month.owed);
        settled.append({month.month, part, month.owed});
        amount -= part;
    }
    return settled;
}

} // namespace Arrears
