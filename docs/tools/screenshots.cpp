// Takes every picture of the README (docs/screenshots) over the demonstration office: builds the
// office in a temporary application folder, starts the program's shell on it and walks through
// the windows as a user would, saving each picture as it comes. Run by scripts/screenshots.sh
// under a virtual display; the folder to write into is the one argument.
#include "PictureSteps.h"
#include "WindowWalk.h"

#include "app/StartUp.h"
#include "common/DemoOffice.h"
#include "common/ScriptedFileDialogs.h"
#include "common/ScriptedMessages.h"
#include "common/ScriptedOpener.h"
#include "common/ScriptedPreview.h"
#include "common/TestFolder.h"
#include "controls/AppFont.h"
#include "controls/GuardedApplication.h"
#include "data/DataModule.h"
#include "support/ProcessSetup.h"

#include <QDir>
#include <QScreen>
#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    ProcessSetup::avoidRepeatedTimeZoneLookups();
    GuardedApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("栖棠居务"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: qitang-screenshots FOLDER   (the pictures are written into FOLDER)\n");
        return 2;
    }
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    PictureSteps::require(QDir().mkpath(output), QStringLiteral("cannot make the folder ") + output);
    PictureSteps::setOutputFolder(output);
    // The program's own start: its texts, pictures and font.
    loadQtTranslations();
    initProgramResources();
    applyProgramFont(app);

    // Questions are answered by the walk; nothing opens the spreadsheet program.
    ScriptedMessages messages;
    ScriptedFileDialogs files;
    ScriptedOpener opener;
    ScriptedPreview papers;

    TestFolder folder;
    PictureSteps::setCleanup([&folder] { QDir(folder.path()).removeRecursively(); });
    DemoOffice::Facts office;
    try {
        office = DemoOffice::fill(folder.path(), QDate::currentDate());
    } catch (const std::exception& error) {
        PictureSteps::stop(QStringLiteral("the demonstration office cannot be built: ") +
                           QString::fromUtf8(error.what()));
    }
    std::printf("office: %d beds, %d current and %d former residents\n", office.beds, office.currentResidents,
                office.formerResidents);

    DataModule dataModule(folder.path(), folder.path());
    {
        ProgramShell shell;
        MainWindow& frame = shell.mainWindow();
        // As the program starts: the main window covers the screen.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            frame.setGeometry(screen->availableGeometry());
        WindowWalk walk{frame, office, messages, files, papers, folder.path()};
        walk.loginAndHomePage();
        walk.premises();
        walk.residents();
        walk.browse();
        walk.overview();
        walk.maintenance();
        walk.payments();
    }
    return 0;
}
