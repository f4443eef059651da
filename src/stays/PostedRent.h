#pragma once

#include <QDate>
#include <optional>

class Connection;

// What posted monthly charge sheets have charged a resident already.
namespace PostedRent {

// The last day a posted sheet charged the resident's rent for: the settlement date of the latest
// posted month with a line for the resident. A check-out counts rent only after it, and a move
// between beds is dated after it, so that no day is charged twice or at two rents. std::nullopt
// when no posted month holds the resident. Throws DatabaseError.
std::optional<QDate> chargedUntil(Connection& connection, qint64 residentId);

} // namespace PostedRent
