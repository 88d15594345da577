/*
 * Nearest-neighbour scaling into dst's existing size through SpreadIndex, with corners on corners.
 */
#include <cstdint>
#include <cstring>

#include "toolkit/images/BitmapPixels.h"
#include "toolkit/images/BitmapTransforms.h"

void bitmapCopyRect(const TBitmap &src, TBitmap &dst) {
    const int Ws = src.Width(), Hs = src.Height();
    const int Wd = dst.Width(), Hd = dst.Height();
    if (Ws <= 0 || Hs <= 0 || Wd <= 0 || Hd <= 0)
        return;
    for (int y = 0; y < Hd; ++y) {
        // Hs 3 into Hd 5: rows 0, 1, 2, 3, 4 read source rows 0, 0, 1, 1, 2.
        const std::uint8_t *from = src.ScanLine(SpreadIndex(Hs, Hd, y));
        std::uint8_t *to = dst.ScanLine(y);
        for (int x = 0; x < Wd; ++x)
            std::memcpy(to + 3 * x, from + 3 * SpreadIndex(Ws, Wd, x), 3);
    }
}
