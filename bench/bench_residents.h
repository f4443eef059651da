#pragma once

// The resident register over 100,000 current residents and 100,000 beds: opening it, a
// quick-find by name and saving a check-in with its bed's mark, each against its baseline.
void runResidentsBench();
