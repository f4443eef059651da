/*
 * Measures monthly charge computing on a fresh server database and then on a file fixture, with
 * the same number of rounds. Server statistics are gathered before any timing.
 */
#include "ChargeFigures.h"
#include "ServerBenchDatabase.h"
#include "ServerFigures.h"
#include "ServerFixtures.h"
#include "data/connection/Connection.h"

namespace {

constexpr int kRounds = 5;

} // namespace

void runServerChargeFigures()
{
    ServerBenchDatabase server(QStringLiteral("charges"));
    server.execute(chargeFixtureStatements(true));
    Connection onServer;
    onServer.setConnectionString(server.connectionString());
    onServer.connect();
    // Statistics are gathered after the fixture is written, so the planner sees the real table
    // sizes.
    settleServerTables(server);
    printChargeComputing(measureChargeComputing(onServer, kRounds), placed(true));

    const QString folder = makeChargesDatabase();
    Connection onFile;
    onFile.setConnectionString("Data Source=" + folder + "ss.mdb");
    onFile.connect();
    printChargeComputing(measureChargeComputing(onFile, kRounds), placed(false));
}
