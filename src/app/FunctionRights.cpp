/*
 * Decides for each function code whether the operator logged in may run it. Only these five codes
 * need the administrator flag.
 */
#include "app/FunctionRights.h"

#include "support/SharedValues.h"

bool administratorsOnly(FunctionCode code)
{
    return code == FunctionCode::Settings || code == FunctionCode::Operators || code == FunctionCode::Restore ||
           code == FunctionCode::Import || code == FunctionCode::Changes;
}

bool operatorMayRun(FunctionCode code)
{
    return !administratorsOnly(code) || Shared().operatorIsAdministrator;
}
