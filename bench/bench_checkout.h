#pragma once

// Check-out over 100,000 residents and 1,000,000 recorded check-outs: opening the check-out
// window, and 确认退房 (the stay ended, the bed freed, the row recorded: one commit) against the
// same writes run bare in one commit on a copy of the database.
void runCheckoutBench();
