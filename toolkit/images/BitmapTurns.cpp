#include <cstring>
#include <vector>

#include "toolkit/images/BitmapTransforms.h"

void bitmapCopy(const TBitmap &src, TBitmap &dst) {
    dst.SetSize(src.Width(), src.Height());
    for (int y = 0; y < dst.Height() && dst.Width() > 0; ++y)
        std::memcpy(dst.ScanLine(y), src.ScanLine(y), std::size_t(3) * dst.Width());
}

void bitmapMirrorVert(const TBitmap &src, TBitmap &dst) {
    const int W = src.Width();
    dst.SetSize(W, src.Height());
    for (int y = 0; y < dst.Height() && W > 0; ++y) {
        const std::uint8_t *from = src.ScanLine(y);
        std::uint8_t *to = dst.ScanLine(y);
        for (int x = 0; x < W; ++x)
            std::memcpy(to + 3 * x, from + 3 * (W - 1 - x), 3);
    }
}

void bitmapMirrorHor(const TBitmap &src, TBitmap &dst) {
    const int H = src.Height();
    dst.SetSize(src.Width(), H);
    for (int y = 0; y < H && dst.Width() > 0; ++y)
        std::memcpy(dst.ScanLine(y), src.ScanLine(H - 1 - y), std::size_t(3) * dst.Width());
}

namespace {
// The source as one packed block of 3 x W x H bytes, rows from the top.
std::vector<std::uint8_t> packed(const TBitmap &src) {
    const std::size_t row = std::size_t(3) * src.Width();
    std::vector<std::uint8_t> pixels(row * src.Height());
    for (int y = 0; y < src.Height() && row > 0; ++y)
        std::memcpy(pixels.data() + row * y, src.ScanLine(y), row);
    return pixels;
}

// A quarter turn from the packed source: dst is H wide and W high; pick(x, y) gives the source
// column and row for dst(x, y).
template <typename Pick>
void quarterTurn(const TBitmap &src, TBitmap &dst, Pick pick) {
    const int W = src.Width(), H = src.Height();
    const std::vector<std::uint8_t> pixels = packed(src);
    dst.SetPixelFormat(pf24bit);
    dst.SetSize(H, W);
    for (int y = 0; y < W && H > 0; ++y) {
        std::uint8_t *to = dst.ScanLine(y);
        for (int x = 0; x < H; ++x) {
            const auto [sx, sy] = pick(x, y, W, H);
            std::memcpy(to + 3 * x, pixels.data() + 3 * (std::size_t(sy) * W + sx), 3);
        }
    }
}
}  // namespace

void bitmapRotate(const TBitmap &src, TBitmap &dst, int angle) {
    const int W = src.Width(), H = src.Height();
    switch (angle) {
    case 0:
        dst.SetPixelFormat(pf24bit);
        bitmapCopy(src, dst);
        return;
    case 90:  // the top row becomes the right column
        quarterTurn(src, dst, [](int x, int y, int, int h) { return std::pair{y, h - 1 - x}; });
        return;
    case 180:
        dst.SetPixelFormat(pf24bit);
        dst.SetSize(W, H);
        for (int y = 0; y < H && W > 0; ++y) {
            const std::uint8_t *from = src.ScanLine(H - 1 - y);
            std::uint8_t *to = dst.ScanLine(y);
            for (int x = 0; x < W; ++x)
                std::memcpy(to + 3 * x, from + 3 * (W - 1 - x), 3);
        }
        return;
    case 270:  // the top row becomes the left column, its last pixel at the top
        quarterTurn(src, dst, [](int x, int y, int w, int) { return std::pair{w - 1 - y, x}; });
        return;
    default:
        return;
    }
}
