#pragma once
// Lensfold's start as the program makes it, for main() and for the tests alike: the windows in
// the order their constructors rely on (the main window sets CurPath and reads the settings).
#include "zoom/MainWindow.h"

namespace lensfold {

// Creates Form1, Form2 and Form3; the other windows belong to the main window (closing it ends
// the program). Returns the main window, not yet shown.
TForm1 *CreateWindows();
// Deletes the main window with the windows it owns and clears their globals.
void DestroyWindows();
}  // namespace lensfold
