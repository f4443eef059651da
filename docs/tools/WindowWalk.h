#pragma once

#include "common/DemoOffice.h"

#include <QString>

class ScriptedFileDialogs;
class ScriptedMessages;
class ScriptedPreview;
class MainWindow;

// The walk through the program's windows over the demonstration office, in the order a user
// meets them; each part saves the pictures of its windows. The parts run in this order: the
// check-in and the check-out they make are in the office for the windows after them.
struct WindowWalk {
    MainWindow& frame;
    const DemoOffice::Facts& office;
    ScriptedMessages& messages;
    ScriptedFileDialogs& files;
    ScriptedPreview& papers;
    QString folder; // the temporary application folder

    // login, main-window
    void loginAndHomePage();
    // bed-register, batch-beds, departments, events, contacts
    void premises();
    // resident-register, registration-card, resident-checkin, checkout, settlement-slip
    void residents();
    // checkin-browse, checkout-browse, checkout-correction
    void browse();
    // overview, charges
    void overview();
    // maintenance-password, maintenance-backup, maintenance-backup-running, maintenance-restore,
    // maintenance-import, maintenance-settings, maintenance-operators, maintenance-changes
    void maintenance();
    // arrears, payments, receipt: some residents pay in cash, their last three months posted
    void payments();

private:
    // Writes the last paper the program asked to preview as a PDF and saves its first page as
    // <name>.png, as it prints.
    void savePaper(const QString& name);
};
