#pragma once
// Pictures whose every pixel names its own place, so a test can say which source pixel a
// transform put where.
#include <cstdint>
#include <utility>

#include "platform/picture/TBitmap.h"

namespace test {

// Blue = x mod 256, green = y mod 256, red = the high bits of x (low nibble) and y (high nibble):
// unique for pictures up to 4096 x 4096.
inline TBitmap CodedBitmap(int w, int h) {
    TBitmap b;
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t *p = b.ScanLine(y) + 3 * x;
            p[0] = std::uint8_t(x & 0xFF);
            p[1] = std::uint8_t(y & 0xFF);
            p[2] = std::uint8_t((x >> 8) | ((y >> 8) << 4));
        }
    return b;
}

// The (column, row) of the coded source pixel found at (x, y).
inline std::pair<int, int> CodedPlace(const TBitmap &b, int x, int y) {
    const std::uint8_t *p = b.ScanLine(y) + 3 * x;
    return {p[0] | ((p[2] & 0x0F) << 8), p[1] | ((p[2] >> 4) << 8)};
}

// A pixel as a TColor (0x00BBGGRR), comparable with fill colours.
inline int ColorAt(const TBitmap &b, int x, int y) {
    const std::uint8_t *p = b.ScanLine(y) + 3 * x;
    return (p[0] << 16) | (p[1] << 8) | p[2];
}

inline TBitmap Filled(int w, int h, int color) {
    TBitmap b;
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t *p = b.ScanLine(y) + 3 * x;
            p[0] = std::uint8_t(color >> 16);
            p[1] = std::uint8_t(color >> 8);
            p[2] = std::uint8_t(color);
        }
    return b;
}

}  // namespace test
