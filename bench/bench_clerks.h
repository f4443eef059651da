#pragma once

// Twenty clerks on one PostgreSQL server for a minute, each a thread with its own connection
// saving check-ins, edits and check-outs through the program's own routines (StayWrites) on
// random residents: saves per second, the save times, the refusals by kind, and then the rules
// the saves must keep, checked in SQL. Runs when QITANG_TEST_PG_URL names a server
// (scripts/with-postgres.sh); QITANG_CLERKS_SECONDS shortens or lengthens the minute. False when
// a rule was broken.
bool runClerksBench();
