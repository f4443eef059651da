// A checked database file put in the place of ss.mdb, the old one kept as a dated safety copy:
// the last step of a restore and of an import that replaces a database.
#pragma once

#include <QString>
#include <functional>

namespace DatabaseInstall {

struct Outcome {
    bool done = false;
    QString failure;    // why not, in Chinese, when not done
    QString safetyCopy; // the old database's dated copy, when there was one
};

// Moves `staged` (a checked, synced file in the database's folder) to `database`. ss.mdb is
// never missing, not even for a moment: the safety copy is a second name of the old file (a hard
// link; a synced copy where the file system has none), then the staged file replaces ss.mdb in
// one rename; any failure leaves the old file in place. The database must be closed, with no
// log beside it that holds changes. Only the newest safety copies are kept. `failStep` lets
// tests make a step fail: it is asked before each rename, by name ("safety copy", "move into
// place"), and a true answer fails the step.
Outcome install(const QString& staged, const QString& database,
                const std::function<bool(const QString& step)>& failStep = {});

// How many safety copies an install leaves: each is as large as the database.
constexpr int kSafetyCopiesKept = 3;

} // namespace DatabaseInstall
