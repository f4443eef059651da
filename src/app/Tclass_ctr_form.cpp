/*
 * Decides whether a function may run, and runs it. canRun requires the function to be present, the
 * operator's right, and no file import over a database server. Dispatch records the previous and
 * current function in the shared values, logs it and announces it. It then opens the home page,
 * asks to close everything or for help, or shows the window its registered factory builds.
 */
#include "app/Tclass_ctr_form.h"

#include "app/FunctionRights.h"
#include "app/TclassNameChange.h"
#include "controls/Guarded.h"
#include "controls/TclassFormBase.h"
#include "data/DataModule.h"
#include "support/MessageService.h"
#include "support/SharedValues.h"
#include "support/TclassAllClass.h"

#include <QAction>

bool Tclass_ctr_form::canRun(const QString& actionName) const
{
    const FunctionCode code = TclassAllClass::get<TclassNameChange>().NameToCode(actionName);
    // Home page, exit and help need no registered window.
    const bool present = code == FunctionCode::HomePage || code == FunctionCode::Exit || code == FunctionCode::Help ||
                         m_windows.contains(code);
    // The import builds a database file beside ss.mdb; on a server it is the administrator's
    // (qitang-admin import into a folder, then copy). Backup and restore work on either.
    const bool fileWork = code == FunctionCode::Import;
    // With no data module, or no connection yet, the program counts as working locally.
    const bool onServer = DM && DM->ADO.connected() && DM->ADO.dialect() != SqlDialect::Sqlite;
    // Example: an administrator choosing Import while connected to a non-SQLite server gets false.
    return present && operatorMayRun(code) && !(fileWork && onServer);
}

void Tclass_ctr_form::Dispatch(QAction* action)
{
    if (action)
        Dispatch(action->objectName());
}

void Tclass_ctr_form::Dispatch(const QString& actionName)
{
    // When the function is refused only for lacking a window or for being on a server, the call
    // returns without a message.
    if (!canRun(actionName)) {
        // The toolbar offers a clerk none of these; any other way in is refused just the same.
        if (!operatorMayRun(TclassAllClass::get<TclassNameChange>().NameToCode(actionName)))
            runGuarded([] { showInfo(QStringLiteral("只有管理员才能使用此功能！")); });
        return;
    }
    runGuarded([&] {
        SharedValues& shared = Shared();
        const FunctionEntry& entry = *TclassNameChange::find(actionName);
        shared.PreviousFunctionCode = shared.CurrentFunctionCode;
        shared.CurrentFunctionCode = entry.code;
        shared.CurrentFunctionCaption = entry.caption;
        if (DM)
            DM->WriteOperationLog(shared.OperatorName, shared.CurrentFunctionCaption);
        emit functionStarted(shared.CurrentFunctionCaption);
        switch (shared.CurrentFunctionCode) {
        case FunctionCode::HomePage: OpenHomePage(); break;
        case FunctionCode::Exit: emit closeAllRequested(); break;
        case FunctionCode::Help: emit helpRequested(); break;
        default:
            // The factory runs after the current code is set, so the new window can read which
            // function it serves.
            TclassAllClass::get<TclassFormBase>().ShowForm(m_windows.value(shared.CurrentFunctionCode)(),
                                                           shared.CurrentFunctionCaption);
            break;
        }
    });
}

void Tclass_ctr_form::OpenHomePage()
{
    if (DM)
        DM->CancelSharedEdits();
    emit homePageRequested(Shared().CurrentFunctionCaption);
}
