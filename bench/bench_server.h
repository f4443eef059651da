#pragma once

// The program on a PostgreSQL server beside the same work on a file, in one run: the browse
// windows' queries and scrolling over a million rows, the register over 100,000 residents and
// its check-in, and the overview, each figure on the server printed next to the file's. Runs
// when QITANG_TEST_PG_URL names a server (scripts/with-postgres.sh), on fresh databases it
// drops at the end; says it was skipped otherwise.
void runServerBench();
