#pragma once

#include <QString>
#include <functional>

class Connection;
class QObject;

// Runs the work on a connection of its own to the program's database off the user-interface
// thread, the window painting meanwhile, and returns when it has ended. A refusal of the
// database comes back as its reason in `refusal`. False when the window went meanwhile: the
// caller returns without touching it.
bool runOnOwnConnection(QObject* window, const std::function<void(Connection&)>& work, QString* refusal);

// Starts the work on a connection of its own off the user-interface thread and returns at once,
// the window staying usable; `done` runs on this thread once the work has ended, with the
// database's refusal (empty when none), unless the window went meanwhile. The work hands its
// results over in values it owns with `done` (shared pointers), never in the window.
void startOnOwnConnection(QObject* window, std::function<void(Connection&)> work,
                          std::function<void(const QString& refusal)> done);
