#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "toolkit/images/BitmapPixels.h"
#include "toolkit/images/BitmapTransforms.h"

void bitmapCrop(const TBitmap &src, TBitmap &dst, int x, int y, int w, int h) {
    const int W = src.Width(), H = src.Height();
    if (W <= 0 || H <= 0)
        return;
    const int cx = std::clamp(x, 0, W - 1);
    const int cy = std::clamp(y, 0, H - 1);
    // Formed in 64 bits: a huge w or h must clamp, not wrap around.
    std::int64_t cw = std::max(w, 1), ch = std::max(h, 1);
    if (cx + cw > W - 1)
        cw = W - cx;
    if (cy + ch > H - 1)
        ch = H - cy;
    dst.SetSize(int(cw), int(ch));
    for (int j = 0; j < ch; ++j)
        std::memcpy(dst.ScanLine(j), src.ScanLine(cy + j) + 3 * cx, std::size_t(3 * cw));
}

void bitmapCrop(const TBitmap &src, TBitmap &dst, int x, int y, int w, int h, int color) {
    const int W = src.Width(), H = src.Height();
    dst.SetSize(w, h);
    if (dst.Width() == 0)
        return;
    const Bgr fill = BgrOfColor(color);
    for (int j = 0; j < dst.Height(); ++j) {
        std::uint8_t *row = dst.ScanLine(j);
        const std::int64_t sy = std::int64_t(y) + j;
        const std::uint8_t *from = sy >= 0 && sy < H ? src.ScanLine(int(sy)) : nullptr;
        for (int i = 0; i < dst.Width(); ++i) {
            const std::int64_t sx = std::int64_t(x) + i;
            if (from && sx >= 0 && sx < W)
                std::memcpy(row + 3 * i, from + 3 * sx, 3);
            else
                PutBgr(row + 3 * i, fill);
        }
    }
}

void bitmapSet(const TBitmap &src, TBitmap &dst, int x, int y, int w, int h, int color, double angle, double zoom) {
    const int W = src.Width(), H = src.Height();
    dst.SetSize(w, h);
    if (dst.Width() == 0 || dst.Height() == 0)
        return;
    const Bgr fill = BgrOfColor(color);
    // At 1000 and beyond the zoom's factor has no finite value: nothing of src is shown.
    const bool nothingShown = !(zoom < 1000);
    const double k = zoom > 0 ? 1000 / (1000 - zoom) : (zoom + 1000) / 1000;
    const double alpha = angle * M_PI / 180;
    const double sinA = std::sin(alpha), cosA = std::cos(alpha);
    for (int j = 0; j < h; ++j) {
        std::uint8_t *row = dst.ScanLine(j);
        const double dy = j - h / 2;
        for (int i = 0; i < w; ++i) {
            const double dx = i - w / 2;
            // Truncated toward zero, so a point between -1 and 0 still reads column or row 0;
            // compared as doubles, so far points (and points that are no number) are outside.
            // Offset, then corner, then half size, in this order: at a quarter turn the offset
            // carries the cosine's residue (about 1e-16), which the corner rounds away, while
            // the centre added as one sum would keep it and truncate a row or column early.
            const double sx = std::trunc(k * (dx * cosA - dy * sinA) + x + w / 2);
            const double sy = std::trunc(k * (dx * sinA + dy * cosA) + y + h / 2);
            if (!nothingShown && sx >= 0 && sx < W && sy >= 0 && sy < H)
                std::memcpy(row + 3 * i, src.ScanLine(int(sy)) + 3 * int(sx), 3);
            else
                PutBgr(row + 3 * i, fill);
        }
    }
}
