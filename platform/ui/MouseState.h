#pragma once
// The mouse as the whole program sees it, whichever widget has the pointer: for windows that
// poll a button instead of handling clicks.
#include <QPoint>

// True when the middle button is down now or has been pressed anywhere in the program since
// the previous call (a click between two polls is not lost).
bool MiddleButtonDownOrPressed();

// The pointer's position in screen coordinates.
QPoint CursorScreenPosition();
