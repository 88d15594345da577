#pragma once
// A window manager (openbox) on the test's own X server, for the frames, placement and stacking
// that real desktops give windows. It puts a window that asks for no place of its own at the
// top-left corner of the free space.
class QProcess;

namespace test {

// Starts it and waits until it frames a window; the process, or nullptr when it does not come up.
QProcess *StartWindowManager();
void StopWindowManager(QProcess *manager);

}  // namespace test
