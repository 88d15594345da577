// The zoom scaler on a known picture: a linear ramp cut at sub-pixel positions comes out as the
// same ramp, a flat picture stays exactly flat and what lies outside the picture is black, for
// enlargements, mild and strong reductions (the filter's windows of 4, 8 and more samples) and
// output widths that are no multiple of the vector loops' steps; the wide vector loops give the
// narrow ones' result to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "outside/lensbake/ZoomScaler.h"

namespace lensbake {
namespace {

struct Picture {
    int width, height;
    std::vector<std::uint8_t> planes[3];
    PicturePlanes view;
    Picture(int w, int h) : width(w), height(h) {
        view.width = w;
        view.height = h;
        for (int p = 0; p < 3; ++p) {
            planes[p].assign(std::size_t(view.PlaneWidth(p)) * view.PlaneHeight(p), 128);
            view.data[p] = planes[p].data();
            view.stride[p] = view.PlaneWidth(p);
        }
    }
    std::uint8_t &Luma(int x, int y) { return planes[0][std::size_t(y) * width + x]; }
};

constexpr int kWidth = 241, kHeight = 137;
double Ramp(double x, double y) { return 16 + 0.6 * x + 0.45 * y; }  // at a sample's centre

struct Case {
    const char *name;
    lensfold::Region region;
    int width, height;
};
const Case kCases[] = {
    {"enlarged", {40.3, 20.7, 61.5, 35.2}, 101, 57},
    {"reduced by 1.4", {10.25, 5.5, 180.4, 101.1}, 129, 71},
    {"reduced by 3", {0, 0, 241, 137}, 79, 45},
    {"reduced by 5", {0.5, 0.5, 240, 136}, 47, 27},
};

// The interior, where no filter window reaches the picture's edge.
template <typename F>
void ForInterior(const Case &c, F check) {
    const double stepX = c.region.width / c.width, stepY = c.region.height / c.height;
    const double marginX = 2 * std::max(stepX, 1.0) + 1, marginY = 2 * std::max(stepY, 1.0) + 1;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const double sx = c.region.left + (x + 0.5) * stepX, sy = c.region.top + (y + 0.5) * stepY;
            if (sx < marginX || sy < marginY || sx > kWidth - marginX || sy > kHeight - marginY) continue;
            check(x, y, sx - 0.5, sy - 0.5);
        }
}

TEST(ZoomScaler, RampKeepsItsSubPixelPosition) {
    Picture source(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) source.Luma(x, y) = std::uint8_t(std::lround(Ramp(x, y)));
    for (const Case &c : kCases) {
        Picture out(c.width, c.height);
        ZoomScaler().Scale(source.view, c.region, out.view);
        int checked = 0;
        ForInterior(c, [&](int x, int y, double sx, double sy) {
            ASSERT_NEAR(out.Luma(x, y), Ramp(sx, sy), 1.0) << c.name << " at " << x << ", " << y;
            ++checked;
        });
        EXPECT_GT(checked, c.width * c.height / 3) << c.name;
    }
}

TEST(ZoomScaler, FlatStaysFlatAndOutsideIsBlack) {
    Picture source(kWidth, kHeight);
    for (auto &plane : source.planes) std::fill(plane.begin(), plane.end(), 200);
    for (const Case &c : kCases) {
        Picture out(c.width, c.height);
        ZoomScaler().Scale(source.view, c.region, out.view);
        for (int p = 0; p < 3; ++p)
            for (std::uint8_t v : out.planes[p]) ASSERT_EQ(v, 200) << c.name << " plane " << p;
    }
    // The region's left half lies left of the picture: black there (16 luma, 128 chroma).
    Picture out(83, 41);
    ZoomScaler().Scale(source.view, {-120.5, 10, 241, 100}, out.view);
    for (int y = 0; y < 41; ++y) {
        EXPECT_EQ(out.Luma(5, y), 16);
        EXPECT_EQ(out.Luma(78, y), 200);
    }
    EXPECT_EQ(out.planes[1][3], 128);
}

TEST(ZoomScaler, WideVectorsGiveTheSameBits) {
    Picture source(kWidth, kHeight);
    std::mt19937 noise(7);
    for (auto &plane : source.planes)
        for (std::uint8_t &v : plane) v = std::uint8_t(noise());
    Case cases[std::size(kCases) + 1];
    std::copy(std::begin(kCases), std::end(kCases), cases);
    cases[std::size(kCases)] = {"partly outside", {-30.7, 60.2, 200.3, 101.9}, 67, 33};
    for (const Case &c : cases) {
        Picture wide(c.width, c.height), narrow(c.width, c.height);
        ZoomScaler(true).Scale(source.view, c.region, wide.view);
        ZoomScaler(false).Scale(source.view, c.region, narrow.view);
        for (int p = 0; p < 3; ++p) ASSERT_EQ(wide.planes[p], narrow.planes[p]) << c.name << " plane " << p;
    }
}

}  // namespace
}  // namespace lensbake
