// Which page of the user manual tells about what the operator is doing.
#pragma once

#include "support/FunctionCodes.h"

#include <QString>

class QWidget;

// The manual's page of a function (the file name without ".html"); the index for the home
// page, the exit, help itself and any code without a page of its own.
QString helpPage(FunctionCode code);

// The page for F1 in a window: the page of the window itself when it has one (the login, the
// check-out, the batch creation of beds, the main window), else that of the window it was
// opened from, else the page of the function in use.
QString helpPageFor(const QWidget* window);
