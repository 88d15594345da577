/*
 * Keeps a TBitmap's pixels in one packed, zero-filled byte vector and converts them to and from
 * QImage. SetSize and SetPixelFormat both reallocate through allocate, which enforces the size
 * limit. ScanLine turns a row index into an offset into the vector. The image conversions walk it
 * row by row, swapping the stored blue-green-red order into the image's red-green-blue.
 */
#include "platform/picture/TBitmap.h"

#include <limits>

void TBitmap::allocate() {
    // The product is taken in size_t so it cannot overflow itself. For example, 30000 x 30000 at 3
    // bytes is 2,700,000,000, which is above the int limit, so allocate throws and leaves an empty
    // 0 x 0 picture.
    const std::size_t bytes = std::size_t(width_) * std::size_t(height_) * std::size_t(BytesPerPixel());
    // Row offsets are formed in int by callers that copy 3 * W bytes per row, and a scan line
    // index times its length must stay addressable: refuse what cannot be held.
    if (bytes > std::size_t(std::numeric_limits<int>::max())) {
        width_ = height_ = 0;
        pixels_.clear();
        throw EInvalidGraphicOperation("Out of system resources");
    }
    pixels_.assign(bytes, 0);
}

void TBitmap::SetSize(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    allocate();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    format_ = format;
    allocate();
}

std::uint8_t *TBitmap::ScanLine(int y) {
    return const_cast<std::uint8_t *>(static_cast<const TBitmap *>(this)->ScanLine(y));
}

const std::uint8_t *TBitmap::ScanLine(int y) const {
    // A zero width with a positive height leaves an empty vector, so such a picture counts as
    // having no rows. Row 2 of a 10-pixel 24-bit picture starts at byte 2 * 10 * 3 = 60.
    if (y < 0 || y >= height_ || width_ == 0)
        throw EInvalidGraphicOperation("Scan line index out of range");
    return pixels_.data() + std::size_t(y) * std::size_t(width_) * std::size_t(BytesPerPixel());
}

QImage TBitmap::ToImage() const {
    if (width_ == 0 || height_ == 0)
        return {};
    const bool alpha = format_ == pf32bit;
    QImage image(width_, height_, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t *from = ScanLine(y);
        // The target pointer is fetched for each row because QImage rows may be padded beyond
        // their pixel bytes, while this bitmap's rows are not.
        std::uint8_t *to = image.scanLine(y);
        if (alpha) {
            auto *words = reinterpret_cast<QRgb *>(to);
            for (int x = 0; x < width_; ++x, from += 4)
                words[x] = qRgba(from[2], from[1], from[0], from[3]);
        } else {
            for (int x = 0; x < width_; ++x, from += 3, to += 3) {
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
            }
        }
    }
    return image;
}

void TBitmap::FromImage(const QImage &image) {
    const bool alpha = image.hasAlphaChannel();
    const QImage source = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    // The format is set before SetSize so that allocate sizes the vector for the new bytes per
    // pixel, without a second reallocation.
    format_ = alpha ? pf32bit : pf24bit;
    SetSize(source.width(), source.height());
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t *from = source.constScanLine(y);
        std::uint8_t *to = ScanLine(y);
        if (alpha) {
            const auto *words = reinterpret_cast<const QRgb *>(from);
            for (int x = 0; x < width_; ++x, to += 4) {
                to[0] = std::uint8_t(qBlue(words[x]));
                to[1] = std::uint8_t(qGreen(words[x]));
                to[2] = std::uint8_t(qRed(words[x]));
                to[3] = std::uint8_t(qAlpha(words[x]));
            }
        } else {
            for (int x = 0; x < width_; ++x, from += 3, to += 3) {
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
            }
        }
    }
}
