/*
 * Converts decoded pictures with libswscale into packed BGR rows or 8-bit 4:2:0 planes. Both
 * methods share one scaler: sws_getCachedContext keeps it while the source and target size and
 * format stay the same, and builds a new one otherwise, so alternating ToBgr and To420 rebuilds it
 * each time.
 */
#include "platform/decoding/PixelConversion.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace decoding {

PixelConversion::~PixelConversion() {
    sws_freeContext(scaler_);
    av_frame_free(&converted_);
}

bool PixelConversion::ToBgr(const AVFrame *picture, int width, int height, std::uint8_t *out) {
    scaler_ = sws_getCachedContext(scaler_, picture->width, picture->height, AVPixelFormat(picture->format), width,
                                   height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler_) return false;
    std::uint8_t *planes[4] = {out, nullptr, nullptr, nullptr};
    // Rows are packed: a 640-wide picture gets 1920-byte rows.
    int strides[4] = {3 * width, 0, 0, 0};
    // sws_scale returns the rows it wrote, so anything short of the full height fails.
    return sws_scale(scaler_, picture->data, picture->linesize, 0, picture->height, planes, strides) == height;
}

const AVFrame *PixelConversion::To420(const AVFrame *picture) {
    if (picture->format == AV_PIX_FMT_YUV420P || picture->format == AV_PIX_FMT_YUVJ420P) return picture;
    // Other layouts and depths become 8-bit 4:2:0 at the picture's size.
    scaler_ = sws_getCachedContext(scaler_, picture->width, picture->height, AVPixelFormat(picture->format),
                                   picture->width, picture->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                   nullptr);
    if (!scaler_) return nullptr;
    // The output frame is reused across calls and rebuilt only when the picture's size changes.
    if (!converted_ || converted_->width != picture->width || converted_->height != picture->height) {
        av_frame_free(&converted_);
        converted_ = av_frame_alloc();
        if (!converted_) return nullptr;
        converted_->format = AV_PIX_FMT_YUV420P;
        converted_->width = picture->width;
        converted_->height = picture->height;
        if (av_frame_get_buffer(converted_, 0) < 0) {
            av_frame_free(&converted_);
            return nullptr;
        }
    }
    sws_scale(scaler_, picture->data, picture->linesize, 0, picture->height, converted_->data, converted_->linesize);
    return converted_;
}

}  // namespace decoding
