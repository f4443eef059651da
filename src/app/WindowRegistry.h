#pragma once

class FunctionDispatcher;

// Registers the window of every function the program has with the dispatcher.
void registerProgramWindows(FunctionDispatcher& dispatcher);
