#pragma once
// The width of a message box: its window's title bar shows the whole title.
class QMessageBox;

// Widens the box, made with its title, text and buttons, so that a window manager's title bar
// holds its whole title beside the window's icon and buttons. A box whose text is wider keeps
// its width; none grows past the screen.
void FitToTitle(QMessageBox &box);
