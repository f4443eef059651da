#pragma once

// The charge sheet's fixture and its computing figure, which the file's and the server's groups
// share.

#include "BenchReport.h"

#include <QString>
#include <QStringList>

class Connection;

constexpr int kChargeResidents = 100000;

// The residents of the charge sheet's fixture: check-ins spread over three years (some after
// the settlement date of 2026-12, so not on the sheet), a quarter free of rent for 60 days
// after their arrival, one in fifty checked out on 2026-12-28 (after the settlement date, so on
// the sheet), ten units of twenty departments, every bed with both shared fees. `server` gives
// the server's statements, otherwise SQLite's.
QStringList chargeFixtureStatements(bool server);

// The fixture in a folder of the bench's (made once a run); the folder, ending with "/".
QString makeChargesDatabase();

// ChargeSheets::compute for 2026-12 (settlement day 25) against one plain StatementRows over
// the same columns of the same residents, every value read; in turns.
struct ChargeComputing {
    TurnMedians times;
    int lines = 0;     // of the sheet
    int residents = 0; // rows the plain query read
};
ChargeComputing measureChargeComputing(Connection& connection, int rounds);
void printChargeComputing(const ChargeComputing& computing, const QString& where);
