#pragma once

#include <QtGlobal>

class StatementRows;

namespace StoredCents {

// An amount column of the current row (yuan, as the tables hold money) in cents; a null counts
// 0. Throws DatabaseError for a value that is no amount.
qint64 of(const StatementRows& rows, int column);

} // namespace StoredCents
