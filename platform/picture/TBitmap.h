#pragma once
// The class library's picture as the toolkit and the programs use it: a block of pixels reached
// one row (scan line) at a time, row 0 at the top.
//
// A 24-bit picture holds 3 bytes per pixel (blue, green, red), a 32-bit one 4 (blue, green, red,
// alpha); the pixel at column x starts at byte x * bytes-per-pixel of its row. Rows follow one
// another without padding, so a row's bytes end where the next row begins.
//
// Changing the size or the pixel format does not keep the former content: the picture is then
// all zero bytes (black, and alpha 0). A new picture is 0 x 0 and 24-bit.
#include <QImage>
#include <cstdint>
#include <vector>

#include "platform/text/Exceptions.h"

enum TPixelFormat { pf24bit, pf32bit };

// A scan line asked for outside the picture, or a size that cannot be held.
class EInvalidGraphicOperation : public Exception {
public:
    using Exception::Exception;
};

class TBitmap {
public:
    TBitmap() = default;
    TBitmap(const TBitmap &) = default;
    TBitmap &operator=(const TBitmap &) = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Negative sizes count as 0. A picture too large to address throws EInvalidGraphicOperation.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }

    TPixelFormat PixelFormat() const { return format_; }
    void SetPixelFormat(TPixelFormat format);
    int BytesPerPixel() const { return format_ == pf32bit ? 4 : 3; }

    // Row y from the top; throws EInvalidGraphicOperation when y is not a row of the picture.
    std::uint8_t *ScanLine(int y);
    const std::uint8_t *ScanLine(int y) const;

    // Whether the picture is drawn and written with a transparent colour. Only a switch: it
    // changes no pixel, and a size or format change keeps it.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent) { transparent_ = transparent; }

    // This picture becomes a copy of the other: size, pixel format, pixels and the switch.
    void Assign(const TBitmap &other) { *this = other; }

    // The bridge to the picture files: a 24-bit picture becomes an RGB image, a 32-bit one an
    // image with alpha; FromImage takes the image's size and chooses 32 bits when it has alpha.
    QImage ToImage() const;
    void FromImage(const QImage &image);

private:
    void allocate();

    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = pf24bit;
    bool transparent_ = false;
    std::vector<std::uint8_t> pixels_;
};
