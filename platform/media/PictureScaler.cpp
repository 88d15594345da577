/*
 * Scales a decoded picture to RGB with one cached FFmpeg scaler context, whose colour matrix and
 * range are set again only when the picture's differ from the last ones set.
 */
#include "platform/media/PictureScaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "platform/media/FrameExchange.h"

namespace media {

PictureScaler::~PictureScaler() { sws_freeContext(context_); }

bool PictureScaler::Draw(const AVFrame *picture, QSize size, QImage &into) {
    if (!picture || size.isEmpty() || picture->width <= 0 || picture->height <= 0) return false;
    SwsContext *context = sws_getCachedContext(context_, picture->width, picture->height,
                                               AVPixelFormat(picture->format), size.width(), size.height(),
                                               AV_PIX_FMT_BGR0, SWS_AREA, nullptr, nullptr, nullptr);
    if (!context) return false;
    // A new or changed context holds no colour details yet, so the cached matrix and range are
    // forgotten to force them to be set below.
    if (context != context_) colours_ = range_ = -1;
    context_ = context;
    // The matrix the film states; where it states none, the one its size implies (HD 709,
    // else 601), as players take it.
    int colours = picture->colorspace;
    if (colours == AVCOL_SPC_UNSPECIFIED || colours == AVCOL_SPC_RGB)
        colours = picture->width >= 1280 || picture->height > 576 ? AVCOL_SPC_BT709 : AVCOL_SPC_BT470BG;
    const int range = picture->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    if (colours != colours_ || range != range_) {
        const int *coefficients = sws_getCoefficients(colours);
        // The output side takes the default table at full range, and contrast and saturation at 1
        // << 16 stand for one in 16.16 fixed point.
        sws_setColorspaceDetails(context_, coefficients, range, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16,
                                 1 << 16);
        colours_ = colours;
        range_ = range;
    }
    if (into.size() != size || !into.isDetached()) into = PictureBuffer(size);
    if (into.isNull()) return false;
    std::uint8_t *planes[] = {into.bits(), nullptr, nullptr, nullptr};
    const int strides[] = {int(into.bytesPerLine()), 0, 0, 0};
    return sws_scale(context_, picture->data, picture->linesize, 0, picture->height, planes, strides) > 0;
}

}  // namespace media
