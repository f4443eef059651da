#pragma once

#include <QStringList>

class Connection;

// What the tool's subcommands share: their options and the database they name.
namespace ToolArguments {

// The option's value, taken out of the arguments with the option; false when it has none.
// `value` is left as it was when the option is absent.
bool takeOption(QStringList& args, const QString& option, QString& value);

// Connects to the database of the folder (or the server its settings name), or to the server's
// address. Throws DatabaseError.
void connectTo(Connection& connection, const QString& place);

} // namespace ToolArguments
