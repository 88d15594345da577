#pragma once
// Draws a graph's video with libmpv's software renderer into pictures, on a thread of its own,
// woken by the engine whenever a frame is due and by the window when its size changes. It
// must exist before a file is loaded (the engine's video output is this renderer) and be
// destroyed before the engine is.
#include <memory>
#include <thread>

struct mpv_handle;
struct mpv_render_context;

namespace media {

class FrameExchange;

class SoftwareRenderer {
public:
    SoftwareRenderer(mpv_handle *engine, std::shared_ptr<FrameExchange> exchange);
    ~SoftwareRenderer();
    SoftwareRenderer(const SoftwareRenderer &) = delete;
    SoftwareRenderer &operator=(const SoftwareRenderer &) = delete;

    bool Ok() const { return context_ != nullptr; }

private:
    void Loop();

    std::shared_ptr<FrameExchange> exchange_;
    mpv_render_context *context_ = nullptr;
    std::thread thread_;
};

}  // namespace media
