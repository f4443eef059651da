/*
 * Turns one amount cell, held in yuan, into cents by the kind the row reports: null counts 0, an
 * integer or real is range-checked and scaled, and text is parsed by Settlement::cents.
 */
#include "charges/StoredCents.h"

#include "data/connection/StatementRows.h"
#include "data/engine/DatabaseError.h"
#include "support/Settlement.h"

#include <cmath>

namespace StoredCents {

qint64 of(const StatementRows& rows, int column)
{
    switch (rows.kind(column)) {
    case StatementRows::Kind::Null: return 0;
    case StatementRows::Kind::Integer: {
        const qint64 value = rows.integer(column);
        // A bound of 10^13 yuan keeps value * 100 under 10^15, far inside qint64; 12 yields 1200.
        if (value > -10'000'000'000'000 && value < 10'000'000'000'000)
            return value * 100;
        throw DatabaseError(QStringLiteral("金额“%1”超出可以计算的范围").arg(value));
    }
    case StatementRows::Kind::Real: {
        const double value = rows.real(column);
        if (std::isfinite(value) && std::fabs(value) < 1e13)
            return Settlement::centsOfStored(value);
        throw DatabaseError(QStringLiteral("金额“%1”超出可以计算的范围").arg(QString::number(value, 'g', 15)));
    }
    // Text leaves the switch and is parsed below; a text that does not parse throws.
    case StatementRows::Kind::Text: break;
    }
    const QString text = rows.text(column);
    if (const std::optional<qint64> cents = Settlement::cents(text))
        return *cents;
    throw DatabaseError(QStringLiteral("金额“%1”不是数字").arg(text));
}

} // namespace StoredCents
