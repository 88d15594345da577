/*
 * Checks the conversions between raw pixel buffers and bitmaps, then the picture-file reader and
 * writer. The writer picks its format by extension in any case, passes JPEG quality on, gives GIFs
 * a transparent corner colour and writes PNGs with or without alpha. Bad names are refused and bad
 * files raise exceptions. Test pictures are byte buffers wrapped by makeBitmapFromMatrix and
 * compared byte by byte.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <vector>

#include "platform/picture/PictureFiles.h"
#include "tests/support/test_videos.h"
#include "toolkit/images/BitmapFiles.h"

namespace {

// Four blocks of plain colours (blue, green, red bytes), the bottom-left one black.
std::vector<std::uint8_t> blocks(int W, int H, int bytesPerPixel) {
    std::vector<std::uint8_t> buffer(std::size_t(W) * H * bytesPerPixel);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            std::uint8_t *p = &buffer[(std::size_t(y) * W + x) * bytesPerPixel];
            // Block 0 is top-left, 1 top-right, 2 bottom-left, 3 bottom-right, split at half the
            // width and height.
            const int block = (y < H / 2 ? 0 : 2) + (x < W / 2 ? 0 : 1);
            const std::uint8_t colours[4][3] = {{200, 30, 10}, {0, 220, 90}, {0, 0, 0}, {250, 250, 250}};
            std::memcpy(p, colours[block], 3);
            // The fourth byte ramps from 0 in the first column to 255 in the last, e.g. 3 * 255 /
            // 5 = 153 at x = 3 when W is 6; W must exceed 1.
            if (bytesPerPixel == 4) p[3] = std::uint8_t(x * 255 / (W - 1));
        }
    return buffer;
}

TBitmap bitmapOf(const std::vector<std::uint8_t> &buffer, int W, int H, int bits) {
    TBitmap bitmap;
    makeBitmapFromMatrix(&bitmap, buffer.data(), W, H, bits);
    return bitmap;
}

struct Differences {
    int largest = 0;
    double mean = 0;
};

// How far the bytes of two pictures of one size and format lie apart.
Differences differences(const TBitmap &a, const TBitmap &b) {
    EXPECT_EQ(a.Width(), b.Width());
    EXPECT_EQ(a.Height(), b.Height());
    EXPECT_EQ(a.PixelFormat(), b.PixelFormat());
    Differences d;
    long sum = 0, n = 0;
    // Only the overlapping area is compared, so mismatched shapes are reported by the checks
    // above. Every byte of a pixel counts, the fourth one included.
    for (int y = 0; y < std::min(a.Height(), b.Height()); ++y)
        for (int i = 0; i < std::min(a.Width(), b.Width()) * a.BytesPerPixel(); ++i, ++n) {
            const int difference = std::abs(a.ScanLine(y)[i] - b.ScanLine(y)[i]);
            d.largest = std::max(d.largest, difference);
            sum += difference;
        }
    // An empty overlap gives a mean of 0 rather than a division by zero.
    d.mean = n ? double(sum) / n : 0;
    return d;
}

int largestDifference(const TBitmap &a, const TBitmap &b) { return differences(a, b).largest; }

TEST(PixelBuffers, BothFormsAndTheRoundTrip) {
    const int W = 6, H = 4;
    const auto rgb = blocks(W, H, 3), rgba = blocks(W, H, 4);
    TBitmap bitmap = bitmapOf(rgb, W, H, 24);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    // Filled with 7 so any byte the conversion skipped would show.
    std::vector<std::uint8_t> back(rgb.size(), 7);
    makeMatrixFromBitmap(&bitmap, back.data());
    EXPECT_EQ(back, rgb);
    EXPECT_EQ(largestDifference(bitmapOf(back, W, H, 24), bitmap), 0);

    TBitmap wide = bitmapOf(rgba, W, H, 32);
    EXPECT_EQ(wide.PixelFormat(), pf32bit);
    EXPECT_EQ(wide.Width(), W);
    EXPECT_EQ(wide.Height(), H);
    // Rows keep their order and the 32-bit path stores all four bytes unchanged.
    EXPECT_EQ(std::memcmp(wide.ScanLine(H - 1), &rgba[4 * W * (H - 1)], 4 * W), 0);  // the fourth bytes too

    // Other bit depths are refused and leave the bitmap as it was.
    for (int bits : {8, 16, 0}) {
        TBitmap untouched = bitmapOf(rgb, 2, 2, 24);
        makeBitmapFromMatrix(&untouched, rgb.data(), W, H, bits);
        EXPECT_EQ(untouched.Width(), 2) << bits;
    }
}

class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override { dir = test::ScratchDir("picture-files"); }
    QString dir;
    const int W = 16, H = 10;
};

TEST_F(PictureFiles, EachFormatByItsExtensionInAnyCase) {
    const TBitmap original = bitmapOf(blocks(W, H, 3), W, H, 24);
    struct Case {
        const char *name;
        const char *magic;  // how the file begins
        double meanTolerance;  // JPEG is lossy, at the blocks' edges most
    };
    const Case cases[] = {{"A.PNG", "\x89PNG", 0}, {"b.Jpeg", "\xff\xd8", 12}, {"b2.jpg", "\xff\xd8", 12},
                          {"d.bmp", "BM", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap = original;
        const QString path = dir + "/" + c.name;
        ASSERT_TRUE(save_bitmap(&bitmap, path, false, 90));
        // The file's opening bytes show which writer the extension chose.
        EXPECT_TRUE(test::ReadBytes(path).startsWith(c.magic));
        TBitmap loaded;
        ASSERT_TRUE(read_bitmap(&loaded, path));
        EXPECT_LE(differences(loaded, original).mean, c.meanTolerance);
    }
}

// A picture of n colours: pixel i of the rows, counted from the top left, has colour i mod n,
// its channels spread so that none lies on a round value.
TBitmap coloursPicture(int W, int H, int n) {
    std::vector<std::uint8_t> buffer(std::size_t(W) * H * 3);
    for (int i = 0; i < W * H; ++i) {
        // Colour c takes bytes c * 37 + 11, c * 101 + 200 and 255 - c, each wrapping mod 256; the
        // third byte alone keeps all 256 colours distinct. Colour 1 is 48, 45, 254.
        const int c = i % n;
        buffer[3 * i] = std::uint8_t(c * 37 + 11);
        buffer[3 * i + 1] = std::uint8_t(c * 101 + 200);
        buffer[3 * i + 2] = std::uint8_t(255 - c);
    }
    return bitmapOf(buffer, W, H, 24);
}

// A picture that fits a palette (256 colours or fewer, the transparent one among them) comes
// back exactly; the bottom-left colour is the transparent one.
TEST_F(PictureFiles, GifKeepsTheColoursAndMakesTheCornerColourTransparent) {
    const struct { const char *name; TBitmap picture; } cases[] = {
        {"four blocks", bitmapOf(blocks(W, H, 3), W, H, 24)},
        {"two colours", coloursPicture(7, 5, 2)},
        {"256 colours", coloursPicture(32, 8, 256)},
    };
    for (const auto &c : cases) {
        TBitmap bitmap = c.picture;
        ASSERT_FALSE(bitmap.Transparent());
        const QString path = dir + "/c.GIF";
        ASSERT_TRUE(save_bitmap(&bitmap, path, false, 0));
        EXPECT_TRUE(bitmap.Transparent());  // the caller's bitmap keeps the switch
        EXPECT_TRUE(test::ReadBytes(path).startsWith("GIF8"));

        TBitmap loaded;
        ASSERT_TRUE(read_bitmap(&loaded, path));
        ASSERT_EQ(loaded.PixelFormat(), pf32bit);
        ASSERT_EQ(loaded.Width(), bitmap.Width());
        ASSERT_EQ(loaded.Height(), bitmap.Height());
        const std::uint8_t *corner = bitmap.ScanLine(bitmap.Height() - 1);
        int wrong = 0;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x) {
                const std::uint8_t *want = bitmap.ScanLine(y) + 3 * x, *got = loaded.ScanLine(y) + 4 * x;
                const bool transparent = std::memcmp(want, corner, 3) == 0;
                // Pixels of the corner's colour must load with alpha 0 and are not compared
                // further; all others need alpha 255 and their exact three bytes.
                wrong += got[3] != (transparent ? 0 : 255);
                wrong += !transparent && std::memcmp(got, want, 3) != 0;
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST_F(PictureFiles, PngWithAndWithoutAlpha) {
    const TBitmap original = bitmapOf(blocks(W, H, 4), W, H, 32);
    TBitmap bitmap = original;
    // With alpha all four bytes come back; without it the picture loads as 24-bit and matches the
    // plain blocks exactly.
    ASSERT_TRUE(save_bitmap(&bitmap, dir + "/alpha.png", true, 0));
    TBitmap loaded;
    ASSERT_TRUE(read_bitmap(&loaded, dir + "/alpha.png"));
    EXPECT_EQ(largestDifference(loaded, original), 0);

    ASSERT_TRUE(save_bitmap(&bitmap, dir + "/plain.png", false, 0));
    ASSERT_TRUE(read_bitmap(&loaded, dir + "/plain.png"));
    EXPECT_EQ(loaded.PixelFormat(), pf24bit);
    EXPECT_EQ(largestDifference(loaded, bitmapOf(blocks(W, H, 3), W, H, 24)), 0);
}

TEST_F(PictureFiles, JpegQualityIsPassedOn) {
    // Noise compresses badly, so the quality shows in the size.
    std::vector<std::uint8_t> noise(3 * 64 * 64);
    // A multiplicative hash spreads the bytes so the quality drives the size: quality 5 must give
    // under half the bytes of quality 95.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = std::uint8_t((i * 2654435761u) >> 13);
    TBitmap bitmap = bitmapOf(noise, 64, 64, 24);
    ASSERT_TRUE(save_bitmap(&bitmap, dir + "/low.jpg", false, 5));
    ASSERT_TRUE(save_bitmap(&bitmap, dir + "/high.jpg", false, 95));
    EXPECT_LT(QFileInfo(dir + "/low.jpg").size() * 2, QFileInfo(dir + "/high.jpg").size());
}

TEST_F(PictureFiles, OtherExtensionsAndMissingFilesAreRefused) {
    TBitmap bitmap = bitmapOf(blocks(W, H, 3), W, H, 24);
    ASSERT_TRUE(save_bitmap(&bitmap, dir + "/real.png", false, 0));
    QDir().mkpath(dir + "/x.png");
    // Unknown, doubled or missing extensions and a path inside a folder are refused on save
    // without creating a file, and on read even when the content is a valid picture.
    for (const char *name : {"d.tif", "e.png.bak", "noext", "x.png/pic"}) {
        const QString path = dir + "/" + name;
        EXPECT_FALSE(save_bitmap(&bitmap, path, false, 0)) << name;
        EXPECT_FALSE(QFileInfo::exists(path)) << name;
        QFile::copy(dir + "/real.png", path);  // even a real picture under that name
        TBitmap untouched;
        EXPECT_FALSE(read_bitmap(&untouched, path)) << name;
        EXPECT_EQ(untouched.Width(), 0) << name;
    }
    TBitmap untouched;
    // A missing file or a folder gives false, not an exception, and leaves the bitmap empty.
    EXPECT_FALSE(read_bitmap(&untouched, dir + "/missing.png"));
    EXPECT_FALSE(read_bitmap(&untouched, dir + "/x.png"));  // a folder is no file
    EXPECT_EQ(untouched.Width(), 0);
}

TEST_F(PictureFiles, DamagedOrMismatchedFilesRaiseThePlatformsError) {
    TBitmap bitmap = bitmapOf(blocks(W, H, 3), W, H, 24);
    ASSERT_TRUE(save_bitmap(&bitmap, dir + "/photo.jpg", false, 80));
    QFile::copy(dir + "/photo.jpg", dir + "/photo-named.png");
    ASSERT_TRUE(save_bitmap(&bitmap, dir + "/good.png", false, 0));
    const QByteArray png = test::ReadBytes(dir + "/good.png");
    test::WriteBytes(dir + "/cut.png", png.left(png.size() / 2));
    test::WriteBytes(dir + "/noise.gif", "GIF89a not really");
    test::WriteBytes(dir + "/empty.bmp", "");
    // A mismatched, cut, fake-header or empty file throws EInvalidGraphic and leaves the bitmap as
    // it was.
    for (const char *name : {"photo-named.png", "cut.png", "noise.gif", "empty.bmp"}) {
        TBitmap kept = bitmapOf(blocks(4, 4, 3), 4, 4, 24);
        EXPECT_THROW(read_bitmap(&kept, dir + "/" + name), EInvalidGraphic) << name;
        EXPECT_EQ(kept.Width(), 4) << name;
    }
    EXPECT_THROW(save_bitmap(&bitmap, dir + "/no/such/folder/a.png", false, 0), EFCreateError);
    EXPECT_THROW(save_bitmap(&bitmap, dir + "/no/such/folder/a.gif", false, 0), EFCreateError);
}

}  // namespace
