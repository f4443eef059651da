/*
 * Chooses the manual page for what the operator is doing. helpPage turns a function code into a
 * page name through a switch that covers every code. helpPageFor walks from a window up through
 * the top-level windows it was opened over. At each step it asks ownPage for a page tied to that
 * window's class, and it falls back to the current function code in the shared values only when
 * the walk finds nothing.
 */
#include "app/HelpPages.h"

#include "app/LoginDialog.h"
#include "app/MainWindow.h"
#include "changes/ChangesWindow.h"
#include "payments/PaymentWindow.h"
#include "premises/BatchBedsDialog.h"
#include "residents/CheckOutWindow.h"
#include "support/SharedValues.h"

#include <QWidget>

QString helpPage(FunctionCode code)
{
    // Every enumerator has its own case and there is no default, so a compiler warning about
    // unhandled enum values can point out a new code that has no page yet. Some page names differ
    // from the code names, for example ChargeSheet gives charges and Payment gives payments.
    switch (code) {
    case FunctionCode::Password: return QStringLiteral("password");
    case FunctionCode::Departments: return QStringLiteral("departments");
    case FunctionCode::Beds: return QStringLiteral("beds");
    case FunctionCode::Residents: return QStringLiteral("residents");
    case FunctionCode::Events: return QStringLiteral("events");
    case FunctionCode::Contacts: return QStringLiteral("contacts");
    case FunctionCode::CheckInBrowse: return QStringLiteral("checkin-browse");
    case FunctionCode::CheckOutBrowse: return QStringLiteral("checkout-browse");
    case FunctionCode::Overview: return QStringLiteral("overview");
    case FunctionCode::Backup: return QStringLiteral("backup");
    case FunctionCode::Restore: return QStringLiteral("restore");
    case FunctionCode::Import: return QStringLiteral("import");
    case FunctionCode::About: return QStringLiteral("about");
    case FunctionCode::Operators: return QStringLiteral("operators");
    case FunctionCode::Settings: return QStringLiteral("settings");
    case FunctionCode::Changes: return QStringLiteral("changes");
    case FunctionCode::ChargeSheet: return QStringLiteral("charges");
    case FunctionCode::Payment: return QStringLiteral("payments");
    case FunctionCode::Arrears: return QStringLiteral("arrears");
    // These four codes have no page of their own and fall through to the index below.
    case FunctionCode::None:
    case FunctionCode::HomePage:
    case FunctionCode::Help:
    case FunctionCode::Exit: break;
    }
    return QStringLiteral("index");
}

namespace {

// The page of a window that has one of its own; empty for the others.
QString ownPage(const QWidget* window)
{
    // qobject_cast matches by class, subclasses included. The first test that matches decides the
    // page.
    if (qobject_cast<const LoginDialog*>(window))
        return QStringLiteral("first-use");
    if (qobject_cast<const CheckOutWindow*>(window))
        return QStringLiteral("checkout");
    if (qobject_cast<const BatchBedsDialog*>(window))
        return QStringLiteral("batch-beds");
    // Also when opened from the list of arrears.
    if (qobject_cast<const PaymentWindow*>(window))
        return QStringLiteral("payments");
    // Also when it shows a row's history, opened from the register or the check-out browse.
    if (qobject_cast<const ChangesWindow*>(window))
        return QStringLiteral("changes");
    // Because the main window answers index, any walk that reaches it stops there. The function
    // code is consulted only when no window on the chain has a page.
    if (qobject_cast<const MainWindow*>(window))
        return QStringLiteral("index");
    return {};
}

} // namespace

QString helpPageFor(const QWidget* window)
{
    // A print preview or a message box over the check-out belongs to the check-out.
    for (const QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (const QString page = ownPage(w); !page.isEmpty())
            return page;
    return helpPage(Shared().currentFunctionCode);
}
