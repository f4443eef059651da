/*
 * Builds the payment window's resident list from two reads: the accounts of those who owe, kept in
 * the order Arrears::owing returns, then every other row of client_into, sorted here.
 */
#include "payments/ResidentChoices.h"

#include "charges/Arrears.h"
#include "data/connection/Connection.h"
#include "data/connection/StatementRows.h"

#include <QHash>
#include <algorithm>

namespace ResidentChoices {

QList<ResidentChoice> read(Connection& connection)
{
    QList<ResidentChoice> owing;
    // Debtors' ids, so the full-table read skips them and nobody appears twice.
    QHash<qint64, qint64> owed;
    for (const Arrears::Account& account : Arrears::owing(connection)) {
        owing.append({account.residentId, account.name, account.staffNumber, account.bed, account.unit, account.current,
                      account.owed});
        owed.insert(account.residentId, account.owed);
    }
    QList<ResidentChoice> others;
    StatementRows rows(connection, QStringLiteral("SELECT id, xm, cph, fwcode, dw, istrue FROM client_into"));
    while (rows.next()) {
        const qint64 id = rows.integer(0);
        if (owed.contains(id))
            continue;
        // A nonzero istrue counts as checked in; these residents owe nothing.
        others.append({id, rows.text(1), rows.text(2), rows.text(3), rows.text(4), rows.integer(5) != 0, 0});
    }
    // Checked-in residents come first, then by name as QString::compare orders it, then by id so
    // that equal names keep a fixed order.
    std::sort(others.begin(), others.end(), [](const ResidentChoice& a, const ResidentChoice& b) {
        if (a.current != b.current)
            return a.current;
        if (const int c = a.name.compare(b.name); c != 0)
            return c < 0;
        return a.id < b.id;
    });
    return owing + others;
}

bool matches(const ResidentChoice& choice, const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return true;
    for (const QString* field : {&choice.name, &choice.staffNumber, &choice.bed})
        if (field->contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace ResidentChoices
