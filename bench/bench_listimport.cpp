/*
 * Builds a database of 100000 beds and a CSV list of one resident per bed, then times ListImport
 * on that list against a plain insert of the same fields. runListImportBench loads the region
 * codes first, so identity numbers can be checked. Before each round, freshCopy restores the
 * fixture database, so the import and the baseline start from the same unmodified file. The figure
 * requires both sides to have written every resident.
 */
#include "bench_listimport.h"

#include "BenchReport.h"
#include "importer/CsvFile.h"
#include "importer/ListImport.h"
#include "support/IdentityNumbers.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

constexpr int kResidents = 100000;

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

QString identityNumber(int i)
{
    // Region 110101, a birth date 1970-01-01 plus i % 15000 days, and a three-digit sequence i %
    // 1000. For example, i = 1 gives '11010119700102001'. The eighteenth character is computed by
    // checkCharacter.
    const QString first = QStringLiteral("110101") + QDate(1970, 1, 1).addDays(i % 15000).toString("yyyyMMdd") +
                          QStringLiteral("%1").arg(i % 1000, 3, 10, QLatin1Char('0'));
    return first + checkCharacter(first + QLatin1Char('0'));
}

// A database of 100,000 beds and ten departments, and a list of one resident on each bed as a
// spreadsheet program saves it (UTF-8 with a byte-order mark).
void makeFixture(const QString& folder)
{
    sqlite3* db = newBenchDatabase(folder);
    // Bed codes are B followed by six digits, the same form the list writes, so each list line
    // names an existing bed.
    insertNumbered(db, "INSERT INTO baseinfo(id, flag, code, expand10) VALUES(?1, 4, printf('B%06d', ?1), 0)",
                   kResidents);
    // Ten departments with flag 3, named 部门 plus their number, matching the 部门1 to 部门10 that the
    // list uses.
    insertNumbered(db, "INSERT INTO baseinfo(id, flag, name) SELECT ?1 + 200000, 3, '部门' || ?1", 10);
    // The maxvalue row for baseinfo is set to 200010, the end of the departments' id range.
    execOrDie(db, "INSERT INTO maxvalue(tablename, id) VALUES('baseinfo', 200010)");
    execOrDie(db, "COMMIT");
    sqlite3_close(db);

    QFile list(folder + QStringLiteral("residents.csv"));
    if (!list.open(QIODevice::WriteOnly))
        qFatal("cannot write the list");
    // The list starts with the UTF-8 byte-order mark, EF BB BF.
    QByteArray text("\xEF\xBB\xBF");
    text += QStringLiteral("铺位编号,姓名,工号,单位,部门,身份证号,入住日期,押金,标准月租,水费,电费\r\n").toUtf8();
    for (int i = 1; i <= kResidents; ++i) {
        // The monthly rent is quoted because its thousands comma would otherwise split the field.
        // For example, i = 12 gives B000012, 部门3 and 2024-01-13.
        text += QStringLiteral("B%1,住户%2,G%2,一厂,部门%3,%4,2024-%5-%6,300,\"1,200.50\",12.5,8\r\n")
                    .arg(i, 6, 10, QLatin1Char('0'))
                    .arg(i)
                    .arg(i % 10 + 1)
                    .arg(identityNumber(i))
                    .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                    .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                    .toUtf8();
        // The buffer is written out each time it passes 1 MiB, so building the list never holds
        // the whole file.
        if (text.size() > (1 << 20)) {
            list.write(text);
            text.clear();
        }
    }
    list.write(text);
}

// The baseline: the same list read by the same reader and its fields inserted as they are into
// the residents' table, with the program's journal and sync settings, in one transaction.
qint64 plainInsert(const QString& listPath, const QString& database)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(database).constData(), &db);
    registerRecordFunctions(db, true); // recorded, as the import's rows are
    execOrDie(db, "PRAGMA journal_mode=WAL");
    execOrDie(db, "PRAGMA synchronous=FULL");
    execOrDie(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO client_into(fwcode, xm, cph, dw, bm_id, sfzh, rzrq, yj, zj, zdy1, zdy2)"
                       " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                       -1, &insert, nullptr);
    CsvFile list(listPath);
    QStringList fields;
    qint64 line = 0;
    qint64 rows = 0;
    // The header line is read once and dropped, so only residents are inserted and counted.
    list.next(fields, line); // the header
    while (list.next(fields, line)) {
        for (int i = 0; i < fields.size() && i < 11; ++i) {
            const QByteArray value = fields[i].toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, since value is destroyed at the end of
            // each iteration.
            sqlite3_bind_text(insert, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
        // Rows are counted whatever the step returns, so the count is of list lines read.
        ++rows;
    }
    sqlite3_finalize(insert);
    execOrDie(db, "COMMIT");
    sqlite3_close(db);
    return rows;
}

} // namespace

void runListImportBench()
{
    // The identity number checks in the import look up region codes, so the file is loaded before
    // any round.
    loadRegionCodes(QStringLiteral(QITANG_INSTALL_DIR "/regioncode.dat"));
    const QString fixture = benchFolder() + QStringLiteral("list-fixture/");
    makeFixture(fixture);
    const QString work = benchFolder() + QStringLiteral("list-work/");
    const QString listPath = fixture + QStringLiteral("residents.csv");
    // Every round replaces the working database with the fixture's copy, so earlier inserts never
    // affect later rounds.
    const auto freshCopy = [&] {
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        QFile::copy(fixture + QStringLiteral("ss.mdb"), work + QStringLiteral("ss.mdb"));
    };
    qint64 imported = 0;
    qint64 inserted = 0;
    double growth = 0;
    const TurnMedians turns = medianInTurns(
        3,
        [&] {
            freshCopy();
            const double before = peakMegabytes();
            ListImport::Outcome outcome;
            ListImport::Options options;
            // Of these charge captions, the list has only 水费 and 电费.
            options.chargeCaptions = {QStringLiteral("水费"), QStringLiteral("电费"), QStringLiteral("网络费"),
                                      QStringLiteral("卫生费")};
            const double ms = timedMs([&] { outcome = ListImport::intoFolder(listPath, work, options); });
            growth = std::max(growth, peakMegabytes() - before);
            // Accepted rows count only if the outcome says they were written.
            imported = outcome.written ? outcome.acceptable : 0;
            if (!outcome.report.refused.isEmpty())
                qWarning("refused: %s", qPrintable(outcome.report.refused.first().reason));
            return ms;
        },
        [&] {
            freshCopy();
            const double ms = timedMs([&] { inserted = plainInsert(listPath, work + QStringLiteral("ss.mdb")); });
            return ms;
        });
    QDir(work).removeRecursively();
    printFigure(
        QStringLiteral("list of %1 residents checked and imported vs the same list read and its rows "
                       "inserted as they are (median ratio of rounds in turns)")
            .arg(imported),
        turns.ratio, "x",
        QStringLiteral("<= 3; medians %1 ms vs %2 ms").arg(turns.work, 0, 'f', 0).arg(turns.baseline, 0, 'f', 0),
        turns.ratio <= 3 && imported == kResidents && inserted == kResidents);
    printFigure(QStringLiteral("peak memory growth of the list import"), growth, "MB",
                QStringLiteral("< 32: records streamed, never all held"), growth < 32);
}
