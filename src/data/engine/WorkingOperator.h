#pragma once

#include <QString>

// Who this copy of the program works as, for the record of changes: the operator logged in
// (the command-line tool names itself) and the computer. On a file the recording triggers ask
// every connection of the process for them; on a server the operator is the session's own role
// and the computer is told to each session.
namespace WorkingOperator {

// The operator's code ("" before a login). Safe from any thread.
void setCode(const QString& code);
QString code();
// The computer's name.
QString computer();

} // namespace WorkingOperator
