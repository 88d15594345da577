#pragma once
// Gathers the repaints that the render threads ask for into one pass on the window's thread, at
// most once a display frame. Each of a grid's cells has a picture of its own many times a
// second; asked one by one, the window's thread woke for every picture, and on a busy machine
// every wake-up waits its turn for the processor, so the menus and buttons waited behind the
// pictures. Gathered, it wakes at the display's rate whatever the number of cells, and all the
// cells with a new picture are painted and sent to the screen together.
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <mutex>
#include <vector>

namespace media {

class RepaintBatch {
public:
    // The one batch of the program's window thread.
    static RepaintBatch &Instance();

    // Any thread: the widget wants a repaint. The caller keeps the widget alive until it
    // returns (Forget, on the window's thread, is called before the widget goes).
    void Request(QWidget *target);
    // Window thread: the widget is going; a repaint it asked for is dropped.
    void Forget(QWidget *target);

private:
    RepaintBatch() = default;
    void flush();

    std::mutex mutex_;
    std::vector<QWidget *> pending_;
    bool flushPosted_ = false;
    std::chrono::steady_clock::time_point lastFlush_{};
};

}  // namespace media
