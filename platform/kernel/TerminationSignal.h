#pragma once
// A request to end the process (SIGTERM, SIGINT, SIGHUP) delivered as a call on the GUI thread,
// so the program can end the way it ends when its window is closed.
#include <functional>

// Catches the signals from now on, before there is anything to call: a request that comes
// while the program is still starting is kept for CloseOnTerminationSignal.
void CatchTerminationSignals();
// True once such a request came.
bool EndRequested();
// Calls close on the GUI thread for every request, the ones kept since CatchTerminationSignals
// included (once the event loop runs).
void CloseOnTerminationSignal(std::function<void()> close);
