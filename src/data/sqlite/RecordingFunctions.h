#pragma once

#include <atomic>

struct sqlite3;

// Registers the functions the file's recording triggers call: qitang_operator() and
// qitang_computer() (WorkingOperator), and qitang_recording(), 1 while `recording` is true
// (the connection's bulk work, a copy, turns it off). Returns false when SQLite refuses one.
bool registerRecordingFunctions(sqlite3* db, const std::atomic<bool>* recording);
