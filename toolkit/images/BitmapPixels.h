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

inline void PutBgr(std::uint8_t *pixel, Bgr c) {
    pixel[0] = c.blue;
    pixel[1] = c.green;
    pixel[2] = c.red;
}
