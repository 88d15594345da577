#pragma once
// A request to end the process (SIGTERM, SIGINT, SIGHUP) delivered as a call on the GUI thread,
// so the program can end the way it ends when its window is closed.
#include <functional>

void CloseOnTerminationSignal(std::function<void()> close);
