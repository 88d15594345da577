#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "toolkit/images/ImageAlignment.h"

namespace {

using Buffer = std::vector<std::uint8_t>;

struct Rgb {
    int r, g, b;
};

Buffer blank(int W, int H) { return Buffer(3 * W * H, 0); }

void put(Buffer &buf, int W, int x, int y, Rgb c) {
    std::uint8_t *p = &buf[3 * (y * W + x)];
    p[0] = std::uint8_t(c.b);
    p[1] = std::uint8_t(c.g);
    p[2] = std::uint8_t(c.r);
}

Rgb sample(const Buffer &buf, int W, int H, double x, double y, bool *inside = nullptr) {
    std::uint8_t r = 1, g = 1, b = 1;
    const bool in = bitmapGetPixelValue(buf.data(), W, H, x, y, r, g, b);
    if (inside) *inside = in;
    return {r, g, b};
}

// A smooth picture, so that shifts, scales and turns between pixels can be found back.
Rgb scene(double x, double y) {
    return {int(128 + 90 * std::sin(x / 6.0) * std::cos(y / 8.0)), int(128 + 90 * std::cos((x + y) / 9.0)),
            int(128 + 90 * std::sin((x - 2 * y) / 11.0))};
}

// B(q) = scene(p) where the transform with the given parameters maps p onto q.
Buffer transformed(int W, int H, double dx, double dy, double scale, double angle) {
    Buffer buf = blank(W, H);
    const double a = angle / 180 * M_PI, cx = W / 2, cy = H / 2;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double u = x - cx, v = y - cy;
            const double ur = u * std::cos(a) + v * std::sin(a), vr = -u * std::sin(a) + v * std::cos(a);
            put(buf, W, x, y, scene(ur / scale - dx + cx, vr / scale - dy + cy));
        }
    return buf;
}

TEST(BitmapGetPixelValue, PixelsEdgesAndInterpolation) {
    const int W = 3, H = 2;
    Buffer buf = blank(W, H);
    put(buf, W, 0, 0, {10, 20, 30});
    put(buf, W, 1, 0, {21, 40, 0});
    put(buf, W, 2, 1, {200, 100, 50});
    const struct { double x, y; bool inside; int r, g, b; } cases[] = {
        {0, 0, true, 10, 20, 30},
        {1, 0, true, 21, 40, 0},
        {2, 1, true, 200, 100, 50},  // the last pixel: its missing neighbours weigh nothing
        {0.5, 0, true, 15, 30, 15},  // 15.5 truncated
        {2.001, 1, false, 0, 0, 0},
        {0, -0.001, false, 0, 0, 0},
        {0, 1.001, false, 0, 0, 0},
        {std::nan(""), 0, false, 0, 0, 0},
        {1.5, 0.5, true, 55, 35, 12},  // mean of the two interpolation orders
    };
    for (const auto &c : cases) {
        bool inside = !c.inside;
        const Rgb v = sample(buf, W, H, c.x, c.y, &inside);
        EXPECT_EQ(inside, c.inside) << c.x << "," << c.y;
        EXPECT_EQ(v.r, c.r) << c.x << "," << c.y;
        EXPECT_EQ(v.g, c.g) << c.x << "," << c.y;
        EXPECT_EQ(v.b, c.b) << c.x << "," << c.y;
    }
}

TEST(FitBitmapsGetDelta, MeasuresAndTheirCountedPoints) {
    const int W = 8, H = 6;
    const Buffer A = transformed(W, H, 0, 0, 1, 0);
    EXPECT_EQ(fitBitmapsGetDelta(A.data(), A.data(), W, H, 0, 0, W, H, 4, 4), 0.0);
    EXPECT_EQ(fitBitmapsGetDelta(A.data(), A.data(), W, H, 0, 0, 1.0, 0.0, 4, 4), 0.0);

    // A black; B black with a white last column and last row.
    Buffer black = blank(W, H), edged = blank(W, H);
    for (int y = 0; y < H; ++y) put(edged, W, W - 1, y, {255, 255, 255});
    for (int x = 0; x < W; ++x) put(edged, W, x, H - 1, {255, 255, 255});
    // The 6 x 4 window's 2 x 2 grid stands at columns 1 and 7, rows 1 and 5: three of its four
    // points are white in B. Shifted by half a pixel, the points in column 7.5 do not count.
    EXPECT_EQ(fitBitmapsGetDelta(black.data(), edged.data(), W, H, 0, 0, 6, 4, 2, 2), 191.25);
    EXPECT_EQ(fitBitmapsGetDelta(black.data(), edged.data(), W, H, 0.5, 0, 6, 4, 2, 2), 127.5);
    // The transform measure's strict upper bounds leave out the last column and row.
    EXPECT_EQ(fitBitmapsGetDelta(black.data(), edged.data(), W, H, 0, 0, 1.0, 0.0, 8, 6), 0.0);

    // No counted point: not a number.
    EXPECT_TRUE(std::isnan(fitBitmapsGetDelta(A.data(), A.data(), W, H, 100, 0, W, H, 3, 3)));
    EXPECT_TRUE(std::isnan(fitBitmapsGetDelta(A.data(), A.data(), W, H, 100, 0, 1.0, 0.0, 3, 3)));
}

// Four million points of difference 765 add up past 2^31: the 32-bit sum goes round to
// 3,060,000,000 - 2^32, and both measures give that value's mean (the sanitizer build stops on
// a signed sum there).
TEST(FitBitmapsGetDelta, SumsPastThirtyTwoBitsGoRound) {
    const Buffer black = blank(3, 3);
    const Buffer white(3 * 3 * 3, 255);
    const double wrapped = -1234967296.0 / 4000000 / 3.0;
    // A window of no size: every grid point is the centre pixel, compared half a pixel away.
    EXPECT_EQ(fitBitmapsGetDelta(black.data(), white.data(), 2, 2, -0.5, -0.5, 0, 0, 2000, 2000), wrapped);
    // Scale 0: every grid point maps onto the centre (1, 1).
    EXPECT_EQ(fitBitmapsGetDelta(black.data(), white.data(), 3, 3, 0, 0, 0.0, 0.0, 2000, 2000), wrapped);
}

TEST(FitBitmapsCenter, FindsAKnownShiftBack) {
    const int W = 64, H = 64;
    const Buffer A = transformed(W, H, 0, 0, 1, 0);
    const struct { double sx, sy; } shifts[] = {{2.5, -1.25}, {-3, 2}, {0.75, 0.5}};
    for (const auto &s : shifts) {
        const Buffer B = transformed(W, H, s.sx, s.sy, 1, 0);  // B(x + s) = A(x)
        double dx = 0, dy = 0;
        const double d = fitBitmapsCenter(A.data(), B.data(), W, H, dx, dy, 40, 40, 21, 21, 0.001, 1);
        EXPECT_GE(d, 0);
        EXPECT_LT(d, 2.0);
        EXPECT_NEAR(dx, s.sx, 0.25) << s.sx;
        EXPECT_NEAR(dy, s.sy, 0.25) << s.sy;
    }
}

TEST(FitBitmapsCenter, EndsOutsideTheWindowOrOnAMeasureOfNothing) {
    const int W = 32, H = 32;
    const Buffer A = transformed(W, H, 0, 0, 1, 0), B = transformed(W, H, 3, 0, 1, 0);
    double dx = 9, dy = 0;  // beyond half the 16-pixel window
    EXPECT_EQ(fitBitmapsCenter(A.data(), B.data(), W, H, dx, dy, 16, 16, 9, 9, 1e-6, 1), -1000.0);

    // A window wider than the pictures, shifted so far that no grid point lands in B: the
    // measure is not a number, and the search still ends, leaving the start values.
    dx = 31.5;
    dy = 0;
    const double d = fitBitmapsCenter(A.data(), B.data(), W, H, dx, dy, 64, 64, 9, 9, 1e-9, 1000);
    EXPECT_TRUE(std::isnan(d));
    EXPECT_EQ(dx, 31.5);
    EXPECT_EQ(dy, 0);
}

TEST(FitBitmaps, FindsShiftScaleAndAngleBack) {
    const int W = 64, H = 64;
    const Buffer A = transformed(W, H, 0, 0, 1, 0);
    const struct { double dx, dy, scale, angle; } cases[] = {
        {1.5, -2, 1, 0}, {0, 0, 1.05, 0}, {0, 0, 1, 4}, {1, 1, 0.97, -3},
    };
    for (const auto &c : cases) {
        const Buffer B = transformed(W, H, c.dx, c.dy, c.scale, c.angle);
        double dx = 0, dy = 0, scale = 1, angle = 0;
        const double d = fitBitmaps(A.data(), B.data(), W, H, dx, dy, scale, angle, 25, 25, 1, 0.01, 1, 0.01,
                                    0.02, 0.0005, 2, 0.02);
        EXPECT_GE(d, 0) << c.dx << " " << c.dy << " " << c.scale << " " << c.angle;
        EXPECT_LT(d, 2.0);
        EXPECT_NEAR(dx, c.dx, 0.3);
        EXPECT_NEAR(dy, c.dy, 0.3);
        EXPECT_NEAR(scale, c.scale, 0.01);
        EXPECT_NEAR(angle, c.angle, 0.5);

        // Resampling B through what was found lies over A.
        Buffer back = blank(W, H);
        doTranslationsBtmap(B.data(), back.data(), W, H, dx, dy, scale, angle);
        double sum = 0;
        int n = 0;
        for (int y = 16; y < 48; ++y)
            for (int x = 16; x < 48; ++x)
                for (int k = 0; k < 3; ++k, ++n) sum += std::abs(back[3 * (y * W + x) + k] - A[3 * (y * W + x) + k]);
        EXPECT_LT(sum / n, 3.0);
    }
}

TEST(FitBitmaps, EndsOnAMeasureOfNothing) {
    const int W = 8, H = 8;
    const Buffer A = blank(W, H);
    double dx = 100, dy = 0, scale = 1, angle = 0;
    EXPECT_TRUE(std::isnan(
        fitBitmaps(A.data(), A.data(), W, H, dx, dy, scale, angle, 3, 3, 1, 1e-9, 1, 1e-9, 0.1, 1e-9, 1, 1e-9)));
    EXPECT_EQ(dx, 100);
    EXPECT_EQ(scale, 1);
}

TEST(DoTranslationsBtmap, IdentityCopiesAllButTheLastColumnAndRow) {
    const int W = 5, H = 4;
    const Buffer src = transformed(W, H, 0, 0, 1, 0);
    Buffer dst = blank(W, H);
    doTranslationsBtmap(src.data(), dst.data(), W, H, 0, 0, 1, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint8_t *d = &dst[3 * (y * W + x)], *s = &src[3 * (y * W + x)];
            if (x == W - 1 || y == H - 1) {
                EXPECT_EQ(d[0], 0);
                EXPECT_EQ(d[1], 0);
                EXPECT_EQ(d[2], 255);
            } else {
                EXPECT_EQ(std::vector<int>(d, d + 3), std::vector<int>(s, s + 3)) << x << "," << y;
            }
        }
}

TEST(GetRectColor, AreaWeightedMean) {
    const int W = 4, H = 7;
    Buffer buf = blank(W, H);
    put(buf, W, 0, 0, {100, 0, 9});
    put(buf, W, 1, 0, {201, 255, 0});
    put(buf, W, 2, 5, {1, 2, 3});
    const struct { double x1, y1, x2, y2; int r, g, b; } cases[] = {
        {2, 5, 3, 6, 1, 2, 3},
        {0.5, 0, 1.5, 1, 150, 127, 4},  // half of each of two pixels
        {0, 0, 2, 1, 150, 127, 4},
        {0, 0, 0.25, 0.5, 100, 0, 9},   // a part of one pixel is that pixel
        {1, 1, 1, 3, 255, 255, 255},    // no area: white
        {0, 2, 4, 2, 255, 255, 255},
    };
    for (const auto &c : cases) {
        std::uint8_t out[3] = {7, 7, 7};
        getRectColor(buf.data(), W, H, c.x1, c.y1, c.x2, c.y2, out);
        EXPECT_EQ(out[2], c.r) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
        EXPECT_EQ(out[1], c.g);
        EXPECT_EQ(out[0], c.b);
    }
}

}  // namespace
