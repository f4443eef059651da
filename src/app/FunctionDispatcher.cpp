#include "app/FunctionDispatcher.h"

#include "app/FunctionRights.h"
#include "app/FunctionTable.h"
#include "controls/Guarded.h"
#include "controls/WindowOpener.h"
#include "data/DataModule.h"
#include "support/MessageService.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QAction>

bool FunctionDispatcher::canRun(const QString& actionName) const
{
    const FunctionCode code = SharedHelpers::get<FunctionTable>().codeOf(actionName);
    const bool present = code == FunctionCode::HomePage || code == FunctionCode::Exit || code == FunctionCode::Help ||
                         m_windows.contains(code);
    // Every function works on either engine: on a server the import window takes lists and
    // tells how an old database comes in (qitang-admin import into a folder, then copy).
    return present && operatorMayRun(code);
}

void FunctionDispatcher::dispatch(QAction* action)
{
    if (action)
        dispatch(action->objectName());
}

void FunctionDispatcher::dispatch(const QString& actionName)
{
    if (!canRun(actionName)) {
        // The toolbar offers a clerk none of these; any other way in is refused just the same.
        if (!operatorMayRun(SharedHelpers::get<FunctionTable>().codeOf(actionName)))
            runGuarded([] { showInfo(QStringLiteral("只有管理员才能使用此功能！")); });
        return;
    }
    runGuarded([&] {
        SharedValues& shared = Shared();
        const FunctionEntry& entry = *FunctionTable::find(actionName);
        shared.previousFunctionCode = shared.currentFunctionCode;
        shared.currentFunctionCode = entry.code;
        shared.currentFunctionCaption = entry.caption;
        if (sharedDataModule)
            sharedDataModule->writeOperationLog(shared.operatorName, shared.currentFunctionCaption);
        emit functionStarted(shared.currentFunctionCaption);
        switch (shared.currentFunctionCode) {
        case FunctionCode::HomePage: openHomePage(); break;
        case FunctionCode::Exit: emit closeAllRequested(); break;
        case FunctionCode::Help: emit helpRequested(); break;
        default:
            SharedHelpers::get<WindowOpener>().showWindow(m_windows.value(shared.currentFunctionCode)(),
                                                          shared.currentFunctionCaption);
            break;
        }
    });
}

void FunctionDispatcher::openHomePage()
{
    if (sharedDataModule)
        sharedDataModule->cancelSharedEdits();
    emit homePageRequested(Shared().currentFunctionCaption);
}
