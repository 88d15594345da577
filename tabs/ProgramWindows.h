#pragma once
// Flipdeck's start as the program makes it, for main() and for the tests alike: the title and
// style, then the main window, whose constructor is the whole start-up of an instance.
#include <QStringList>

#include "platform/text/UnicodeString.h"
#include "tabs/MainWindow.h"

namespace flipdeck {

// Creates Form1 for the arguments after the program's name, the program's folder holding the
// tabs files. A later start of a running instance hands its request over in the constructor and
// builds no window: the result is then null. A request to end the process closes the window as
// the user would, so the tabs are saved. Returns the main window, not yet shown.
TForm1 *CreateWindows(const QStringList &arguments, const UnicodeString &programFolder);
// The program's own start: its command line and folder.
TForm1 *CreateWindows();
// Deletes the main window; its global clears with it.
void DestroyWindows();
}  // namespace flipdeck
