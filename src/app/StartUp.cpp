#include "app/StartUp.h"

#include "app/HelpPages.h"
#include "app/LoginDialog.h"
#include "app/ProgramFolders.h"
#include "app/ProgramIdentity.h"
#include "app/ProgramVersion.h"
#include "app/StartupProbe.h"
#include "app/WindowRegistry.h"
#include "controls/AppFont.h"
#include "controls/DesktopDocumentOpener.h"
#include "controls/GuardedApplication.h"
#include "controls/WidgetFileDialogService.h"
#include "controls/WidgetMessageService.h"
#include "controls/WindowHelpers.h"
#include "controls/WindowOpener.h"
#include "controls/WindowPlaces.h"
#include "data/DataModule.h"
#include "support/AppPaths.h"
#include "support/DataFolder.h"
#include "support/IdentityNumbers.h"
#include "support/MessageService.h"
#include "support/ProcessSetup.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QAction>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>

void initProgramResources()
{
    Q_INIT_RESOURCE(app);
}

bool loadQtTranslations()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

ProgramShell::ProgramShell() : m_help(AppPaths::applicationFolder()), m_closeBackup(new BackupOnClose(&m_main))
{
    registerProgramWindows(m_dispatcher);
    for (QAction* act : m_main.functionActions()) {
        QObject::connect(act, &QAction::triggered, &m_main, [this, act] { m_dispatcher.dispatch(act); });
    }
    enableActions();
    QObject::connect(&m_dispatcher, &FunctionDispatcher::functionStarted, &m_main, &MainWindow::showFunction);
    QObject::connect(&m_dispatcher, &FunctionDispatcher::homePageRequested, &m_main, &MainWindow::openHomePage);
    QObject::connect(&m_dispatcher, &FunctionDispatcher::closeAllRequested, &m_main, &MainWindow::closeAllWindows);
    QObject::connect(&m_dispatcher, &FunctionDispatcher::helpRequested, &m_main,
                     [this] { m_help.open(&m_main, helpPage(FunctionCode::Help)); });
    SharedHelpers::get<WindowOpener>().setMainWindow(&m_main);
    // Let the frame paint before the login dialog comes over it.
    runOnFirstShow(
        &m_main, [this] { login(); }, FirstShow::AfterPaint);
}

void ProgramShell::enableActions()
{
    // A function whose window is not part of the program yet, or that the operator has no right
    // to, is shown but cannot be run.
    for (QAction* act : m_main.functionActions())
        act->setEnabled(m_dispatcher.canRun(act->objectName()));
}

void ProgramShell::login()
{
    LoginDialog form;
    SharedHelpers::get<WindowOpener>().centre(&form);
    probeLoginShown(form);
    form.exec();
    if (Shared().loginCancelled)
        return;
    if (form.loginResult())
        m_main.showLogin(*form.loginResult());
    enableActions(); // the operator's rights are known now
    loadRegionCodes(DataFolder::dataOrInstalledFile(Shared().applicationFolder, Shared().installedFolder,
                                                    QStringLiteral("regioncode.dat")));
    // The home page runs through the dispatcher like every other function.
    m_main.startHomePage();
    AutomaticBackups::atLogin(&m_main);
    m_closeBackup->arm();
}

namespace {

// The message, document and file-dialog services of the running program, installed for as
// long as it lives.
struct InstalledServices {
    InstalledServices()
    {
        setMessageService(&messages);
        setDocumentOpener(&opener);
        setFileDialogService(&fileDialogs);
    }
    ~InstalledServices()
    {
        setFileDialogService(nullptr);
        setDocumentOpener(nullptr);
        setMessageService(nullptr);
    }
    WidgetMessageService messages;
    DesktopDocumentOpener opener;
    WidgetFileDialogService fileDialogs;
};

} // namespace

int runProgram(int argc, char* argv[])
{
    ProcessSetup::avoidRepeatedTimeZoneLookups();
    GuardedApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("栖棠居务"));
    app.setApplicationVersion(QStringLiteral(QITANG_VERSION));
    loadQtTranslations();
    initProgramResources();
    applyProgramIdentity();
    applyProgramFont(app);
    InstalledServices services;

    // The records' folder, prepared on first use; then the data module (it reads the settings
    // there), then the shell. The login runs when the main window is first shown.
    QStringList arguments = QCoreApplication::arguments();
    ProgramFolders folders;
    QString problem;
    if (!setUpProgramFolders(arguments, AppPaths::applicationFolder(), folders, problem)) {
        showInfo(problem);
        return 1;
    }
    DataModule dataModule(folders.data, folders.data);
    Shared().installedFolder = folders.installed;
    // Windows go back where the operator left them (the file is per user, like the records).
    WindowPlaces places(folders.data + QStringLiteral("windows.ini"));
    ProgramShell shell;
    MainWindow& frame = shell.mainWindow();
    // Without a window manager "maximised" means nothing: cover the screen ourselves.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        frame.setGeometry(screen->availableGeometry());
    frame.showMaximized();
    return app.exec();
}
