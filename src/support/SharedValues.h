#pragma once

#include "support/FunctionCodes.h"

#include <QString>

// Process-wide values that every window shares. Created empty at start, living until exit;
// each is written only by the routine that owns it (data module creation, login, dispatcher).
struct SharedValues {
    QString applicationFolder; // the data folder: database and settings files, ending with "/"
    QString rootFolder;        // where the daily error log, the last operator code and exports go
    QString installedFolder;   // the installed read-only files (regioncode.dat, templates), ending with "/"
    QString serverName;
    // A PostgreSQL server's address (login_sd.ini [database] url); empty: ss.mdb in the data folder.
    QString databaseUrl;
    QString settlementDay;
    QString chargeCaption1;
    QString chargeCaption2;
    QString chargeCaption3;
    QString chargeCaption4;
    QString officeName;          // printed at the head of the papers; empty for the program's name
    QString backupFolderSetting; // where automatic backups go; empty for 备份 in the data folder
    QString backupsKeptSetting;  // how many automatic backups are kept, as the file says
    QString operatorName;
    // The logged-in operator may use the administrators' functions (set by the login).
    bool operatorIsAdministrator = false;
    bool loginCancelled = false;
    FunctionCode currentFunctionCode = FunctionCode::None;
    FunctionCode previousFunctionCode = FunctionCode::None;
    QString currentFunctionCaption;
    // The code of the row being edited, taken when an edit begins; save routines compare with it.
    QString editOldCode;

    // The caption of custom charge 1..4 wherever it is shown (labels, grid columns, papers,
    // the overview and its export): the configured text, or "自定义费1".."自定义费4" where
    // fields.ini has none (a missing or blank entry names nothing).
    QString fieldCaption(int index) const;
    // The folder automatic backups go to, ending with "/": the configured one, or 备份 in the
    // data folder.
    QString backupFolder() const;
    // How many automatic backups are kept: the configured whole number from 1 up, else 30.
    int backupsKept() const;
};

SharedValues& Shared();

// Puts every shared value back to its start state (tests start each case from scratch).
void resetSharedValues();

// A member of a function window: when the window goes, the function that was current before
// it opened becomes current again.
class RestoreFunctionCodeOnExit {
public:
    RestoreFunctionCodeOnExit() = default;
    RestoreFunctionCodeOnExit(const RestoreFunctionCodeOnExit&) = delete;
    RestoreFunctionCodeOnExit& operator=(const RestoreFunctionCodeOnExit&) = delete;
    ~RestoreFunctionCodeOnExit() { Shared().currentFunctionCode = Shared().previousFunctionCode; }
};
