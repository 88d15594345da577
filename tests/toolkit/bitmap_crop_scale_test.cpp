/*
 * Pins how bitmapCopyRect scales a whole source onto the destination's existing size and how
 * bitmapCrop clamps or fills a rectangle. Each test reads every destination pixel's coded source
 * place. Scaling maps column x to (srcW - 1) * x / (dstW - 1), truncated, so corners meet corners.
 */
#include <gtest/gtest.h>

#include <climits>

#include "tests/toolkit/bitmap_fixture.h"
#include "toolkit/images/BitmapTransforms.h"

namespace {

using test::CodedBitmap;
using test::CodedPlace;
using Place = std::pair<int, int>;

TEST(BitmapCopyRect, CornersLandOnCornersAndInnerPixelsTruncate) {
    const TBitmap src = CodedBitmap(1000, 500);
    TBitmap dst;
    dst.SetSize(200, 200);
    bitmapCopyRect(src, dst);
    // Worked: 999 * 1 / 199 is 5.02, so column 1 reads 5; 499 * 100 / 199 is 250.75, so row 100
    // reads 250.
    struct Case {
        int x, y;
        Place from;
    } cases[] = {
        {0, 0, {0, 0}}, {199, 199, {999, 499}}, {1, 0, {5, 0}}, {0, 1, {0, 2}}, {100, 100, {502, 250}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CodedPlace(dst, c.x, c.y), c.from) << c.x << "," << c.y;
}

TEST(BitmapCopyRect, GrowingRepeatsAndSameSizeCopies) {
    const TBitmap src = CodedBitmap(3, 2);
    TBitmap grown;
    grown.SetSize(5, 3);
    bitmapCopyRect(src, grown);
    // (3-1)*x/(5-1) for x = 0..4 is 0 0 1 1 2; (2-1)*y/(3-1) for y = 0..2 is 0 0 1.
    const int columns[] = {0, 0, 1, 1, 2}, rows[] = {0, 0, 1};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(CodedPlace(grown, x, y), Place(columns[x], rows[y]));

    const TBitmap big = CodedBitmap(37, 23);
    TBitmap same;
    same.SetSize(37, 23);
    bitmapCopyRect(big, same);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(CodedPlace(same, x, y), Place(x, y));
}

TEST(BitmapCopyRect, DegenerateSizesNeitherDivideByZeroNorWrite) {
    const TBitmap src = CodedBitmap(10, 10);
    TBitmap line;
    line.SetSize(1, 4);
    // A one-column destination gives no width to divide by, yet reads column 0; row 3 reads 9 * 3
    // / 3 = 9.
    bitmapCopyRect(src, line);
    EXPECT_EQ(CodedPlace(line, 0, 3), Place(0, 9));

    TBitmap untouched = test::Filled(2, 2, 0x123456);
    // An empty source, or an empty destination, leaves the destination as it was.
    bitmapCopyRect(TBitmap(), untouched);
    EXPECT_EQ(test::ColorAt(untouched, 1, 1), 0x123456);

    TBitmap empty;
    bitmapCopyRect(src, empty);
    EXPECT_EQ(empty.Width(), 0);
}

TEST(BitmapCrop, ClampedRectangleAlwaysHasAPixelInsideTheSource) {
    const TBitmap src = CodedBitmap(640, 480);
    // Without a fill, x and y clamp to the source's first through last column or row, then width
    // and height to what remains, at least 1. In the first case x = -10 becomes 0 while the width
    // stays 100, and 480 - 470 leaves 10 rows; the INT_MAX and INT_MIN cases show no overflow.
    struct Case {
        int x, y, w, h;
        int cx, cy, cw, ch;
    } cases[] = {
        {-10, 470, 100, 50, 0, 470, 100, 10},   // the worked example
        {700, 0, 5, 5, 639, 0, 1, 5},           // past the right edge: a one-column strip
        {0, 0, 480, 480, 0, 0, 480, 480},       // the square the GIF export takes
        {10, 10, 0, -5, 10, 10, 1, 1},          // zero and negative sizes still give a pixel
        {0, 0, 640, 480, 0, 0, 640, 480},       // exactly the whole source
        {600, 400, INT_MAX, INT_MAX, 600, 400, 40, 80},
        {INT_MIN, INT_MAX, 3, 3, 0, 479, 3, 1},
    };
    for (const auto &c : cases) {
        TBitmap dst;
        bitmapCrop(src, dst, c.x, c.y, c.w, c.h);
        ASSERT_EQ(dst.Width(), c.cw) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        ASSERT_EQ(dst.Height(), c.ch) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(CodedPlace(dst, 0, 0), Place(c.cx, c.cy));
        EXPECT_EQ(CodedPlace(dst, c.cw - 1, c.ch - 1), Place(c.cx + c.cw - 1, c.cy + c.ch - 1));
    }
}

TEST(BitmapCrop, EmptySourceLeavesTheDestination) {
    TBitmap dst = test::Filled(3, 3, 0x010203);
    bitmapCrop(TBitmap(), dst, 0, 0, 2, 2);
    EXPECT_EQ(dst.Width(), 3);
    EXPECT_EQ(test::ColorAt(dst, 2, 2), 0x010203);
}

TEST(BitmapCropWithFill, OutsideTheSourceIsTheFillColour) {
    const TBitmap src = CodedBitmap(100, 50);
    const int fill = 0x00336699;  // blue 0x33, green 0x66, red 0x99
    TBitmap dst;
    // Rectangle from (-10, 45), 20 x 10: only source columns 0 to 9 and rows 45 to 49 exist, so
    // dst(10, 0) reads (0, 45) and the rest is fill.
    bitmapCrop(src, dst, -10, 45, 20, 10, fill);
    ASSERT_EQ(dst.Width(), 20);
    ASSERT_EQ(dst.Height(), 10);
    // Scanline bytes run blue, green, red, the reverse of the colour value's printed order.
    EXPECT_EQ(dst.ScanLine(0)[0], 0x33);
    EXPECT_EQ(dst.ScanLine(0)[2], 0x99);
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 20; ++i) {
            if (j < 5 && i >= 10)
                EXPECT_EQ(CodedPlace(dst, i, j), Place(i - 10, 45 + j)) << i << "," << j;
            else
                EXPECT_EQ(test::ColorAt(dst, i, j), fill) << i << "," << j;
        }
}

TEST(BitmapCropWithFill, NegativeSizesAndFarOffsetsAreSafe) {
    const TBitmap src = CodedBitmap(8, 8);
    TBitmap dst;
    // With a fill nothing is clamped: a negative width gives an empty picture rather than one
    // column. A rectangle wholly outside, or an empty source, gives pure fill at the asked size.
    bitmapCrop(src, dst, 0, 0, -3, 4, 0);
    EXPECT_EQ(dst.Width(), 0);
    bitmapCrop(src, dst, INT_MAX - 1, INT_MIN, 3, 3, 0xFFFFFF);
    ASSERT_EQ(dst.Width(), 3);
    EXPECT_EQ(test::ColorAt(dst, 2, 2), 0xFFFFFF);
    bitmapCrop(TBitmap(), dst, 0, 0, 2, 2, 0x0000FF);
    EXPECT_EQ(test::ColorAt(dst, 1, 1), 0x0000FF);
}

}  // namespace
