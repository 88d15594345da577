/*
 * Reads and writes a TBitmap as PNG, JPEG, GIF or BMP. Loading decodes the file with the format
 * the kind fixes and hands the image to the bitmap. PNG, JPEG and BMP saves convert the bitmap to
 * an image and encode it through writeImage, while GIF goes through AnimatedGif's palette
 * reduction as a single frame. Each failure becomes an exception naming the path and the library's
 * reason.
 */
#include "platform/picture/PictureFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include "platform/picture/AnimatedGif.h"
#include "platform/text/TextFile.h"

namespace {
const char *formatName(PictureFileKind kind) {
    switch (kind) {
    case PictureFileKind::Png: return "png";
    case PictureFileKind::Jpeg: return "jpeg";
    case PictureFileKind::Gif: return "gif";
    case PictureFileKind::Bmp: return "bmp";
    }
    return "";
}

// The whole file is encoded into memory first, so a failing encoder throws before the file on disk
// is touched. A quality of -1 leaves the encoder's default.
void writeImage(const QImage &image, const UnicodeString &path, const char *format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, writer.errorString()));
    WriteFileReplacing(path, bytes);
}
}  // namespace

void LoadPictureFile(TBitmap &bitmap, const UnicodeString &path, PictureFileKind kind) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // The kind decides, as a picture class of that kind reads the file: a JPEG named .png is
    // not a valid PNG.
    QImageReader reader(&file, formatName(kind));
    reader.setDecideFormatFromContent(false);
    const QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("\"%1\" is not a valid %2 picture: %3")
                                  .arg(path, QString::fromLatin1(formatName(kind)).toUpper(), reader.errorString()));
    bitmap.FromImage(image);
}

void SavePngFile(const TBitmap &bitmap, const UnicodeString &path, bool withAlpha) {
    QImage image = bitmap.ToImage();
    // Without alpha, a 32-bit bitmap's fourth bytes are dropped. With alpha, a 24-bit bitmap's RGB
    // image converts to ARGB32 as fully opaque.
    image = image.convertToFormat(withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    writeImage(image, path, "png");
}

void SaveJpegFile(const TBitmap &bitmap, const UnicodeString &path, int quality) {
    writeImage(bitmap.ToImage().convertToFormat(QImage::Format_RGB888), path, "jpeg", quality);
}

void SaveBmpFile(const TBitmap &bitmap, const UnicodeString &path) {
    writeImage(bitmap.ToImage(), path, "bmp");
}

void SaveGifFile(const TBitmap &bitmap, const UnicodeString &path) {
    picture::AnimatedGif gif(bitmap.Width(), bitmap.Height());
    std::optional<picture::PaletteColour> transparent;
    if (bitmap.Transparent()) {
        // The bottom row's first pixel, stored blue, green, red, so corner[2] is red. A bitmap
        // with no rows throws here from ScanLine.
        const std::uint8_t *corner = bitmap.ScanLine(bitmap.Height() - 1);
        transparent = picture::PaletteColour{corner[2], corner[1], corner[0]};
    }
    // Rows are packed, so consecutive rows are width times bytes per pixel apart, for example 12
    // bytes for a 4-pixel 24-bit bitmap.
    const picture::BgrPixels pixels{bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(),
                                    long(bitmap.Width()) * bitmap.BytesPerPixel(), bitmap.BytesPerPixel()};
    gif.AddFrame(pixels, std::nullopt, transparent);
    gif.SaveToFile(path);
}
