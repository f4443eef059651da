#include "BenchReport.h"
#include "ResidentsFigures.h"
#include "ServerBenchDatabase.h"
#include "ServerFigures.h"
#include "ServerFixtures.h"
#include "controls/AppFont.h"
#include "data/DataModule.h"
#include "data/connection/Connection.h"
#include "data/postgres/PostgresEngine.h"
#include "residents/ResidentRegisterWindow.h"

#include <QApplication>
#include <cstdio>
#include <memory>

namespace {

constexpr int kResidents = 100000;
constexpr int kSaves = 21;
constexpr int kRoundTripTarget = 3;
constexpr int kRecordingRounds = 41;

struct Saving {
    double ms = 0;            // median of the saves
    double roundTrips = 0;    // median of the saves
    QList<QByteArray> logged; // what the second save sent (the first also prepares), an entry an exchange
    bool saved = true;
};

// The register shown over its whole list as a clerk opens it, its data module connected to the
// server database the address names (to the folder's file when it is empty).
struct ShownRegister {
    ShownRegister(const QString& folder, const QString& server) : module(folder, folder)
    {
        connectModule(module, server);
        window = std::make_unique<ResidentRegisterWindow>();
        window->setFont(programFont());
        window->show();
        QApplication::processEvents();
        window->showAll();
    }
    DataModule module;
    std::unique_ptr<ResidentRegisterWindow> window;
};

// Check-ins saved with their bed's mark as the register saves them: 入住 and the typing
// untimed, 保存 timed and its exchanges with the server counted.
Saving saveCheckIns(const QString& folder, const QString& server)
{
    ShownRegister shown(folder, server);
    DataModule& module = shown.module;
    ResidentRegisterWindow& window = *shown.window;
    auto* engine = dynamic_cast<PostgresEngine*>(&module.connection.engine());
    Saving saving;
    std::vector<double> ms;
    std::vector<double> trips;
    for (int round = 0; round < kSaves; ++round) {
        enterCheckIn(window, QStringLiteral("NEW1"));
        const qint64 before = engine ? engine->roundTrips() : 0;
        if (engine && round == 1)
            engine->setRoundTripLog(&saving.logged);
        ms.push_back(timedMs([&] { window.save(); }));
        if (engine) {
            engine->setRoundTripLog(nullptr);
            trips.push_back(double(engine->roundTrips() - before));
        }
        saving.saved = saving.saved && !module.residents.isEditing();
    }
    saving.ms = medianOf(ms);
    saving.roundTrips = medianOf(trips);
    return saving;
}

// Check-ins saved as the register saves them with the record of changes and without it, in
// turns on one connection.
RecordingCost recordingCost(const QString& folder, const QString& server)
{
    ShownRegister shown(folder, server);
    return measureRecordingCost(shown.module, *shown.window, kRecordingRounds);
}

} // namespace

void runServerRegisterFigures()
{
    ServerBenchDatabase full(QStringLiteral("residents"));
    ServerBenchDatabase empty(QStringLiteral("residents_empty"));
    fillResidentRows(full, kResidents);
    fillResidentRows(empty, 0);
    for (const ServerBenchDatabase* database : {&full, &empty}) {
        Connection connection; // brings the server's indexes up to date
        connection.setConnectionString(database->connectionString());
        connection.connect();
        settleServerTables(*database);
    }
    const QString fullFolder = makeResidentsDatabase(QStringLiteral("server-residents"), kResidents);
    const QString emptyFolder = makeResidentsDatabase(QStringLiteral("server-residents-empty"), 0);

    printRegisterOpening(measureRegisterOpening(fullFolder, emptyFolder, full.uri(), empty.uri()), placed(true));
    printRegisterOpening(measureRegisterOpening(fullFolder, emptyFolder), placed(false));

    const Saving remote = saveCheckIns(fullFolder, full.uri());
    const Saving local = saveCheckIns(fullFolder, QString());
    printFigure("round trips of a check-in saved with its bed mark on the server (median of " +
                    QString::number(kSaves) + ")",
                remote.roundTrips, "round trips",
                QString("<= %1; %2 ms a save%3")
                    .arg(kRoundTripTarget)
                    .arg(remote.ms, 0, 'f', 2)
                    .arg(remote.saved ? "" : "; not every check-in was saved"),
                remote.roundTrips <= kRoundTripTarget && remote.saved);
    printFigure("a check-in saved with its bed mark on a file (median of " + QString::number(kSaves) + ")", local.ms,
                "ms", "reported beside the server's", local.saved);
    if (remote.roundTrips > kRoundTripTarget) {
        std::printf("  the exchanges of the second save (the first also prepares its statements):\n");
        for (const QByteArray& sent : remote.logged)
            std::printf("  - %s\n", sent.left(400).constData());
    }
    printRecordingCost(recordingCost(fullFolder, full.uri()), true);
    printRecordingCost(recordingCost(fullFolder, QString()), false);
}
