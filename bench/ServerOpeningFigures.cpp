// The exchanges with the server that the login and the opening of each window take: what a
// clerk in another building waits for, at a round trip each.
#include "BenchReport.h"
#include "ResidentsFigures.h"
#include "ServerBenchDatabase.h"
#include "ServerFigures.h"
#include "ServerFixtures.h"
#include "app/LoginDialog.h"
#include "app/MainWindow.h"
#include "data/DataModule.h"
#include "data/postgres/PostgresEngine.h"
#include "maintenance/AutoBackupDialog.h"
#include "overview/OverviewWindow.h"
#include "premises/BedRegisterWindow.h"
#include "premises/DepartmentTreeWindow.h"
#include "premises/ReferenceDataWindow.h"
#include "queries/CheckInBrowseWindow.h"
#include "queries/CheckOutBrowseWindow.h"
#include "residents/ResidentRegisterWindow.h"
#include "support/SharedValues.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

// The most exchanges an opening may take to pass. At the 20 ms round trip that printExchanges
// assumes, 25 exchanges come to 500 ms.
constexpr int kExchangesTarget = 25;

// One window to measure: the name printed in its figure, the function code set in Shared before
// the window is built, and a factory that builds a fresh window for each measurement.
struct Opening {
    QString name;
    FunctionCode code;
    std::function<std::unique_ptr<QWidget>()> make;
};

// Returns null when the module's connection runs on an engine other than PostgresEngine. The
// caller treats null as a login that did not reach the server.
PostgresEngine* serverOf(DataModule& module)
{
    return dynamic_cast<PostgresEngine*>(&module.connection.engine());
}

// A figure passes at or below kExchangesTarget. For example, 30 exchanges print as 600 ms and
// fail, and each logged statement is then listed, cut to 300 bytes. The environment variable
// forces the listing even when the figure passes. The login passes an empty list, so nothing is
// listed for it.
void printExchanges(const QString& name, qint64 exchanges, const QList<QByteArray>& sent)
{
    const bool met = exchanges <= kExchangesTarget;
    printFigure(name, double(exchanges), "exchanges",
                QStringLiteral("<= %1 (%2 ms at a 20 ms round trip)").arg(kExchangesTarget).arg(exchanges * 20), met);
    if (!met || qEnvironmentVariableIsSet("QITANG_BENCH_EXCHANGES"))
        for (const QByteArray& text : sent)
            std::printf("  - %s\n", text.left(300).constData());
}

} // namespace

void runServerOpeningFigures()
{
    ServerBenchDatabase database(QStringLiteral("openings"));
    // 2000 resident rows on the server, while the local folder below holds none.
    fillResidentRows(database, 2000);
    {
        Connection connection; // brings the server's indexes up to date, as the owner's first login
        connection.setConnectionString(database.connectionString());
        connection.connect();
        // Settles the tables only after the indexes have been brought up to date. The block ends
        // this connection before the measured module opens.
        settleServerTables(database);
    }
    const QString folder = makeResidentsDatabase(QStringLiteral("server-openings"), 0);
    DataModule module(folder, folder);
    // Set before the dialog is made, so the login connects to this server database. serverOf below
    // checks that the module's engine is the server's.
    Shared().databaseUrl = database.uri();

    // The login as the clerk types it: the dialog connects, checks the operator and logs it;
    // then the main window shows who logged in where, its home page, and the backups' check.
    MainWindow main;
    main.show();
    QApplication::processEvents();
    std::optional<LoginResult> result;
    {
        // The dialog lives in its own block and is destroyed before counting starts. Its result is
        // copied out into the optional first.
        LoginDialog login;
        login.show();
        QApplication::processEvents();
        login.findChild<QLineEdit*>(QStringLiteral("operatorCodeEdit"))->setText(QStringLiteral("system"));
        login.findChild<QPushButton*>(QStringLiteral("loginButton"))->click();
        // The click's login runs here, while events are processed, before the result is read.
        QApplication::processEvents();
        result = login.loginResult();
    }
    PostgresEngine* server = serverOf(module);
    // Without a server engine or a login result, one failing figure is printed and no window is
    // measured.
    if (!server || !result) {
        printFigure("exchanges of the login on the server", 0, "exchanges", "the login did not connect", false);
        return;
    }
    // The engine's count so far covers the connection, the set-up and the dialog. The figure
    // printed below is the cumulative total after the main window's work, with this share named
    // inside it.
    const qint64 dialog = server->roundTrips();
    main.showLogin(*result);
    main.startHomePage();
    AutomaticBackups::atLogin(&main);
    QApplication::processEvents();
    printExchanges(QStringLiteral("exchanges of the login on the server (connection and set-up included; %1 in the "
                                  "dialog, the rest for the status bar, home page and backups' check)")
                       .arg(dialog),
                   server->roundTrips(), {});

    // Events and Contacts both build a ReferenceDataWindow. They differ only by the function code
    // put in Shared before the window is built.
    const Opening openings[] = {
        {QStringLiteral("铺位信息"), FunctionCode::Beds, [] { return std::make_unique<BedRegisterWindow>(); }},
        {QStringLiteral("人员管理"), FunctionCode::Residents,
         [] { return std::make_unique<ResidentRegisterWindow>(); }},
        {QStringLiteral("入住查看"), FunctionCode::CheckInBrowse,
         [] { return std::make_unique<CheckInBrowseWindow>(); }},
        {QStringLiteral("退房浏览"), FunctionCode::CheckOutBrowse,
         [] { return std::make_unique<CheckOutBrowseWindow>(); }},
        {QStringLiteral("部门设置"), FunctionCode::Departments,
         [] { return std::make_unique<DepartmentTreeWindow>(); }},
        {QStringLiteral("事件记录"), FunctionCode::Events, [] { return std::make_unique<ReferenceDataWindow>(); }},
        {QStringLiteral("联系表"), FunctionCode::Contacts, [] { return std::make_unique<ReferenceDataWindow>(); }},
        {QStringLiteral("入住概况"), FunctionCode::Overview, [] { return std::make_unique<OverviewWindow>(); }},
    };
    for (const Opening& opening : openings) {
        // Set before make() so that the window is built under this opening's code.
        Shared().currentFunctionCode = opening.code;
        QList<QByteArray> sent;
        // The log points at a list local to this iteration. It is detached at the end of the
        // iteration, before that list is destroyed, so the engine never keeps its address.
        server->setRoundTripLog(&sent);
        const qint64 before = server->roundTrips();
        {
            // The window is destroyed at the end of the block, before the count is taken, so
            // exchanges made while it closes are counted too.
            const std::unique_ptr<QWidget> window = opening.make();
            window->show();
            QApplication::processEvents();
        }
        // Only this opening's exchanges: for example, 40 before and 52 after give 12, which is
        // within 25.
        const qint64 exchanges = server->roundTrips() - before;
        server->setRoundTripLog(nullptr);
        printExchanges(QStringLiteral("exchanges of opening %1 on the server").arg(opening.name), exchanges, sent);
    }
}
