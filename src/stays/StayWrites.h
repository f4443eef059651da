#pragma once

#include <QString>
#include <functional>

class Connection;
class Dataset;

// The transactions of saving a resident's row and of confirming a check-out, apart from the
// windows that ask for them: the register and the check-out window call them on the data
// module's connection and shared rows, and the bench's clerks on a connection of their own.
// Nothing here shows anything; failures are DatabaseErrors, thrown on as the database gave them.
namespace StayWrites {

// Saves the check-in or the edit pending in `residents` (a row of client_into being inserted
// or edited, its bed number already in the row) together with its bed's occupied mark: set by
// a check-in, set again by an edit as the bed's current residents say. When the database
// refuses, nothing is kept and the row is pending again as it was typed.
void saveResident(Connection& connection, Dataset& residents);

// Records the check-out pending in `checkOut` (a tf1 row being inserted, its check-out date
// filled) for the resident with the identifier on the bed: ends the stay, clears the bed's mark
// when no other current resident holds the bed, and gives the settlement slip its number.
// False, with nothing written, when the resident's stay had already ended. When the database
// refuses, nothing is kept and the row is pending again as it was typed.
// `alongside` runs inside the same transaction once the slip's number is given (what the
// check-out settles besides, such as the months owed); what it throws undoes everything.
bool recordCheckOut(Connection& connection, Dataset& checkOut, qint64 residentId, const QString& bedNumber,
                    const std::function<void(const QString& slipNumber)>& alongside = {});

} // namespace StayWrites
