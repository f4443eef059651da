#pragma once

// The server group's sections (bench_server.cpp runs them).

#include <QString>

// The browse month and date-range queries, and a grid scrolled through 10,000 rows.
void runServerBrowseFigures();
// The register's first screen and one check-in saved, its exchanges with the server counted.
void runServerRegisterFigures();
// A batch of ten thousand beds beside the same rows inserted bare, and its exchanges.
void runServerBatchFigures();
// The exchanges of the login and of each window's opening.
void runServerOpeningFigures();
// The overview's figures against hand-written aggregates.
void runServerOverviewFigures();
// The monthly charge sheet computed against one plain query over the same residents.
void runServerChargeFigures();

// " on the server" or " on a file", ending a figure's name.
inline QString placed(bool server)
{
    return server ? QStringLiteral(" on the server") : QStringLiteral(" on a file");
}
