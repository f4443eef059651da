#pragma once

#include <QStringList>

class Connection;

// qitang-admin operator add|password|disable|enable|admin|clerk DATABASE CODE ...: the changes
// 操作员管理 makes, from the command line, on a file (the operator's row, the password hashed)
// or on a server (the operator's own role and row, through the server's functions). A password
// is read from the standard input (asked for without echo on a terminal), never from the
// command line. Returns the exit code.
int operatorCommand(const QStringList& args, const QString& database);

// After a database was copied onto a server: a role for each operator, which cannot log in
// until an administrator gives it a password, and no operator's password left in the rows.
// Prints a line per operator. Nothing happens on a file or a server without the groups.
void giveOperatorsRoles(Connection& server);
