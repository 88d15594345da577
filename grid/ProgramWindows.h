#pragma once
// Tessaly's start as the program makes it, for main() and for the tests alike: the style and
// title, then the main window.
#include "grid/MainWindow.h"

namespace tessaly {

// Creates Form1. Returns it, not yet shown.
TForm1 *CreateWindows();
// Deletes the main window; its global clears with it.
void DestroyWindows();
}  // namespace tessaly
