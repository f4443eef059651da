#pragma once

// Figures of the occupancy overview over 100,000 beds, 100,000 current residents, a million
// check-ins and a million check-outs: every figure computed, against the same aggregates as
// plain sqlite3 statements, and the window shown with its charts.
void runOverviewBench();
