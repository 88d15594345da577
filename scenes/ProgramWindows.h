#pragma once
// Episodra's start as the program makes it, for main() and for the tests alike: the style and
// title, then the windows in the order their constructors rely on (the main window sets
// CurPath, which the scene dialog and the frame reader read).
#include "scenes/MainWindow.h"

namespace episodra {

// Creates Form1 to Form5 (Form4 starts the frame reader FR); the other windows belong to the
// main window (they stay above it, and closing it ends the program). Returns the main window,
// not yet shown.
TForm1 *CreateWindows();
// Deletes the main window with the windows it owns and clears their globals.
void DestroyWindows();
}  // namespace episodra
