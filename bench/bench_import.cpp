/*
 * Imports an old Jet database through OldDataImport and times it against a plain copy through
 * libmdb and SQLite, also checking the import's peak memory. runImportBench lets medianInTurns
 * alternate the two in three rounds. Each round writes a fresh target that is removed afterwards.
 * The plain copy's row count must equal the rows the import reports written for the figure to
 * pass.
 */
#include "bench_import.h"

#include "BenchReport.h"
#include "data/schema/Schema.h"
#include "importer/OldDataImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mdbtools.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

namespace {

// ru_maxrss is the process's high-water mark and, on Linux, counts kilobytes, hence the division
// by 1024. Growth computed from it rises only when the import pushes the peak past any earlier
// one.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The baseline: every row of the program's tables read through libmdb's binding of each column
// as text, and inserted as it comes into a new database of the same tables, in one transaction.
qint64 plainCopy(const QString& jetFile, const QString& target)
{
    MdbHandle* mdb = mdb_open(QFile::encodeName(jetFile).constData(), MDB_NOFLAGS);
    if (!mdb || !mdb_read_catalog(mdb, MDB_TABLE))
        qFatal("libmdb cannot open %s", qPrintable(jetFile));
    // The bind size matches the 4 * 65536-byte buffer given to each column below.
    mdb_set_bind_size(mdb, 4 * 65536);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(target).constData(), &db);
    execOrDie(db, "PRAGMA synchronous=FULL");
    execOrDie(db, "BEGIN");
    for (const QString& statement : Schema::createStatements())
        execOrDie(db, statement.toUtf8().constData());
    qint64 rows = 0;
    for (const QString& name : Schema::tableNames()) {
        QByteArray tableName = name.toUtf8();
        MdbTableDef* table = mdb_read_table_by_name(mdb, tableName.data(), MDB_TABLE);
        mdb_read_columns(table);
        mdb_rewind_table(table);
        // One buffer per column; libmdb writes each fetched value as text into it and its length
        // into lengths.
        std::vector<std::vector<char>> values(table->num_cols, std::vector<char>(4 * 65536));
        std::vector<int> lengths(table->num_cols);
        QStringList columns;
        QStringList places;
        for (unsigned int i = 0; i < table->num_cols; ++i) {
            // libmdb numbers columns from 1, so column i binds to i + 1, and placeholder ?(i + 1)
            // receives it.
            mdb_bind_column(table, int(i + 1), values[i].data(), &lengths[i]);
            columns << QString::fromUtf8(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i))->name);
            places << QStringLiteral("?%1").arg(i + 1);
        }
        const QByteArray sql =
            QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(name, columns.join(','), places.join(',')).toUtf8();
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr);
        while (mdb_fetch_row(table)) {
            for (unsigned int i = 0; i < table->num_cols; ++i)
                sqlite3_bind_text(insert, int(i + 1), values[i].data(), lengths[i], SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
            // Rows are counted whatever the step returns, so the count is of rows read.
            ++rows;
        }
        sqlite3_finalize(insert);
        mdb_free_tabledef(table);
    }
    execOrDie(db, "COMMIT");
    sqlite3_close(db);
    mdb_close(mdb);
    return rows;
}

} // namespace

void runImportBench(const QString& largeJetFile)
{
    if (!QFileInfo::exists(largeJetFile)) {
        printFigure(QStringLiteral("import of a large old database: %1 not found, skipped").arg(largeJetFile), 0, "",
                    "no figure", true);
        return;
    }
    const QString folder = benchFolder() + QStringLiteral("import/");
    int round = 0;
    qint64 imported = 0;
    qint64 copied = 0;
    double growth = 0;
    const TurnMedians turns = medianInTurns(
        3,
        [&] {
            // round is advanced here and reused by the baseline, so each round's two targets share
            // a number.
            const QString target = folder + QStringLiteral("office-%1").arg(++round);
            const double before = peakMegabytes();
            OldDataImport::Outcome outcome;
            const double ms = timedMs([&] { outcome = OldDataImport::intoFolder(largeJetFile, target, {}); });
            // growth keeps the largest rise over all rounds. imported is reset, so it holds the
            // last round's written total.
            growth = std::max(growth, peakMegabytes() - before);
            imported = 0;
            for (const ImportReport::Table& table : outcome.report.tables)
                imported += table.written;
            // The target is deleted after each round, so every round imports into a new folder.
            QDir(target).removeRecursively();
            return ms;
        },
        [&] {
            const QString target = folder + QStringLiteral("plain-%1.mdb").arg(round);
            QDir().mkpath(folder);
            const double ms = timedMs([&] { copied = plainCopy(largeJetFile, target); });
            QFile::remove(target);
            return ms;
        });
    printFigure(
        QStringLiteral("import of %1 rows from %2 vs libmdb's reading plus a plain insert of %3 rows "
                       "(median ratio of rounds in turns)")
            .arg(imported)
            .arg(QFileInfo(largeJetFile).fileName())
            .arg(copied),
        turns.ratio, "x",
        QStringLiteral("<= 2; medians %1 ms vs %2 ms").arg(turns.work, 0, 'f', 0).arg(turns.baseline, 0, 'f', 0),
        turns.ratio <= 2 && imported == copied && imported > 0);
    const double fileMegabytes = double(QFileInfo(largeJetFile).size()) / (1024 * 1024);
    printFigure(QStringLiteral("peak memory growth of the import (the file is %1 MB)").arg(fileMegabytes, 0, 'f', 0),
                growth, "MB", QStringLiteral("< 32: rows streamed, never all held"), growth < 32);
}
