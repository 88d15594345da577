#pragma once
// Pixel helpers shared by the transforms: a fill colour as bytes, and byte access by column.
#include <cstdint>

struct Bgr {
    std::uint8_t blue, green, red;
};

// A TColor (0x00BBGGRR) as the three bytes of a pixel.
inline Bgr BgrOfColor(int color) {
    return {std::uint8_t((color >> 16) & 0xFF), std::uint8_t((color >> 8) & 0xFF), std::uint8_t(color & 0xFF)};
}

// The source index of destination index i when n source cells are spread over m destination
// cells with both ends fixed: (n - 1) * i / (m - 1). A destination of one cell reads the first
// source cell; the product is formed in 64 bits so that large pictures cannot overflow it.
inline int SpreadIndex(int n, int m, int i) {
    if (m <= 1)
        return 0;
    return int(std::int64_t(n - 1) * i / (m - 1));
}

inline void PutBgr(std::uint8_t *pixel, Bgr c) {
    pixel[0] = c.blue;
    pixel[1] = c.green;
    pixel[2] = c.red;
}
