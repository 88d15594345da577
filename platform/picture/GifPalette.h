#pragma once
// Reduction of a 24-bit picture to a GIF palette of at most 256 colours.
#include <cstdint>
#include <optional>
#include <vector>

namespace picture {

struct PaletteColour {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const PaletteColour &) const = default;
};

// One picture in palette form: a colour index per pixel, rows top first without gaps.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<PaletteColour> palette;  // 1 to 256 colours
    std::vector<std::uint8_t> indices;   // width x height
    int transparentIndex = -1;           // the palette entry that stands for "no pixel", or -1
};

// Pixels in blue, green, red order, `bytesPerLine` apart from row to row, top row first; a
// fourth byte per pixel (32-bit pictures) is passed over.
struct BgrPixels {
    const std::uint8_t *bits = nullptr;
    int width = 0;
    int height = 0;
    long bytesPerLine = 0;
    int bytesPerPixel = 3;  // 3 or 4
};

// A palette of the picture's own colours. A picture of 256 colours or fewer keeps them exactly;
// one of more is reduced with error-diffusion dithering so that gradients stay smooth instead
// of breaking into bands. Pixels of exactly `transparent` become one transparent palette entry.
// Throws Exception when the reduction fails (out of memory).
IndexedPicture ReduceToPalette(const BgrPixels &pixels, std::optional<PaletteColour> transparent = {});

}  // namespace picture
