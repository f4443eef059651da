#pragma once

// Figures of the browse statements over ten years of records: the composed month and day
// tests through the program's dataset against the plain range query on the indexed column.
void runBrowseBench();
