/*
 * Two nearest-neighbour effects on 24-bit pictures, both reading their sources through SpreadIndex
 * so that corners meet corners. bitmapLogo fits the logo into a centred box of bmp and brightens
 * bmp wherever the logo's sampled pixel has blue 0. bitmapMakeInterlace first gives field b a's
 * size with resizeKeeping, so both fields share one source size, then fills dst's rows from the
 * two in turn.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "toolkit/images/BitmapPixels.h"
#include "toolkit/images/BitmapTransforms.h"

void bitmapLogo(TBitmap &bmp, const TBitmap &logo) {
    const int W = bmp.Width(), H = bmp.Height(), LW = logo.Width(), LH = logo.Height();
    if (W <= 0 || H <= 0 || LW <= 0 || LH <= 0)
        return;
    // Aspects are compared: W 200, H 100 and a 100 x 100 logo give ri 2 > rl 1, so the box is 100
    // x 100 at x0 50, y0 0.
    const double rl = double(LW) / LH, ri = double(W) / H;
    int fw, fh, x0, y0;
    if (ri > rl) {
        fh = H;
        fw = int(std::trunc(rl * H));
        x0 = (W - fw) / 2;
        y0 = 0;
    } else {
        fw = W;
        fh = int(std::trunc(W / rl));
        x0 = 0;
        y0 = (H - fh) / 2;
    }
    // The box lies inside bmp by its construction; held there all the same.
    for (int y = std::max(y0, 0); y < std::min(y0 + fh, H); ++y) {
        const std::uint8_t *mask = logo.ScanLine(SpreadIndex(LH, fh, y - y0));
        std::uint8_t *row = bmp.ScanLine(y);
        for (int x = std::max(x0, 0); x < std::min(x0 + fw, W); ++x) {
            // Only the blue byte of the logo pixel decides; a nonzero blue leaves bmp's pixel as
            // it is.
            if (mask[3 * SpreadIndex(LW, fw, x - x0)] != 0)
                continue;
            for (int i = 0; i < 3; ++i)
                row[3 * x + i] = std::uint8_t(std::min(row[3 * x + i] + 15, 255));
        }
    }
}

namespace {
// b at the given size with its pixels kept where the old and new sizes overlap.
void resizeKeeping(TBitmap &b, int width, int height) {
    const TBitmap old = b;
    b.SetSize(width, height);
    const int w = std::min(old.Width(), width), h = std::min(old.Height(), height);
    for (int y = 0; y < h && w > 0; ++y)
        std::memcpy(b.ScanLine(y), old.ScanLine(y), std::size_t(3) * w);
}
}  // namespace

void bitmapMakeInterlace(const TBitmap &a, TBitmap &b, TBitmap &dst) {
    const int AW = a.Width(), AH = a.Height(), Wd = dst.Width(), Hd = dst.Height();
    // The resizing comes before the size check below, so b is resized even when dst is empty.
    if (b.Width() != AW)
        resizeKeeping(b, AW, b.Height());
    if (b.Height() != AH)
        resizeKeeping(b, b.Width(), AH);
    if (AW <= 0 || AH <= 0 || Wd <= 0 || Hd <= 0)
        return;
    for (int y = 0; y < Hd; ++y) {
        const TBitmap &field = y % 2 == 1 ? a : b;
        const std::uint8_t *from = field.ScanLine(SpreadIndex(AH, Hd, y));
        std::uint8_t *to = dst.ScanLine(y);
        for (int x = 0; x < Wd; ++x)
            std::memcpy(to + 3 * x, from + 3 * SpreadIndex(AW, Wd, x), 3);
    }
}
