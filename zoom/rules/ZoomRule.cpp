#include "zoom/rules/ZoomRule.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "zoom/rules/Effects.h"

namespace lensfold {

namespace {

using Wide = __int128;  // a difference of two 32-bit values times a 64-bit frame count fits

// base + diff x num / den. The product is taken in 128 bits, so no project value overflows it;
// whole numbers truncate the quotient toward zero, as the preview's integer rule does.
double moved(std::int64_t base, std::int64_t diff, std::int64_t num, std::int64_t den, Rounding rounding) {
    const Wide product = Wide(diff) * num;
    if (rounding == Rounding::WholeNumbers) return static_cast<double>(Wide(base) + product / den);
    return static_cast<double>(static_cast<long double>(base) + static_cast<long double>(product) / den);
}

void store(Zoom &zoom, double s, double x, double y) {
    zoom.scale = s;
    zoom.x = x;
    zoom.y = y;
}

// The move fills the last D frames before t1. False when the segment is not longer than the
// window, so the linear rule takes over.
bool timedTransition(std::int64_t c, std::int64_t D, std::int64_t t0, std::int64_t t1, std::int64_t s0,
                     std::int64_t s1, std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1,
                     Rounding rounding, Zoom &zoom) {
    if (t1 - t0 <= D) return false;
    const std::int64_t r = t1 - c;
    if (r > D) {
        store(zoom, s0, x0, y0);
    } else if (D <= 0) {
        store(zoom, s1, x1, y1);  // a window of no frames: the later point at once
    } else {
        store(zoom, moved(s1, s0 - s1, r, D, rounding), moved(x1, x0 - x1, r, D, rounding),
              moved(y1, y0 - y1, r, D, rounding));
    }
    return true;
}

std::int64_t truncToInt64(double value) {
    constexpr double limit = 4611686018427387904.0;  // 2^62: far beyond any pixel count
    if (std::isnan(value)) return 0;
    if (value >= limit) return std::int64_t(1) << 62;
    if (value <= -limit) return -(std::int64_t(1) << 62);
    return static_cast<std::int64_t>(value);
}

// Pixels as the preview counts them (whole, truncated) or exact.
template <class Number>
Number pixels(double value) {
    if constexpr (std::is_integral_v<Number>)
        return truncToInt64(value);
    else
        return value;
}

// Keeps [c - half, c + half) within [0, size); the centre percentage follows the pixels.
template <class Number>
void clampAxis(Number &c, Number half, int size, double &percent) {
    if (c - half < 0) {
        c = half;
        percent = double(half) * 100.0 / size;
    }
    if (c + half >= size) {
        c = size - half;
        percent = double(size - half) * 100.0 / size;
    }
}

template <class Number>
void place(int W, int H, Zoom &zoom, Region &region) {
    const Number selW = pixels<Number>((W * 0.01) * zoom.scale);
    const Number selH = pixels<Number>((H * 0.01) * zoom.scale);
    const Number hw = selW / 2, hh = selH / 2;
    Number cx = pixels<Number>((zoom.x * 0.01) * W);
    Number cy = pixels<Number>((zoom.y * 0.01) * H);
    clampAxis(cx, hw, W, zoom.x);
    clampAxis(cy, hh, H, zoom.y);
    region = {double(cx - hw), double(cy - hh), double(selW), double(selH)};
}

}  // namespace

std::int32_t TruncToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::int32_t TransitionFrames(double framesPerSecond, double seconds, double factor) {
    return TruncToInt32(framesPerSecond * seconds * factor);
}

bool InterpolateValues(const Timing &timing, std::int32_t t0, std::int32_t t1, std::int32_t s0, std::int32_t s1,
                       std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1, const UnicodeString &effect,
                       Rounding rounding, Zoom &zoom) {
    const std::int64_t c = timing.frame;
    UnicodeString E = effect;
    const struct {
        const UnicodeString &name;
        double factor;
    } timed[] = {{EffectNormal(), 1.0}, {EffectSlow(), 2.0}, {EffectFast(), 0.5}};
    for (const auto &t : timed) {
        if (E != t.name) continue;
        const std::int64_t D = TransitionFrames(timing.fps, timing.normal, t.factor);
        if (timedTransition(c, D, t0, t1, s0, s1, x0, x1, y0, y1, rounding, zoom)) return true;
        E = EffectLinear();
    }
    if (E != EffectLinear()) return false;
    const std::int64_t span = std::int64_t(t1) - t0;
    if (span == 0) {
        store(zoom, s1, x1, y1);  // two points on one frame (only a loaded project makes them)
        return true;
    }
    const std::int64_t u = c - t0;
    store(zoom, moved(s0, std::int64_t(s1) - s0, u, span, rounding), moved(x0, std::int64_t(x1) - x0, u, span, rounding),
          moved(y0, std::int64_t(y1) - y0, u, span, rounding));
    return true;
}

int FollowKeyPoints(const KeyPointRows &rows, int currentRow, const Timing &timing, Rounding rounding, Zoom &zoom) {
    if (rows.Empty()) return 0;
    const int N = rows.RowCount();
    const std::int64_t c = timing.frame;
    auto frame = [&](int row) { return std::int64_t(rows.Frame(row)); };
    auto interpolate = [&](int b, std::int32_t t0, std::int32_t s0, std::int32_t x0, std::int32_t y0) {
        InterpolateValues(timing, t0, rows.Frame(b), s0, rows.Size(b), x0, rows.X(b), y0, rows.Y(b), rows.Effect(b),
                          rounding, zoom);
    };
    if (c < frame(1)) {
        interpolate(1, 0, 100, 50, 50);
        return 1;
    }
    if (c > frame(N - 1)) {
        store(zoom, rows.Size(N - 1), rows.X(N - 1), rows.Y(N - 1));
        return N - 1;
    }
    int k = currentRow < 0 ? 0 : currentRow >= N ? N - 1 : currentRow;
    while (k > 0 && c < frame(k)) --k;
    while (k < N - 2 && frame(k + 1) <= c) ++k;
    if (k >= N - 1) return N - 1;  // at the last point itself: its values stand
    if (k < 1) k = 1;              // never reached in a table whose first frame is passed
    interpolate(k + 1, rows.Frame(k), rows.Size(k), rows.X(k), rows.Y(k));
    return k;
}

bool PlaceRegion(int width, int height, Rounding rounding, Zoom &zoom, Region &region) {
    if (width <= 0 || height <= 0) return false;
    if (rounding == Rounding::WholeNumbers)
        place<std::int64_t>(width, height, zoom, region);
    else
        place<double>(width, height, zoom, region);
    return true;
}

}  // namespace lensfold
