#include "app/WindowRegistry.h"

#include "app/Tclass_ctr_form.h"
#include "app/TfrmWelcome.h"
#include "maintenance/TfrmImport.h"
#include "maintenance/TfrmOperators.h"
#include "maintenance/TfrmSettings.h"
#include "maintenance/TfrmSmallForm.h"
#include "overview/TfrmOverview.h"
#include "premises/TfrmBaseinfo.h"
#include "premises/TfrmDeptSet.h"
#include "premises/TfrmFw.h"
#include "queries/TfrmQry_rz.h"
#include "queries/TfrmQry_tf1.h"
#include "residents/TfrmRz.h"

void registerProgramWindows(Tclass_ctr_form& dispatcher)
{
    // The function windows register here as they join the program; until then their actions
    // stay disabled on the toolbar.
    dispatcher.registerWindow(FunctionCode::Beds, [] { return std::make_unique<TfrmFw>(); });
    dispatcher.registerWindow(FunctionCode::Residents, [] { return std::make_unique<TfrmRz>(); });
    dispatcher.registerWindow(FunctionCode::CheckInBrowse, [] { return std::make_unique<TfrmQry_rz>(); });
    dispatcher.registerWindow(FunctionCode::CheckOutBrowse, [] { return std::make_unique<TfrmQry_tf1>(); });
    dispatcher.registerWindow(FunctionCode::Departments, [] { return std::make_unique<TfrmDeptSet>(); });
    dispatcher.registerWindow(FunctionCode::Events, [] { return std::make_unique<TfrmBaseinfo>(); });
    dispatcher.registerWindow(FunctionCode::Contacts, [] { return std::make_unique<TfrmBaseinfo>(); });
    dispatcher.registerWindow(FunctionCode::Password, [] { return std::make_unique<TfrmSmallForm>(); });
    dispatcher.registerWindow(FunctionCode::Backup, [] { return std::make_unique<TfrmSmallForm>(); });
    dispatcher.registerWindow(FunctionCode::Restore, [] { return std::make_unique<TfrmSmallForm>(); });
    dispatcher.registerWindow(FunctionCode::Import, [] { return std::make_unique<TfrmImport>(); });
    dispatcher.registerWindow(FunctionCode::Settings, [] { return std::make_unique<TfrmSettings>(); });
    dispatcher.registerWindow(FunctionCode::Operators, [] { return std::make_unique<TfrmOperators>(); });
    dispatcher.registerWindow(FunctionCode::Overview, [] { return std::make_unique<TfrmOverview>(); });
    dispatcher.registerWindow(FunctionCode::About, [] { return std::make_unique<TfrmWelcome>(); });
}
