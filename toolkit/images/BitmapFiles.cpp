/*
 * Saves and reads picture files by their extension, dispatching to the platform picture functions,
 * and copies raw pixel buffers into and out of bitmaps. Buffers hold rows tightly packed, one
 * after another, with no padding.
 */
#include "toolkit/images/BitmapFiles.h"

#include <QFileInfo>
#include <cstring>
#include <optional>

#include "platform/picture/PictureFiles.h"
#include "platform/text/FloatText.h"
#include "toolkit/files/PathTexts.h"

namespace {
// The extension is lowered with the user's locale: "PHOTO.JPEG" gives Jpeg, while "a.tiff" or a
// name with no dot gives no kind.
std::optional<PictureFileKind> kindOf(const UnicodeString &fileName) {
    const UnicodeString type = UserLocale().toLower(get_extension(fileName));
    if (type == QStringLiteral(".png")) return PictureFileKind::Png;
    if (type == QStringLiteral(".jpg") || type == QStringLiteral(".jpeg")) return PictureFileKind::Jpeg;
    if (type == QStringLiteral(".gif")) return PictureFileKind::Gif;
    if (type == QStringLiteral(".bmp")) return PictureFileKind::Bmp;
    return std::nullopt;
}

// Row y starts at row * y in the buffer; at 24 bits, W = 10 gives 30-byte rows.
void copyRows(TBitmap *bitmap, const std::uint8_t *buffer, int W, int H, TPixelFormat format) {
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(W, H);
    const std::size_t row = std::size_t(bitmap->Width()) * bitmap->BytesPerPixel();
    if (row == 0) return;  // a picture without columns has no scan lines to fill
    for (int y = 0; y < bitmap->Height(); ++y) std::memcpy(bitmap->ScanLine(y), buffer + row * y, row);
}
}  // namespace

// Any bits value other than 32 or 24 leaves the bitmap untouched.
void makeBitmapFromMatrix(TBitmap *bitmap, const std::uint8_t *buffer, int W, int H, int bits) {
    if (bits == 32)
        copyRows(bitmap, buffer, W, H, pf32bit);
    else if (bits == 24)
        copyRows(bitmap, buffer, W, H, pf24bit);
}

void makeMatrixFromBitmap(TBitmap *bitmap, std::uint8_t *buffer) {
    const int W = bitmap->Width(), H = bitmap->Height();
    // Exactly W * 3 bytes per row are copied whatever the bitmap's format, so the buffer must hold
    // W * 3 * H bytes.
    const std::size_t row = std::size_t(W) * 3;
    if (row == 0) return;
    for (int y = 0; y < H; ++y) std::memcpy(buffer + row * y, bitmap->ScanLine(y), row);
}

bool save_bitmap(TBitmap *bitmap, UnicodeString fileName, bool alpha, int quality) {
    const std::optional<PictureFileKind> kind = kindOf(fileName);
    // An unknown extension returns false before anything is written; true reports only that a save
    // function was called.
    if (!kind) return false;
    switch (*kind) {
    case PictureFileKind::Png:
        SavePngFile(*bitmap, fileName, alpha);
        break;
    case PictureFileKind::Jpeg:
        SaveJpegFile(*bitmap, fileName, quality);
        break;
    case PictureFileKind::Gif:
        // The bitmap itself is marked transparent, and it stays so after the save.
        bitmap->SetTransparent(true);
        SaveGifFile(*bitmap, fileName);
        break;
    case PictureFileKind::Bmp:
        SaveBmpFile(*bitmap, fileName);
        break;
    }
    return true;
}

bool read_bitmap(TBitmap *bitmap, UnicodeString fileName) {
    // A path that is not a regular file fails before its extension is even looked at.
    if (!QFileInfo(fileName).isFile()) return false;
    const std::optional<PictureFileKind> kind = kindOf(fileName);
    if (!kind) return false;
    LoadPictureFile(*bitmap, fileName, *kind);
    return true;
}
