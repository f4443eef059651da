#pragma once

#include "support/FunctionCodes.h"

// Who may run a function: the settings, the operators, the restore, the import and the record
// of changes are the administrators'; everything else (the register, the browse windows, a
// backup, one's own password) every operator's.
bool administratorsOnly(FunctionCode code);
// The operator logged in now may run the function.
bool operatorMayRun(FunctionCode code);
