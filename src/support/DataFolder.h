// Where an office's records live, and where the program's read-only installed files lie.
#pragma once

#include <QString>
#include <QStringList>

namespace DataFolder {

// Why the folder was chosen.
enum class Source {
    Option,   // --data DIR on the command line
    Portable, // the program's own folder holds ss.mdb (laid out as the old installations were)
    User      // the user's data folder: $XDG_DATA_HOME/qitang, else ~/.local/share/qitang
};

struct Choice {
    QString folder; // ends with "/"
    Source source = Source::User;
};

// What the environment gives: $XDG_DATA_HOME and $HOME (read once by fromEnvironment()).
struct UserHome {
    QString xdgDataHome;
    QString home;
    static UserHome fromEnvironment();
};

// The data folder: the option when one was given, else the program's folder when it holds
// ss.mdb, else the user's data folder.
Choice choose(const QString& dataOption, const QString& programFolder, const UserHome& user);

// The user's data folder alone ($XDG_DATA_HOME/qitang when that is an absolute path, else
// $HOME/.local/share/qitang), ending with "/".
QString userFolder(const UserHome& user);

// Takes "--data DIR" or "--data=DIR" out of the arguments (the program's name first) and
// returns DIR; empty when there is none. `error` is set when the option has no folder.
QString takeDataOption(QStringList& arguments, QString* error);

// The folder of the installed read-only files (settings templates, regioncode.dat, pictures):
// the program's own folder when it holds them (a build tree, a portable installation), else
// <prefix>/share/qitang beside <prefix>/bin. Ends with "/".
QString installedFolder(const QString& programFolder);

// The folder of the user manual's HTML pages: the build tree's copy beside the program
// (<program folder>/manual/), else the installed copy (<prefix>/share/qitang/manual/ beside
// <prefix>/bin), whichever holds index.html first; empty when neither does. `searched`, when
// given, receives the folders looked in, in that order. Ends with "/".
QString manualFolder(const QString& programFolder, QStringList* searched = nullptr);

// The settings files a new data folder starts with, copied from the installed templates.
const QStringList& templateFiles();

// Creates the folder when missing and copies every template it lacks from the installed
// folder (an existing file is never replaced). False with the reason in Chinese when the
// folder cannot be made or a template cannot be copied.
bool prepare(const QString& folder, const QString& installed, QString* error);

// The file of that name in the data folder when it is there, else the installed copy.
QString dataOrInstalledFile(const QString& folder, const QString& installed, const QString& name);

} // namespace DataFolder
