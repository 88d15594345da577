/*
 * Runs libmpv's software render context on a thread of its own. The constructor creates the
 * context, routes the engine's update callback to the FrameExchange and starts Loop. The
 * destructor stops the exchange, joins the thread and only then frees the context. Loop waits for
 * an engine update or a resize, then either lets the engine skip drawing when no size is wanted or
 * renders into a reused picture, and the value Publish returns becomes the next buffer.
 */
#include "platform/media/SoftwareRenderer.h"

#include <mpv/render.h>

#include <QImage>

#include "platform/media/FrameExchange.h"

namespace media {
SoftwareRenderer::SoftwareRenderer(mpv_handle *engine, std::shared_ptr<FrameExchange> exchange)
    : exchange_(std::move(exchange)) {
    char apiType[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, apiType}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    // On failure context_ stays null, no callback is set and no thread starts, so Ok() reports
    // false and the destructor has nothing to join or free.
    if (mpv_render_context_create(&context_, engine, params) < 0) {
        context_ = nullptr;
        return;
    }
    // The callback gets the exchange's raw pointer; the shared_ptr member keeps it alive until
    // after the destructor clears the callback.
    mpv_render_context_set_update_callback(
        context_, [](void *exchange) { static_cast<FrameExchange *>(exchange)->EngineUpdated(); }, exchange_.get());
    thread_ = std::thread([this] { Loop(); });
}

SoftwareRenderer::~SoftwareRenderer() {
    // Stopping the exchange before the join lets Loop leave its wait; the context is freed only
    // once the thread no longer renders with it.
    exchange_->Stop();
    if (thread_.joinable()) thread_.join();
    if (context_) {
        mpv_render_context_set_update_callback(context_, nullptr, nullptr);
        mpv_render_context_free(context_);
    }
}

void SoftwareRenderer::Loop() {
    QImage work;
    bool engineUpdate = false, resized = false;
    while (exchange_->WaitForWork(&engineUpdate, &resized)) {
        bool frameDue = resized;
        // A resize alone forces a frame; an engine update counts only when the engine reports a
        // new frame to draw.
        if (engineUpdate) frameDue |= (mpv_render_context_update(context_) & MPV_RENDER_UPDATE_FRAME) != 0;
        if (!frameDue) continue;
        const QSize size = exchange_->WantedSize();
        int skip = 1, block = 0;
        if (size.isEmpty()) {
            // Nobody sees the picture: the frame is taken as shown without drawing it.
            mpv_render_param params[] = {{MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                         {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            mpv_render_context_render(context_, params);
            continue;
        }
        // The buffer is reused while its size matches and no other QImage shares its data;
        // otherwise a fresh one is made, so rendering never writes into a picture the widget may
        // be painting.
        if (work.size() != size || !work.isDetached()) work = PictureBuffer(size);
        if (work.isNull()) continue;
        int sizeParam[2] = {size.width(), size.height()};
        char format[] = "bgr0";
        std::size_t stride = std::size_t(work.bytesPerLine());
        mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, sizeParam},
                                     {MPV_RENDER_PARAM_SW_FORMAT, format},
                                     {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                     {MPV_RENDER_PARAM_SW_POINTER, work.bits()},
                                     {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        // A failed render publishes nothing and keeps the buffer for the next try.
        if (mpv_render_context_render(context_, params) < 0) continue;
        work = exchange_->Publish(std::move(work));
    }
}

}  // namespace media
