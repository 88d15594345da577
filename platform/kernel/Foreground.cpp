/*
 * Wraps Qt window calls as handle-style functions whose handle is the window pointer; IsWindow
 * guards each call that takes one.
 */
#include "platform/kernel/Foreground.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWindow>

HWND GetForegroundWindow() { return QGuiApplication::focusWindow(); }

bool IsWindow(HWND window) {
    if (!window) return false;
    return QGuiApplication::allWindows().contains(window);
}

bool SetForegroundWindow(HWND window, int waitMilliseconds) {
    if (!IsWindow(window)) return false;
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    if (!window->isVisible()) window->show();
    window->raise();
    window->requestActivate();
    // A wait of zero only reports whether the window is already active; otherwise events run in 10
    // ms slices until it is active or time runs out.
    QDeadlineTimer deadline(waitMilliseconds);
    while (!window->isActive() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return window->isActive();
}

void SetWindowTopmost(HWND window, bool topmost) {
    if (!IsWindow(window)) return;
    // The flag on the native window changes the stacking hint without re-creating the window.
    window->setFlag(Qt::WindowStaysOnTopHint, topmost);
}
