// An old installation's records brought into a data folder of this program: its ss.mdb (a Jet
// database) or a .jbk backup, an archive holding it.
#pragma once

#include "importer/ImportReport.h"

#include <QString>
#include <functional>

namespace OldDataImport {

struct Options {
    bool replace = false;      // a database that already holds beds or residents may be replaced
    bool allowRefused = false; // the rows that could be read are kept although some were refused
};

struct Outcome {
    ImportReport report;
    bool installed = false; // the new database is in place
    QString database;       // its path
    QString safetyCopy;     // the replaced database's dated copy, when there was one
};

// Builds a new database beside the folder's ss.mdb from the file, checks it and puts it in
// place by one rename, keeping a replaced database as a dated safety copy. Nothing is put in
// place when rows were refused (unless allowed), and nothing of the folder's database is
// touched on any failure. Throws DatabaseError, in Chinese, for a file that cannot be read, a
// folder whose database is in use or already holds beds or residents (without `replace`), and
// any failure to write. `progress` hears the rows copied so far of those counted.
Outcome intoFolder(const QString& file, const QString& folder, const Options& options,
                   const std::function<void(qint64 done, qint64 total)>& progress = {});

} // namespace OldDataImport
