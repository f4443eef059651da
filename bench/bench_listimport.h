#pragma once

// A list of 100,000 residents checked and imported against reading the same list and inserting
// its rows as they are into the same database in one transaction; and the import's memory,
// which must not grow with the rows.
void runListImportBench();
