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
