#pragma once

// Starting the program to its login dialog, against starting qitang-admin --help plus a Qt
// program that shows an empty dialog (all three as processes from the build tree, offscreen),
// and the share of the data folder's look-up in that start.
void runStartupBench();
