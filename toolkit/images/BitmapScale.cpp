#include <cstdint>
#include <cstring>

#include "toolkit/images/BitmapTransforms.h"

namespace {
// The source index of destination index i when n source cells are spread over m destination
// cells with both ends fixed. A destination of one cell reads the first source cell; the
// product is formed in 64 bits so that large pictures cannot overflow it.
int SpreadIndex(int n, int m, int i) {
    if (m <= 1)
        return 0;
    return int(std::int64_t(n - 1) * i / (m - 1));
}
}  // namespace

void bitmapCopyRect(const TBitmap &src, TBitmap &dst) {
    const int Ws = src.Width(), Hs = src.Height();
    const int Wd = dst.Width(), Hd = dst.Height();
    if (Ws <= 0 || Hs <= 0 || Wd <= 0 || Hd <= 0)
        return;
    for (int y = 0; y < Hd; ++y) {
        const std::uint8_t *from = src.ScanLine(SpreadIndex(Hs, Hd, y));
        std::uint8_t *to = dst.ScanLine(y);
        for (int x = 0; x < Wd; ++x)
            std::memcpy(to + 3 * x, from + 3 * SpreadIndex(Ws, Wd, x), 3);
    }
}
