// For the start-up bench: with QITANG_STARTUP_PROBE set in the environment, the login dialog
// prints "login dialog shown" on standard output once it has first painted, and is then
// cancelled, which ends the program as the 取消 button does. Without the variable nothing changes.
#pragma once

class LoginDialog;

void probeLoginShown(LoginDialog& form);
