/*
 * Ties each function code to a factory for its window. Each lambda builds a new window every time
 * it is called, and registering constructs nothing. Several codes share one window type, and every
 * factory takes no arguments, so nothing passed to the constructor tells such a window which
 * function it was made for.
 */
#include "app/WindowRegistry.h"

#include "app/AboutDialog.h"
#include "app/FunctionDispatcher.h"
#include "changes/ChangesWindow.h"
#include "chargesheet/ChargeSheetWindow.h"
#include "maintenance/ImportDialog.h"
#include "maintenance/MaintenanceDialog.h"
#include "maintenance/OperatorsDialog.h"
#include "maintenance/SettingsDialog.h"
#include "overview/OverviewWindow.h"
#include "payments/ArrearsWindow.h"
#include "payments/PaymentWindow.h"
#include "premises/BedRegisterWindow.h"
#include "premises/DepartmentTreeWindow.h"
#include "premises/ReferenceDataWindow.h"
#include "queries/CheckInBrowseWindow.h"
#include "queries/CheckOutBrowseWindow.h"
#include "residents/ResidentRegisterWindow.h"

// The shell calls this in its constructor, before it enables the toolbar actions.
void registerProgramWindows(FunctionDispatcher& dispatcher)
{
    // The function windows register here as they join the program; until then their actions
    // stay disabled on the toolbar.
    dispatcher.registerWindow(FunctionCode::Beds, [] { return std::make_unique<BedRegisterWindow>(); });
    dispatcher.registerWindow(FunctionCode::Residents, [] { return std::make_unique<ResidentRegisterWindow>(); });
    dispatcher.registerWindow(FunctionCode::CheckInBrowse, [] { return std::make_unique<CheckInBrowseWindow>(); });
    dispatcher.registerWindow(FunctionCode::CheckOutBrowse, [] { return std::make_unique<CheckOutBrowseWindow>(); });
    dispatcher.registerWindow(FunctionCode::Departments, [] { return std::make_unique<DepartmentTreeWindow>(); });
    // Events and Contacts share ReferenceDataWindow; each call still returns its own object.
    dispatcher.registerWindow(FunctionCode::Events, [] { return std::make_unique<ReferenceDataWindow>(); });
    dispatcher.registerWindow(FunctionCode::Contacts, [] { return std::make_unique<ReferenceDataWindow>(); });
    // Password, backup and restore likewise share MaintenanceDialog, built with no arguments.
    dispatcher.registerWindow(FunctionCode::Password, [] { return std::make_unique<MaintenanceDialog>(); });
    dispatcher.registerWindow(FunctionCode::Backup, [] { return std::make_unique<MaintenanceDialog>(); });
    dispatcher.registerWindow(FunctionCode::Restore, [] { return std::make_unique<MaintenanceDialog>(); });
    // Import is registered like the others; whether it may run also depends on the connection.
    dispatcher.registerWindow(FunctionCode::Import, [] { return std::make_unique<ImportDialog>(); });
    dispatcher.registerWindow(FunctionCode::Settings, [] { return std::make_unique<SettingsDialog>(); });
    dispatcher.registerWindow(FunctionCode::Operators, [] { return std::make_unique<OperatorsDialog>(); });
    dispatcher.registerWindow(FunctionCode::Changes, [] { return std::make_unique<ChangesWindow>(); });
    dispatcher.registerWindow(FunctionCode::Overview, [] { return std::make_unique<OverviewWindow>(); });
    dispatcher.registerWindow(FunctionCode::ChargeSheet, [] { return std::make_unique<ChargeSheetWindow>(); });
    dispatcher.registerWindow(FunctionCode::Payment, [] { return std::make_unique<PaymentWindow>(); });
    dispatcher.registerWindow(FunctionCode::Arrears, [] { return std::make_unique<ArrearsWindow>(); });
    // About is made through the same factory path as every other function window.
    dispatcher.registerWindow(FunctionCode::About, [] { return std::make_unique<AboutDialog>(); });
}
