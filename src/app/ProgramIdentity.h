// How the desktop knows the program: its icon, which every window shows (the login dialog's
// too), and the name of its desktop entry, which ties its windows to the menu entry.
#pragma once

#include <QIcon>

// The program's icon, the same drawing that the package installs into the icon theme.
QIcon programIcon();

// Sets the icon of every window and the desktop entry's name on the application.
void applyProgramIdentity();
