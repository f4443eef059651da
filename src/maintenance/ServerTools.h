// The server's own programs that write and read its backups (pg_dump, pg_restore): found for the
// server's major version and run with their failures told in Chinese.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class WorkControl;

namespace ServerTools {

// The program `name` (pg_dump, pg_restore) for a server of major version `serverMajor`: the one
// in /usr/lib/postgresql/<major>/bin when present, else the one on the search path, refused when
// it is missing or older than the server. Empty with `reason` set when none fits.
QString find(const QString& name, int serverMajor, QString& reason);

// Where find() looks first instead of /usr/lib/postgresql (tests put programs of their own there).
extern QString folderOverride;

struct Outcome {
    bool done = false;
    QString output; // what the program wrote to its standard output
    QString reason; // why it failed, in Chinese (its own last words added), when not done
};

// Runs the program with the arguments, never asking for a password (it reads ~/.pgpass and
// the like as the program's own connection does). `line` hears each line it writes to its error
// output (its progress with --verbose); stopping the work ends it.
// `login` names the role and password of an operator who logs in as their own role (empty: the
// address's user): they reach the program through its environment, never its arguments.
Outcome run(const QString& program, const QStringList& arguments, WorkControl& control,
            const std::function<void(const QString& line)>& line = {}, const QStringList& login = {});

// Why a program's error output says it failed, in Chinese: missing rights, a full disk, a file
// that is not a server backup, or its own words.
QString reasonOf(const QString& program, const QString& errors);

} // namespace ServerTools
