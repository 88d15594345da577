#pragma once
// Bringing a window to the front: the pieces a program combines into its own bounded attempts.
class QWindow;
using HWND = QWindow *;  // a top-level window handle is the window itself here

// The window that has the input focus now, or null.
HWND GetForegroundWindow();
// One request to make the window the active one, shown and not minimised; true when it is the
// active window afterwards. Waits at most the given time for the window system's answer.
bool SetForegroundWindow(HWND window, int waitMilliseconds = 50);
// Keeps the window above all others (or lets it go back among them).
void SetWindowTopmost(HWND window, bool topmost);
// True when the handle names a window that exists.
bool IsWindow(HWND window);
