#pragma once
// Flipdeck's start as the program makes it, for main() and for the tests alike.
#include <QStringList>
#include <optional>

#include "platform/text/UnicodeString.h"
#include "tabs/MainWindow.h"

namespace flipdeck {

// The one hand-over check of a start, made before the application object: a later start of a
// running instance only hands its request over and needs no display. Returns the exit code of
// such a start (0 when the running copy took the request; 1, after saying so, when it did not),
// or nothing when this start is to become the running copy.
std::optional<int> EndAsLaterStart(int argc, char **argv);

// The title and style, then Form1, whose constructor is the whole start-up of the instance, for
// the arguments after the program's name and the program's folder holding the tabs files. A
// request to end the process closes the window as the user would, so the tabs are saved; one
// that comes while the window is being made is kept until it stands (the result is then null).
// Returns the main window, not yet shown.
TForm1 *CreateWindows(const QStringList &arguments, const UnicodeString &programFolder);
// The program's own start: its command line (after the application object has taken its own
// options out of it) and its folder.
TForm1 *CreateWindows(int argc, char **argv);
// Deletes the main window; its global clears with it.
void DestroyWindows();
}  // namespace flipdeck
