#pragma once
// A request to end the process (SIGTERM, SIGINT, SIGHUP) delivered as a call on the GUI thread,
// so the program can end the way it ends when its window is closed.
#include <functional>

class QObject;

// The call lives as long as its owner (the window it closes).
void CloseOnTerminationSignal(QObject *owner, std::function<void()> close);
