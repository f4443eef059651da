/*
 * Compares computeOverview with the hand-written aggregate statements, first with the data module
 * on the server database and then on the local file. runServerOverviewFigures fills the server,
 * builds the local overview database and hands each module to compareOverview with a baseline of
 * its own: plain server reads of the Postgres statements, or handWrittenMs on the file's handle.
 * compareOverview times the overview as the best of kRuns, checks its figures against the
 * fixture's counts and prints one ratio for each placement.
 */
#include "BenchReport.h"
#include "OverviewFixture.h"
#include "ResidentsFigures.h"
#include "ServerBenchDatabase.h"
#include "ServerFigures.h"
#include "ServerFixtures.h"
#include "data/DataModule.h"
#include "overview/OverviewFigures.h"

#include <QDate>
#include <functional>

namespace {

constexpr int kRuns = 5;

// computeOverview as of today, against the hand-written aggregates `plain` times; prints the
// ratio against the target 3.
void compareOverview(DataModule& module, bool server, const std::function<double()>& plain)
{
    const QDate today = QDate::currentDate();
    OverviewFigures figures;
    // Takes the best of kRuns runs, and each run overwrites figures, so the check below sees the
    // last run's result.
    const double overview = bestOfMs(kRuns, [&] { figures = computeOverview(module.connection, today, today); });
    const double baseline = plain();
    // The fixture's counts must come back: residents equal to a tenth of kOverviewCheckIns and
    // totalBeds equal to kOverviewBeds. Any other figures fail the result even when the ratio is
    // within 3.
    const bool expected = figures.residents == kOverviewCheckIns / 10 && figures.totalBeds == kOverviewBeds;
    // For example, 12 ms against a 5 ms baseline gives 2.4, which is within the target of 3.
    const double ratio = overview / baseline;
    printFigure("overview figures against hand-written aggregates" + placed(server), ratio, "x",
                QString("<= 3; %1 ms vs %2 ms%3")
                    .arg(overview, 0, 'f', 1)
                    .arg(baseline, 0, 'f', 1)
                    .arg(expected ? QString()
                                  : QString("; unexpected figures (%1 residents, %2 beds)")
                                        .arg(figures.residents)
                                        .arg(figures.totalBeds)),
                ratio <= 3 && expected);
}

} // namespace

void runServerOverviewFigures()
{
    ServerBenchDatabase server(QStringLiteral("overview"));
    fillOverviewRows(server);
    const QString folder = makeOverviewDatabase();
    {
        DataModule module(folder, folder);
        connectModule(module, server.uri()); // makes the overview's indexes, once
        settleServerTables(server);
        const QStringList statements = handWrittenAggregates(QDate::currentDate(), SqlDialect::Postgres);
        compareOverview(module, true, [&] {
            // Sums what each plain read returns over every run, so the reads' results are used.
            qint64 sink = 0;
            const double ms = bestOfMs(kRuns, [&] {
                for (const QString& sql : statements) {
                    int rows = 0;
                    sink += plainServerRead(server.plain(), sql, &rows);
                }
            });
            return sink > 0 ? ms : 1e300;
        });
    }
    DataModule module(folder, folder);
    // An empty address connects the module to the folder's file rather than to the server.
    connectModule(module, QString());
    compareOverview(module, false,
                    [&] { return handWrittenMs(module.connection.handle(), QDate::currentDate(), kRuns); });
}
