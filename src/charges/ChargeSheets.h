#pragma once

#include "charges/ChargeSheet.h"

class Connection;

// The month's charge sheet read from the database, and its posting (确认入账).
namespace ChargeSheets {

// The sheet of the month computed from the register as it stands: every resident checked in on
// or before the month's settlement date and not checked out on or before it (judged by the
// dates, so a resident who left since is on it), with the rent for the days after the later of
// the check-in and the end of free rent, the four custom charges and the bed's two shared fees
// when they lived a night of the period. Throws DatabaseError.
// A charge that is no number is named by its caption (chargeCaptions, the settings' four; an
// empty one as 自定义费N). Safe off the user-interface thread: nothing of the process's
// settings is read here.
ChargeSheet compute(Connection& connection, int month, int settlementDay, const QStringList& chargeCaptions = {});

// The month's sheet as posted, with its adjustments; std::nullopt when the month is not posted.
std::optional<ChargeSheet> posted(Connection& connection, int month);

// The posted sheet, or else the one computed now.
ChargeSheet load(Connection& connection, int month, int settlementDay, const QStringList& chargeCaptions = {});

// Writes the computed sheet's lines in one transaction, with the operator and the time, and
// marks the sheet posted. Refused (DatabaseError, nothing written) before the month's period has
// ended, when the month is posted already (by this clerk or another at the same moment), when a
// line's amount is no number, or when the register has changed since the sheet was computed.
// Posting on the settlement date itself is safe: a check-out later that day charges no rent
// for the posted period (chargedUntil).
void post(Connection& connection, ChargeSheet& sheet, const QString& operatorCode);

// The last day a posted sheet charged the resident's rent for: the settlement date of the latest
// posted month with a line for the resident. A check-out counts rent only after it, so that no
// day is charged twice. std::nullopt when no posted month holds the resident.
std::optional<QDate> chargedUntil(Connection& connection, qint64 residentId);

// A correction of a posted month: a line of its own for the resident of `line` with the amount
// and the reason. Refused when the month is not posted or the reason is empty.
ChargeLine addAdjustment(Connection& connection, int month, const ChargeLine& line, qint64 amount,
                         const QString& reason, const QString& operatorCode);

} // namespace ChargeSheets
