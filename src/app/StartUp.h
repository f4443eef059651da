#pragma once

#include "app/FunctionDispatcher.h"
#include "app/MainWindow.h"
#include "app/ProgramHelp.h"
#include "maintenance/AutoBackupDialog.h"

// The program's shell, composed in one place: the dispatcher with every function window
// registered, and the main window wired to it. When the main window is first shown the login
// runs over it; after a login the region table is loaded, the home page opens and automatic
// backups begin (at login when due, and at closing). F1 in any window and the "帮助" function
// open the manual.
class ProgramShell {
public:
    ProgramShell();
    ProgramShell(const ProgramShell&) = delete;
    ProgramShell& operator=(const ProgramShell&) = delete;

    MainWindow& mainWindow() { return m_main; }
    FunctionDispatcher& dispatcher() { return m_dispatcher; }
    ProgramHelp& help() { return m_help; }

private:
    void login();
    void enableActions();

    FunctionDispatcher m_dispatcher;
    MainWindow m_main;
    ProgramHelp m_help;
    BackupOnClose* m_closeBackup; // owned by the main window
};

// The start-up sequence: application object and title, Qt's own texts in Chinese, data
// module, the shell, then the message loop. Returns the program's exit code.
int runProgram(int argc, char* argv[]);

// Makes the pictures of the program available (also for tests that build its windows).
void initProgramResources();

// Loads Qt's Simplified Chinese texts (standard buttons, edit menus, calendar, file dialogs)
// into the application; false when the translation files are not installed.
bool loadQtTranslations();
