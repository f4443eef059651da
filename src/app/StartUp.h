#pragma once

#include "app/ProgramHelp.h"
#include "app/Tclass_ctr_form.h"
#include "app/TfrmMain.h"
#include "maintenance/TfrmAutoBackup.h"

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

    TfrmMain& mainWindow() { return m_main; }
    Tclass_ctr_form& dispatcher() { return m_dispatcher; }
    ProgramHelp& help() { return m_help; }

private:
    void login();
    void enableActions();

    Tclass_ctr_form m_dispatcher;
    TfrmMain m_main;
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
