/*
 * Checks how TBitmap lays out pixels by writing bytes through ScanLine and reading them back as a
 * QImage, or loading a QImage and reading the bytes back, which pins the byte order of a row as
 * well as the sizes, formats and errors the bitmap reports.
 */
#include <gtest/gtest.h>

#include "platform/picture/TBitmap.h"

namespace {

TEST(TBitmap, ScanLinesRunFromTheTopWithThreeOrFourBytesPerPixel) {
    for (TPixelFormat format : {pf24bit, pf32bit}) {
        TBitmap b;
        b.SetPixelFormat(format);
        b.SetSize(3, 2);
        const int bpp = format == pf32bit ? 4 : 3;
        EXPECT_EQ(b.BytesPerPixel(), bpp);
        // Rows are contiguous and unpadded: row 1 starts right after row 0's pixels.
        EXPECT_EQ(b.ScanLine(1) - b.ScanLine(0), 3 * bpp);
        // The first byte of a pixel is its blue, so this byte comes out as the blue of pixel (0,
        // 0).
        b.ScanLine(0)[0] = 0x11;
        // Byte 3 * bpp - 1 is the last byte of pixel 2: its alpha at four bytes a pixel, its red
        // at three.
        b.ScanLine(1)[3 * bpp - 1] = 0x22;
        const QImage image = b.ToImage();
        EXPECT_EQ(qBlue(image.pixel(0, 0)), 0x11);
        EXPECT_EQ(format == pf32bit ? qAlpha(image.pixel(2, 1)) : qRed(image.pixel(2, 1)), 0x22);
    }
}

TEST(TBitmap, SizeAndFormatChangesDropTheContentButKeepTheSwitch) {
    TBitmap b;
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.PixelFormat(), pf24bit);
    EXPECT_FALSE(b.Transparent());
    b.SetSize(4, 4);
    b.SetTransparent(true);
    // A row of 4 pixels at 3 bytes is 12 bytes, so byte 11 is the last one of the bitmap; setting
    // the same size again still zeroes it.
    b.ScanLine(3)[11] = 0xFF;
    b.SetSize(4, 4);
    EXPECT_EQ(b.ScanLine(3)[11], 0);
    b.ScanLine(0)[0] = 0xFF;
    b.SetPixelFormat(pf32bit);
    EXPECT_EQ(b.ScanLine(0)[0], 0);
    EXPECT_EQ(b.Width(), 4);
    b.SetHeight(2);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_TRUE(b.Transparent());
    b.SetSize(-5, 3);
    EXPECT_EQ(b.Width(), 0);
}

TEST(TBitmap, RowsOutsideThePictureAreRefused) {
    TBitmap b;
    EXPECT_THROW(b.ScanLine(0), EInvalidGraphicOperation);
    b.SetSize(2, 2);
    EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);
    EXPECT_THROW(b.ScanLine(2), EInvalidGraphicOperation);
    // A refused size leaves the bitmap empty, not at its old 2 by 2.
    EXPECT_THROW(b.SetSize(70000, 70000), EInvalidGraphicOperation);
    EXPECT_EQ(b.Width(), 0);
}

TEST(TBitmap, ImagesRoundTripWithAndWithoutAlpha) {
    QImage rgb(5, 3, QImage::Format_RGB32);
    QImage argb(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            rgb.setPixel(x, y, qRgb(x * 40, y * 80, 7));
            argb.setPixel(x, y, qRgba(x * 40, y * 80, 7, 50 + x));
        }
    TBitmap b;
    b.FromImage(rgb);
    EXPECT_EQ(b.PixelFormat(), pf24bit);
    // 4 * 40 and 2 * 80 both give 160; offset 2 of a pixel is its red because bytes run blue,
    // green, red.
    EXPECT_EQ(b.ScanLine(2)[3 * 4 + 2], 160);  // red of (4, 2)
    EXPECT_EQ(b.ScanLine(2)[3 * 4 + 1], 160);  // green of (4, 2)
    EXPECT_EQ(b.ToImage().convertToFormat(QImage::Format_RGB32), rgb);
    b.FromImage(argb);
    EXPECT_EQ(b.PixelFormat(), pf32bit);
    // Pixel (3, 0) starts at byte 12 of a four-byte row, and its byte 3 is the alpha 50 + 3.
    EXPECT_EQ(b.ScanLine(0)[4 * 3 + 3], 53);
    EXPECT_EQ(b.ToImage(), argb);
}

}  // namespace
