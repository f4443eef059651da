// A list of beds or of residents kept in a spreadsheet (.csv or .xlsx) added to the database:
// its columns matched by their captions, every record checked as the windows check what a clerk
// types, and everything written in one transaction or nothing at all.
#pragma once

#include "importer/ImportReport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Connection;
class ListReader;

namespace ListImport {

enum class Kind { Beds, Residents };

struct Options {
    bool allowRefused = false;  // the good records are written although some were refused
    bool dryRun = false;        // everything is checked and counted, nothing is kept
    int sampleRecords = 0;      // how many of the first records to keep in the outcome
    QStringList chargeCaptions; // the four custom charges' captions; empty: the program's own
    QString listFile;           // the list's file, named in the record of changes
};

// One of the first records, as the list has it, with why it was refused (empty when not).
struct SampleRecord {
    qint64 line = 0;
    QStringList fields;
    QString refusal;
};

struct Outcome {
    ImportReport report;
    Kind kind = Kind::Residents;
    QStringList header;         // the list's captions, in its order
    QList<SampleRecord> sample; // the first records, refused ones with their reasons
    qint64 acceptable = 0;      // records that passed every check
    bool written = false;       // the records are in the database
};

// Whether the file is a list (by its name: .csv, .txt or .xlsx).
bool isListFile(const QString& path);

// The reader of a list file; throws DatabaseError, in Chinese, when it cannot be opened.
std::unique_ptr<ListReader> openList(const QString& path);

// Adds the list's records to the connected database. The list is one of residents when its
// header has 姓名, else one of beds when it has 铺位编号; other columns are matched by the
// captions of the register windows (the custom charges' from the settings) and the unknown ones
// named as left out. Nothing is written when a record was refused (unless allowed) or on a dry
// run. Throws DatabaseError, in Chinese, for a list that cannot be read or whose header names
// neither kind, and when the database refuses the writing. `progress` hears the share of the
// file read, from 0 to 1.
Outcome intoDatabase(Connection& connection, ListReader& list, const Options& options,
                     const std::function<void(double fractionRead)>& progress = {});

// The database a data folder works with: the server its settings name ([database] url), else
// its ss.mdb; a server's address given in place of a folder is that server.
QString databaseOf(const QString& folderOrAddress);

// intoDatabase on the database a data folder works with (see databaseOf), opened for the import
// and closed after it. The custom charges' captions come from the folder's settings (from
// nowhere for a server's address: the default ones).
Outcome intoFolder(const QString& file, const QString& folder, const Options& options,
                   const std::function<void(double fractionRead)>& progress = {});

} // namespace ListImport
