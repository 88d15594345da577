#pragma once
// Hands rendered pictures from a graph's render thread to its video window on the GUI thread,
// and tells the render thread when there is work: a new frame from the engine, a new window
// size, or the end.
#include <QImage>
#include <QSize>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class QWidget;

namespace media {

// A picture to draw into: RGB32 (bytes B, G, R, X in memory) with rows and buffer on 64-byte
// boundaries, which the fast paths of the renderers want (a row of an odd width so has room for
// one pixel more). Null when there is no memory.
QImage PictureBuffer(QSize size);

class FrameExchange {
public:
    // The wanted size while no window shows the pictures. The engine's video output waits for
    // each frame to be rendered, so frames are still taken then, only not drawn.
    static constexpr QSize kUnseen{};

    // Engine setup, before any window: `resized` hears every new size of the window (not the
    // unseen one), under the exchange's lock.
    void HearWantedSizes(std::function<void(QSize)> resized);
    void StopHearingSizes();

    // Render thread: waits for work; false once the exchange is stopped. `engineUpdate` tells
    // whether the engine asked for a render, `resized` whether the wanted size changed.
    bool WaitForWork(bool *engineUpdate, bool *resized);
    // The size to draw the pictures at (kUnseen while nobody sees them).
    QSize WantedSize();
    // Keeps `image` as the latest picture and gives back the one it replaces (for reuse).
    QImage Publish(QImage image);

    // Engine threads: a new frame (or a redraw) is wanted.
    void EngineUpdated();
    void Stop();

    // GUI thread: the window that paints the pictures (nullptr when it is gone).
    void SetTarget(QWidget *target);
    void SetWantedSize(QSize size);
    // The latest picture, for painting; also re-arms the repaint request.
    QImage Latest();
    // Pictures drawn so far (for measurements).
    std::uint64_t Published();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool engineUpdate_ = false;
    bool resized_ = false;
    bool stopped_ = false;
    bool repaintPosted_ = false;
    QSize wanted_ = kUnseen;
    std::function<void(QSize)> sizeHeard_;
    QImage latest_;
    std::uint64_t published_ = 0;
    QWidget *target_ = nullptr;
};

}  // namespace media
