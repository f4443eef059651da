// The folders the program works with: the data folder with an office's records, and the
// folder of its installed read-only files.
#pragma once

#include "support/ProgramLock.h"

#include <QString>
#include <QStringList>
#include <memory>

struct ProgramFolders {
    QString data;                      // database, settings, logs, exports; ends with "/"
    QString installed;                 // templates, regioncode.dat, pictures; ends with "/"
    std::shared_ptr<ProgramLock> lock; // held on the data folder for the program's run
};

// Chooses the data folder from the command line (the program's name first; "--data DIR" is
// taken out of it) and the program's folder, takes its lock (a second program on the folder is
// refused), and prepares it on first use: the folder made, the settings templates copied, a new
// database created. False with the reason in Chinese.
bool setUpProgramFolders(QStringList& arguments, const QString& programFolder, ProgramFolders& folders,
                         QString& problem);
