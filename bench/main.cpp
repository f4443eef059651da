// qitang-bench: speed and memory figures of the program's parts, each measured side by side
// with a plain baseline in the same run.
#include "bench_beds.h"
#include "bench_browse.h"
#include "bench_charges.h"
#include "bench_checkout.h"
#include "bench_clerks.h"
#include "bench_controls.h"
#include "bench_data.h"
#include "bench_export.h"
#include "bench_identitynumbers.h"
#include "bench_import.h"
#include "bench_listimport.h"
#include "bench_maintenance.h"
#include "bench_overview.h"
#include "bench_papers.h"
#include "bench_residents.h"
#include "bench_server.h"
#include "bench_startup.h"

#include "support/ProcessSetup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    ProcessSetup::avoidRepeatedTimeZoneLookups();
    QApplication app(argc, argv);
    // Names on the command line run just those groups: qitang-bench controls data
    const QStringList chosen = app.arguments().mid(1);
    const auto wanted = [&chosen](const char* group) { return chosen.isEmpty() || chosen.contains(group); };
    if (wanted("data"))
        runDataBench();
    if (wanted("identitynumbers"))
        runIdentityNumbersBench(QStringLiteral(QITANG_INSTALL_DIR));
    if (wanted("controls"))
        runControlsBench();
    if (wanted("export"))
        runExportBench();
    if (wanted("beds"))
        runBedsBench();
    if (wanted("residents"))
        runResidentsBench();
    if (wanted("maintenance"))
        runMaintenanceBench();
    if (wanted("checkout"))
        runCheckoutBench();
    if (wanted("browse"))
        runBrowseBench();
    if (wanted("overview"))
        runOverviewBench();
    if (wanted("charges"))
        runChargesBench();
    if (wanted("server"))
        runServerBench();
    // A broken rule under the clerks' load fails the run.
    bool rulesHeld = true;
    if (wanted("clerks"))
        rulesHeld = runClerksBench();
    if (wanted("papers"))
        runPapersBench();
    if (wanted("startup"))
        runStartupBench();
    if (wanted("import"))
        runImportBench(qEnvironmentVariable("QITANG_JET_LARGE", QStringLiteral(QITANG_JET_LARGE)));
    if (wanted("import") || wanted("listimport"))
        runListImportBench();
    return rulesHeld ? 0 : 1;
}
