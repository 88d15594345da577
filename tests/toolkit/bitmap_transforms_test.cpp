#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "tests/toolkit/bitmap_fixture.h"
#include "toolkit/images/BitmapTransforms.h"

namespace {

using test::CodedBitmap;
using test::CodedPlace;
using test::ColorAt;
using Place = std::pair<int, int>;

// Every pixel of dst is the source pixel the rule names.
void expectEveryPixel(const TBitmap &dst, int w, int h, const std::function<Place(int, int)> &rule) {
    ASSERT_EQ(dst.Width(), w);
    ASSERT_EQ(dst.Height(), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(CodedPlace(dst, x, y), rule(x, y)) << "at " << x << "," << y;
}

TEST(BitmapCopyAndMirror, EachPixelComesFromItsPlace) {
    const TBitmap src = CodedBitmap(7, 5);
    TBitmap dst;
    bitmapCopy(src, dst);
    expectEveryPixel(dst, 7, 5, [](int x, int y) { return Place(x, y); });
    bitmapMirrorVert(src, dst);
    expectEveryPixel(dst, 7, 5, [](int x, int y) { return Place(6 - x, y); });
    bitmapMirrorHor(src, dst);
    expectEveryPixel(dst, 7, 5, [](int x, int y) { return Place(x, 4 - y); });
    bitmapCopy(TBitmap(), dst);
    EXPECT_EQ(dst.Width(), 0);
}

TEST(BitmapRotate, QuarterTurnsByTheirRules) {
    const TBitmap src = CodedBitmap(5, 3);  // W 5, H 3
    const struct {
        int angle, w, h;
        std::function<Place(int, int)> from;
    } cases[] = {
        {0, 5, 3, [](int x, int y) { return Place(x, y); }},
        {90, 3, 5, [](int x, int y) { return Place(y, 3 - 1 - x); }},
        {180, 5, 3, [](int x, int y) { return Place(5 - 1 - x, 3 - 1 - y); }},
        {270, 3, 5, [](int x, int y) { return Place(5 - 1 - y, x); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.angle);
        TBitmap dst;
        dst.SetPixelFormat(pf32bit);
        bitmapRotate(src, dst, c.angle);
        EXPECT_EQ(dst.PixelFormat(), pf24bit);
        expectEveryPixel(dst, c.w, c.h, c.from);
    }
}

TEST(BitmapRotate, TwoPixelsTurnAndOtherAnglesChangeNothing) {
    TBitmap ab = test::Filled(2, 1, 0x0000AA);  // A
    ab.ScanLine(0)[3 + 2] = 0xBB;              // B: red 0xBB
    const struct {
        int angle;
        int top, bottom;
    } turns[] = {{90, 0x0000AA, 0x0000BB}, {270, 0x0000BB, 0x0000AA}};
    for (const auto &t : turns) {
        TBitmap dst;
        bitmapRotate(ab, dst, t.angle);
        ASSERT_EQ(dst.Width(), 1);
        ASSERT_EQ(dst.Height(), 2);
        EXPECT_EQ(ColorAt(dst, 0, 0), t.top) << t.angle;
        EXPECT_EQ(ColorAt(dst, 0, 1), t.bottom) << t.angle;
    }
    for (int angle : {45, -90, 360}) {
        TBitmap dst = test::Filled(3, 3, 0x123456);
        bitmapRotate(ab, dst, angle);
        EXPECT_EQ(dst.Width(), 3) << angle;
        EXPECT_EQ(ColorAt(dst, 2, 2), 0x123456) << angle;
    }
    // A quarter turn in place: the source is read before the picture is resized.
    TBitmap same = CodedBitmap(4, 2);
    bitmapRotate(same, same, 90);
    expectEveryPixel(same, 2, 4, [](int x, int y) { return Place(y, 1 - x); });
}

TEST(BitmapColor, WorkedExamplesOfGainContrastAndGamma) {
    const struct {
        int p;
        double a, b, c;
        int result;
    } cases[] = {
        {100, 30, 0, 0, 200},  {100, -50, 0, 0, 50}, {100, 0, 0, 20, 159}, {100, 0, 0, -60, 39},
        {200, 0, 30, 0, 255},  {50, 0, 30, 0, 0},    {100, -100, 0, 0, 0}, {100, 0, 0, 0, 100},
        // the steps' rounding with a tiny gamma lowers some values by one
        {1, 0, 0, -1e-9, 0},   {2, 0, 0, -1e-9, 1},  {5, 0, 0, -1e-9, 4},  {255, 0, 0, -1e-9, 255},
        // outside the domain: no division by zero, a curve that ends in black below full
        {254, 0, 0, -120, 0},  {255, 0, 0, -120, 255}, {100, 0, 0, -500, 0},
    };
    for (const auto &k : cases) {
        int first = k.p, second = k.p, third = k.p;
        getColor(first, second, third, k.a, k.b, k.c);
        EXPECT_EQ(first, k.result) << k.p << " with " << k.a << "," << k.b << "," << k.c;
        EXPECT_EQ(second, k.result);
        EXPECT_EQ(third, k.result);
    }
    int nan = 77, other = 1, more = 2;
    getColor(nan, other, more, std::nan(""), 0, 0);
    EXPECT_EQ(nan, 0);
}

TEST(BitmapColor, EveryByteOfThePictureInPlace) {
    TBitmap bmp = test::Filled(3, 2, 0x0064C8);  // blue 0, green 0x64 (100), red 0xC8 (200)
    bitmapColor(bmp, 0, 0, 0);
    EXPECT_EQ(ColorAt(bmp, 2, 1), 0x0064C8);
    bitmapColor(bmp, 30, 0, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(ColorAt(bmp, x, y), 0x00C8FF);  // 0 stays, 100 doubles, 200 is held at 255
}

TEST(BitmapLogo, BrightensTheFittedBoxWhereTheLogoIsDark) {
    const struct {
        int logoColor;
        int expectedInBox;
    } cases[] = {  // only the logo's blue byte counts: 0x00FFFF has blue 0
        {0xFFFFFF, 0x646464}, {0x000000, 0x737373}, {0x00FFFF, 0x737373}, {0xFF0000, 0x646464}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.logoColor);
        TBitmap bmp = test::Filled(400, 200, 0x646464);
        bitmapLogo(bmp, test::Filled(100, 100, c.logoColor));
        // The 200 x 200 box starts at column 100; outside it nothing changes.
        EXPECT_EQ(ColorAt(bmp, 99, 100), 0x646464);
        EXPECT_EQ(ColorAt(bmp, 100, 0), c.expectedInBox);
        EXPECT_EQ(ColorAt(bmp, 299, 199), c.expectedInBox);
        EXPECT_EQ(ColorAt(bmp, 300, 100), 0x646464);
    }
    TBitmap bright = test::Filled(4, 4, 0xFAFAFA);
    bitmapLogo(bright, test::Filled(2, 2, 0));
    EXPECT_EQ(ColorAt(bright, 3, 3), 0xFFFFFF);
    // A logo box thinner than 2 pixels, and empty pictures, are safe.
    TBitmap thin = test::Filled(3, 2, 0x101010);
    bitmapLogo(thin, test::Filled(1, 2, 0));  // a box 1 pixel wide at column 1
    EXPECT_EQ(ColorAt(thin, 0, 1), 0x101010);
    EXPECT_EQ(ColorAt(thin, 1, 0), 0x1F1F1F);
    EXPECT_EQ(ColorAt(thin, 1, 1), 0x1F1F1F);
    EXPECT_EQ(ColorAt(thin, 2, 0), 0x101010);
    bitmapLogo(thin, TBitmap());
    TBitmap empty;
    bitmapLogo(empty, thin);
}

TEST(BitmapMakeInterlace, EvenRowsFromTheSecondFieldOddRowsFromTheFirst) {
    const TBitmap a = CodedBitmap(6, 4);
    TBitmap b = test::Filled(6, 4, 0x0000FF);
    TBitmap dst;
    dst.SetSize(11, 7);
    bitmapMakeInterlace(a, b, dst);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 11; ++x) {
            if (y % 2 == 1)
                EXPECT_EQ(CodedPlace(dst, x, y), Place(5 * x / 10, 3 * y / 6)) << x << "," << y;
            else
                EXPECT_EQ(ColorAt(dst, x, y), 0x0000FF) << x << "," << y;
        }
    // The same picture as both fields: a scaled copy of it.
    TBitmap same = a, copy;
    copy.SetSize(11, 7);
    bitmapMakeInterlace(a, same, copy);
    expectEveryPixel(copy, 11, 7, [](int x, int y) { return Place(5 * x / 10, 3 * y / 6); });
}

TEST(BitmapMakeInterlace, TheSecondFieldTakesTheFirstsSizeWithoutScaling) {
    const TBitmap a = test::Filled(4, 4, 0x111111);
    TBitmap b = CodedBitmap(2, 6);
    TBitmap dst;
    dst.SetSize(4, 4);
    bitmapMakeInterlace(a, b, dst);
    ASSERT_EQ(b.Width(), 4);
    ASSERT_EQ(b.Height(), 4);
    EXPECT_EQ(CodedPlace(b, 1, 3), Place(1, 3));  // kept where the sizes overlap
    EXPECT_EQ(ColorAt(b, 3, 0), 0);                // new columns are black
    EXPECT_EQ(CodedPlace(dst, 1, 2), Place(1, 2));
    TBitmap one;
    one.SetSize(1, 1);
    bitmapMakeInterlace(a, b, one);  // a destination below 2 x 2 is safe
    EXPECT_EQ(ColorAt(one, 0, 0), 0);
}

TEST(BitmapSet, TheTurnedAndZoomedWindow) {
    const TBitmap src = CodedBitmap(40, 30);
    const int fill = 0x0000FF;
    // No turn and no zoom: the seven-argument crop of the same rectangle and colour.
    for (const auto &r : {std::array{5, 4, 10, 8}, std::array{-3, 25, 12, 9}, std::array{35, -2, 8, 6}}) {
        TBitmap window, crop;
        bitmapSet(src, window, r[0], r[1], r[2], r[3], fill, 0, 0);
        bitmapCrop(src, crop, r[0], r[1], r[2], r[3], fill);
        ASSERT_EQ(window.Width(), crop.Width());
        for (int y = 0; y < r[3]; ++y)
            for (int x = 0; x < r[2]; ++x)
                ASSERT_EQ(ColorAt(window, x, y), ColorAt(crop, x, y)) << x << "," << y;
    }
    TBitmap dst;
    // Zoom -1000 (k = 0): every pixel is the window's centre.
    bitmapSet(src, dst, 10, 10, 6, 4, fill, 33, -1000);
    expectEveryPixel(dst, 6, 4, [](int, int) { return Place(13, 12); });
    // Zoom 500 (k = 2): twice the area, every other source pixel about the centre (20, 15).
    bitmapSet(src, dst, 16, 12, 8, 6, fill, 0, 500);
    expectEveryPixel(dst, 8, 6, [](int x, int y) { return Place(20 + 2 * (x - 4), 15 + 2 * (y - 3)); });
    // A quarter turn clockwise over the source: dst(i, j) reads (c - dy, c + dx).
    bitmapSet(src, dst, 16, 11, 8, 8, fill, 90, 0);
    expectEveryPixel(dst, 8, 8, [](int x, int y) { return Place(20 - (y - 4), 15 + (x - 4)); });
    // Quarter turns of windows whose sums leave a residue of the cosine: every pixel is the
    // exactly turned one, none a row or column short (outside the source, the colour).
    const struct { int angle, x, y, w, h; } turns[] = {
        {90, -1, 2, 8, 4}, {90, 12, -3, 4, 6}, {270, 2, 2, 4, 8}, {270, 9, 4, 8, 8}};
    for (const auto &t : turns) {
        bitmapSet(src, dst, t.x, t.y, t.w, t.h, fill, t.angle, 0);
        const int turn = t.angle == 90 ? 1 : -1;
        for (int j = 0; j < t.h; ++j)
            for (int i = 0; i < t.w; ++i) {
                const int sx = t.x + t.w / 2 - turn * (j - t.h / 2);
                const int sy = t.y + t.h / 2 + turn * (i - t.w / 2);
                if (sx >= 0 && sx < 40 && sy >= 0 && sy < 30)
                    ASSERT_EQ(CodedPlace(dst, i, j), Place(sx, sy)) << t.angle << " at " << i << "," << j;
                else
                    ASSERT_EQ(ColorAt(dst, i, j), fill) << t.angle << " at " << i << "," << j;
            }
    }
    // A window past the source's corner: a point between -1 and 0 truncates to row 0.
    bitmapSet(src, dst, -1, -1, 2, 2, fill, 0, -500);
    EXPECT_EQ(CodedPlace(dst, 0, 0), Place(0, 0));
    // Out of the domain: a zoom of 1000 shows only the colour; negative sizes give nothing.
    bitmapSet(src, dst, 0, 0, 3, 3, fill, 0, 1000);
    EXPECT_EQ(ColorAt(dst, 1, 1), fill);
    bitmapSet(src, dst, 0, 0, -3, 3, fill, 0, 0);
    EXPECT_EQ(dst.Width(), 0);
    bitmapSet(TBitmap(), dst, 0, 0, 2, 2, fill, 10, 10);
    EXPECT_EQ(ColorAt(dst, 1, 1), fill);
}

}  // namespace
