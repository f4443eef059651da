#pragma once

// The server's bench fixtures, made on the server itself from generate_series with the shapes
// and date spreads of the file's fixtures of the same figures (BrowseFigures, ResidentsFigures,
// OverviewFixture), statistics gathered afterwards.

class ServerBenchDatabase;

void fillBrowseRows(const ServerBenchDatabase& database);
void fillResidentRows(const ServerBenchDatabase& database, int rows);
void fillOverviewRows(const ServerBenchDatabase& database);
// Gathers the tables' statistics and visibility maps, as autovacuum would after a while.
void settleServerTables(const ServerBenchDatabase& database);
