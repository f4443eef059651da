#pragma once

#include <QDate>
#include <QString>

class Connection;

// The statements of the resident register, composed from what the operator typed. Typed texts
// are quoted, so none can change a statement's meaning.
namespace ResidentStatements {

// Every current resident.
QString allCurrent();

// Current residents whose bed number, name, staff number and unit (a null column counting as
// empty text) contain the four texts; an empty text matches everything, and a typed % or _
// stays a wildcard.
QString quickFind(const QString& bedNumber, const QString& name, const QString& staffNumber, const QString& unit);

// The bed of that number, as the check on leaving the bed number looks it up.
QString bedByNumber(const QString& bedNumber);

// Sets or clears the occupied mark of the bed of that number.
QString markBed(const QString& bedNumber, bool occupied);

// Current residents on that bed number other than the check-in with the identifier.
QString otherResidentsOnBed(const QString& bedNumber, qint64 exceptId);

// The checks and writes of saving a check-in and confirming a check-out, on statements the
// connection keeps: the values are bound, never part of the text. Failures are DatabaseErrors.

// A bed of that number exists.
bool bedExists(Connection& connection, const QString& bedNumber);
// Sets or clears the occupied mark of the bed of that number. Inside a transaction a server is
// sent it with the next statement (Connection::runWithNext).
void setBedMark(Connection& connection, const QString& bedNumber, bool occupied);
// Sets the occupied mark of the bed of that number to whether a current resident holds it.
// Inside a transaction a server is sent it with the next statement.
void markBedByResidents(Connection& connection, const QString& bedNumber);
// Ends the stay of the resident with the identifier; false when it was no longer current.
bool endStay(Connection& connection, qint64 residentId);
// Inside a transaction: the bed's check-ins, check-outs and deletions of its residents wait for
// one another, so that its occupied mark is what the last of them saw (another clerk's check-in
// on the bed is never missed by a check-out that clears the mark).
void lockBed(Connection& connection, const QString& bedNumber);
// Inside a transaction: a resident's moves and check-out wait for one another. Taken before the
// beds' locks.
void lockResident(Connection& connection, qint64 residentId);
// A current resident other than the one with the identifier holds the bed number.
bool bedHeldByOther(Connection& connection, const QString& bedNumber, qint64 exceptId);

// The settlement slip's number for a check-out on the day: "yyyyMMdd-NNN", one more than the
// highest number of the check-outs of that day (the first is 001). Run inside the check-out's
// transaction, so that no other check-out can take the same number.
QString nextSlipNumber(Connection& connection, const QDate& day);

} // namespace ResidentStatements
