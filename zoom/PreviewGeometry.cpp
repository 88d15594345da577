#include "zoom/PreviewGeometry.h"

#include <cstdint>

#include "zoom/Globals.h"

namespace lensfold {

namespace {

// Keeps [c - half, c + half) within [0, size); the centre percentage follows the pixels.
void clamp(std::int32_t &c, std::int32_t half, std::int32_t size, double &percent) {
    if (c - half < 0) {
        c = half;
        percent = half * 100.0 / size;
    }
    if (c + half >= size) {
        c = size - half;
        percent = (size - half) * 100.0 / size;
    }
}

}  // namespace

std::optional<QRect> PlaceSelection(int W, int H) {
    if (W <= 0 || H <= 0) return std::nullopt;
    const auto selW = static_cast<std::int32_t>((W * 0.01) * SCALE);
    const auto selH = static_cast<std::int32_t>((H * 0.01) * SCALE);
    const std::int32_t hw = selW / 2, hh = selH / 2;
    auto cx = static_cast<std::int32_t>((XX * 0.01) * W);
    auto cy = static_cast<std::int32_t>((YY * 0.01) * H);
    clamp(cx, hw, W, XX);
    clamp(cy, hh, H, YY);
    return QRect(cx - hw, cy - hh, selW, selH);
}

}  // namespace lensfold
