// An old installation's records brought into a data folder of this program: its ss.mdb (a Jet
// database) or a .jbk backup, an archive holding it.
#pragma once

#include "importer/JetFile.h"

#include "importer/ImportReport.h"
#include "support/DatabaseInstall.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace OldDataImport {

struct Options {
    bool replace = false;                         // a database that already holds beds or residents may be replaced
    bool allowRefused = false;                    // the rows that could be read are kept although some were refused
    int jet3CodePage = JetFile::kChineseCodePage; // what a Jet 3 file's texts are written in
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
// folder whose database is in use or already holds beds or residents (without `replace`), a
// folder whose settings keep the records on a server (or a server's address), and any failure
// to write. `progress` hears the rows copied so far of those counted.
Outcome intoFolder(const QString& file, const QString& folder, const Options& options,
                   const std::function<void(qint64 done, qint64 total)>& progress = {});

// What the file holds, read from its tables' headers without copying a row: what to show
// before an import.
struct Contents {
    struct Table {
        QString name;
        qint64 rows = 0;
    };
    QString format;      // "Jet 4"
    QList<Table> tables; // the program's tables, in its order
    QStringList leftOut; // the file's other tables, which an import leaves out
};

// Reads the contents of an old database or of the one a backup holds (extracted beside the
// folder's ss.mdb for the reading and removed after). Throws DatabaseError, in Chinese, for a
// file that cannot be read or is no old database of this program.
Contents contentsOf(const QString& file, const QString& folder, int jet3CodePage = JetFile::kChineseCodePage);

// A new database of the program built from the file beside the folder's ss.mdb, every row copied
// and checked, not yet in place: removed when it goes, unless it was installed. It touches
// nothing of the folder's database, so it may be built while the program has that open.
class NewDatabase {
public:
    // Throws DatabaseError, in Chinese, for a file that cannot be read and any failure to write.
    // `progress` hears the rows copied so far of those counted.
    NewDatabase(const QString& file, const QString& folder,
                const std::function<void(qint64 done, qint64 total)>& progress = {},
                int jet3CodePage = JetFile::kChineseCodePage);
    ~NewDatabase();
    NewDatabase(const NewDatabase&) = delete;
    NewDatabase& operator=(const NewDatabase&) = delete;

    const ImportReport& report() const { return m_report; }
    const QString& path() const { return m_path; }

    // Writes the file to disk (once); throws DatabaseError when it cannot.
    void sync();
    // Synced, then put in the place of `database` (closed, in the same folder) by the restore's
    // own step, the replaced one kept as a dated safety copy. `failStep` as DatabaseInstall's.
    DatabaseInstall::Outcome install(const QString& database,
                                     const std::function<bool(const QString& step)>& failStep = {});

private:
    ImportReport m_report;
    QString m_path;
    bool m_synced = false;
    bool m_installed = false;
};

} // namespace OldDataImport
