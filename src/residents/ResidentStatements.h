#pragma once

#include <QString>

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

} // namespace ResidentStatements
