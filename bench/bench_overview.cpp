/*
 * Times the occupancy overview's figures on a generated database, as of today and as of a year
 * ago, and compares today's run with the same aggregates in plain sqlite3 statements on the same
 * handle. It then opens and paints the overview window several times and reports the fastest. Each
 * result is printed with its limit and whether it was met.
 */
#include "bench_overview.h"

#include "BenchReport.h"
#include "OverviewFixture.h"
#include "data/DataModule.h"
#include "overview/OverviewFigures.h"
#include "overview/OverviewWindow.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <sqlite3.h>

namespace {

constexpr int kRuns = 5;

} // namespace

void runOverviewBench()
{
    const QString folder = makeOverviewDatabase();
    DataModule module(folder, folder);
    module.connectDatabase(QString()); // makes the overview's indexes, once
    const QDate today = QDate::currentDate();

    OverviewFigures figures;
    const double overview = bestOfMs(kRuns, [&] { figures = computeOverview(module.connection, today, today); });
    const double plain = handWrittenMs(module.connection.handle(), today, kRuns);
    // The fixture's counts show whether the whole data was counted: one current resident for every
    // tenth check-in, and every bed. A mismatch is only printed and does not fail any figure.
    if (figures.residents != kOverviewCheckIns / 10 || figures.totalBeds != kOverviewBeds)
        printf("overview: unexpected figures (%lld residents, %lld beds)\n", figures.residents, figures.totalBeds);
    printFigure("overview figures as of today", overview, "ms", "300", overview <= 300);
    printFigure("overview figures against hand-written aggregates", overview / plain, "x", "3", overview / plain <= 3);

    const QDate yearAgo = today.addYears(-1);
    const double past = bestOfMs(kRuns, [&] { figures = computeOverview(module.connection, yearAgo, today); });
    printFigure("overview figures as of a year ago", past, "ms", "300", past <= 300);

    // Starts huge so that the first run always replaces it; the fastest of the runs is kept.
    double shown = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        OverviewWindow window;
        window.show();
        QApplication::processEvents();
        window.grab(); // every chart painted
        shown = std::min(shown, timer.nsecsElapsed() / 1e6);
    }
    printFigure("overview window shown with its charts", shown, "ms", "500", shown <= 500);
}
