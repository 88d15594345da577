#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/TStringGrid.h"
#include "tests/support/test_videos.h"
#include "zoom/rules/Effects.h"
#include "zoom/Globals.h"
#include "zoom/Interpolation.h"
#include "zoom/PreviewGeometry.h"

namespace lensfold {
namespace {

struct Shown {
    int s, x, y;
    bool operator==(const Shown &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Shown &z) { return os << z.s << "/" << z.x << "/" << z.y; }
Shown current() { return {int(SCALE), int(XX), int(YY)}; }

class Interpolation : public ::testing::Test {
protected:
    void SetUp() override {
        fps = 25;
        NORMAL = 2;
        SCALE = 100, XX = 50, YY = 50;
        CurFrame = 0;
    }
};

// Key point A at frame 100 (100/50/50), B at frame 300 (40/70/30).
TEST_F(Interpolation, SegmentByTheLaterPointsEffect) {
    const struct { const UnicodeString &effect; std::int64_t frame; Shown z; } cases[] = {
        {EffectNormal(), 100, {100, 50, 50}}, {EffectNormal(), 249, {100, 50, 50}},
        {EffectNormal(), 250, {100, 50, 50}}, {EffectNormal(), 275, {70, 60, 40}},
        {EffectNormal(), 299, {41, 70, 30}},  {EffectNormal(), 300, {40, 70, 30}},
        {EffectFast(), 274, {100, 50, 50}},   {EffectFast(), 275, {100, 50, 50}},
        {EffectFast(), 290, {64, 62, 38}},    {EffectFast(), 300, {40, 70, 30}},
        {EffectSlow(), 199, {100, 50, 50}},   {EffectSlow(), 200, {100, 50, 50}},
        {EffectSlow(), 250, {70, 60, 40}},    {EffectLinear(), 200, {70, 60, 40}},
        {EffectLinear(), 104, {99, 50, 50}},  // -1.2 and -0.4 round toward zero
    };
    for (const auto &c : cases) {
        CurFrame = c.frame;
        InterpolateValues(100, 300, 100, 40, 50, 70, 50, 30, c.effect);
        EXPECT_EQ(current(), c.z) << c.effect.toStdString() << " at " << c.frame;
    }
}

TEST_F(Interpolation, ShortTimedSegmentsFallBackToLinear) {
    // 30 frames from the implicit start, and a segment of exactly the 50-frame window.
    CurFrame = 15;
    InterpolateValues(0, 30, 100, 40, 50, 70, 50, 30, EffectNormal());
    EXPECT_EQ(current(), (Shown{70, 60, 40}));
    CurFrame = 125;
    InterpolateValues(100, 150, 100, 40, 50, 70, 50, 30, EffectNormal());
    EXPECT_EQ(current(), (Shown{70, 60, 40}));
}

TEST_F(Interpolation, UnknownEffectChangesNothing) {
    SCALE = 33, XX = 44, YY = 55;
    CurFrame = 200;
    for (const char *name : {"", "Нормальный", "fast"}) {
        InterpolateValues(100, 300, 100, 40, 50, 70, 50, 30, QString::fromUtf8(name));
        EXPECT_EQ(current(), (Shown{33, 44, 55})) << name;
    }
}

TEST_F(Interpolation, NeverDividesByZero) {
    CurFrame = 100;  // two points on one frame, as a loaded project may have
    InterpolateValues(100, 100, 100, 40, 50, 70, 50, 30, EffectLinear());
    EXPECT_EQ(current(), (Shown{40, 70, 30}));
    fps = 0.2;  // a window of 0 frames
    ASSERT_EQ(TransitionFrames(fps, NORMAL, 1), 0);
    CurFrame = 10;
    InterpolateValues(0, 10, 100, 40, 50, 70, 50, 30, EffectNormal());
    EXPECT_EQ(current(), (Shown{40, 70, 30}));
    CurFrame = 12;  // past the later point
    InterpolateValues(0, 10, 100, 40, 50, 70, 50, 30, EffectNormal());
    EXPECT_EQ(current(), (Shown{40, 70, 30}));
}

TEST(TransitionFrames, TruncatesTheWindow) {
    EXPECT_EQ(TransitionFrames(25, 2, 1), 50);
    EXPECT_EQ(TransitionFrames(25, 2, 2), 100);
    EXPECT_EQ(TransitionFrames(25, 2, 0.5), 25);
    EXPECT_EQ(TransitionFrames(29.97, 2, 1), 59);
}

// A points table of rows {frame, size, x, y, effect}.
struct Row {
    int frame, s, x, y;
    const UnicodeString &effect;
};
void fill(TStringGrid &g, std::initializer_list<Row> rows) {
    g.SetColCount(6);
    g.SetRowCount(int(rows.size()) + 1);
    int r = 1;
    for (const Row &row : rows) {
        g.SetCell(0, r, "0:00:0" + QString::number(r));
        g.SetCell(1, r, QString::number(row.frame));
        g.SetCell(2, r, QString::number(row.s));
        g.SetCell(3, r, QString::number(row.x));
        g.SetCell(4, r, QString::number(row.y));
        g.SetCell(5, r, row.effect);
        ++r;
    }
}

TEST_F(Interpolation, TableSearchFindsTheSegmentFromAnyCurrentRow) {
    TStringGrid g;
    g.SetColCount(6);
    g.SetCell(1, 0, QString::fromUtf8("Кадр"));
    fill(g, {{100, 60, 40, 40, EffectLinear()}, {300, 40, 70, 30, EffectLinear()}, {500, 80, 50, 50, EffectLinear()}});
    const struct { int currentRow; std::int64_t frame; int follow; Shown z; } cases[] = {
        {3, 50, 1, {80, 45, 45}},   // implicit start at frame 0: 100/50/50
        {1, 400, 2, {60, 60, 40}},  // walks forward from a row far behind
        {3, 200, 1, {50, 55, 35}},  // walks back
        {2, 300, 2, {40, 70, 30}},
        {1, 900, 3, {80, 50, 50}},  // after the last point its values hold
    };
    for (const auto &c : cases) {
        g.SetRow(c.currentRow);
        CurFrame = c.frame;
        EXPECT_EQ(ApplyKeyPoints(g), c.follow) << c.frame;
        EXPECT_EQ(current(), c.z) << c.frame;
    }
    // At the last point itself, with it current (just added), the values stand.
    SCALE = 11, XX = 22, YY = 33;
    g.SetRow(3);
    CurFrame = 500;
    ApplyKeyPoints(g);
    EXPECT_EQ(current(), (Shown{11, 22, 33}));
}

TEST_F(Interpolation, EmptyAndDisorderedTables) {
    TStringGrid g;
    g.SetColCount(6);
    g.SetRowCount(2);
    g.SetCell(2, 1, "100");  // whole frame on the empty table writes cells, the time stays empty
    SCALE = 70;
    EXPECT_EQ(ApplyKeyPoints(g), 0);
    EXPECT_EQ(SCALE, 70);

    fill(g, {{300, 40, 70, 30, EffectNormal()}, {100, 60, 40, 40, EffectSlow()}, {100, 20, 10, 10, EffectLinear()},
             {100, 90, 90, 90, EffectFast()}});
    for (int row = 1; row <= 4; ++row)
        for (std::int64_t frame : {0, 100, 200, 300, 400}) {
            g.SetRow(row);
            CurFrame = frame;
            const int follow = ApplyKeyPoints(g);
            EXPECT_TRUE(follow >= 1 && follow <= 4) << row << " " << frame;
            EXPECT_TRUE(SCALE >= -1000 && SCALE <= 1000) << row << " " << frame;
        }
}

TEST_F(Interpolation, PreviewClampKeepsTheFrameInsideThePanel) {
    const struct { int w, h; double scale, xx, yy; QRect frame; double clampedX, clampedY; } cases[] = {
        {640, 360, 50, 10, 50, {0, 90, 320, 180}, 25, 50},
        {640, 360, 50, 95, 50, {320, 90, 320, 180}, 75, 50},
        {640, 360, 50, 50, 2, {160, 0, 320, 180}, 50, 25},
        {640, 360, 100, 30, 70, {0, 0, 640, 360}, 50, 50},
        {640, 360, 20, 40, 60, {192, 180, 128, 72}, 40, 60},  // inside: left alone
        {58, 58, 100, 50, 50, {1, 1, 57, 57}, 50, 50},       // 57.99.. pixels: not clamped
    };
    for (const auto &c : cases) {
        SCALE = c.scale, XX = c.xx, YY = c.yy;
        const auto frame = PlaceSelection(c.w, c.h);
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(*frame, c.frame) << c.scale << " " << c.xx << " " << c.yy;
        EXPECT_DOUBLE_EQ(XX, c.clampedX);
        EXPECT_DOUBLE_EQ(YY, c.clampedY);
    }
    XX = 10;
    EXPECT_FALSE(PlaceSelection(0, 360).has_value());
    EXPECT_EQ(XX, 10);
}

}  // namespace
}  // namespace lensfold

namespace lensfold {
namespace {

// Every value a project file can hold is a 32-bit whole number; the rule works on them without
// overflow, in whole numbers as the preview shows them and exactly as the renderer uses them.
TEST(ZoomRule, ExtremeProjectValuesStayExact) {
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    const struct { std::int32_t t0, t1, s0, s1; std::int64_t frame; double whole, exact; } cases[] = {
        // Half way between the extremes: lo + (2^32 - 1) / 2, truncated or not.
        {0, 2, lo, hi, 1, -1, -0.5},
        {0, 4, 1 << 30, -(1 << 30), 1, 1 << 29, 1 << 29},
        {0, hi, 0, hi, hi - 1, hi - 1.0, hi - 1.0},
        {lo, hi, lo, hi, 0, 0, 0},  // frames across the whole 32-bit range
    };
    for (const auto &c : cases) {
        for (Rounding r : {Rounding::WholeNumbers, Rounding::Exact}) {
            Zoom z;
            ASSERT_TRUE(InterpolateValues({c.frame, 25, 2}, c.t0, c.t1, c.s0, c.s1, c.s0, c.s1, c.s0, c.s1,
                                          EffectLinear(), r, z));
            const double expected = r == Rounding::WholeNumbers ? c.whole : c.exact;
            EXPECT_EQ(z.scale, expected) << c.t0 << ".." << c.t1 << " at " << c.frame;
            EXPECT_EQ(z.x, expected);
            EXPECT_EQ(z.y, expected);
        }
    }
    // A timed move between the extremes, one frame before the later point.
    Zoom z;
    ASSERT_TRUE(InterpolateValues({99, 25, 2}, 0, 100, lo, hi, 0, 0, 0, 0, EffectNormal(), Rounding::WholeNumbers, z));
    EXPECT_EQ(z.scale, hi - (std::int64_t(hi) - lo) / 50);
    EXPECT_EQ(TransitionFrames(1e300, 2, 1), hi);  // a window past 32 bits saturates
}

TEST(ZoomRule, ClampOfHugeZoomsKeepsItsSign) {
    const struct { double scale, x; double left, width, centre; } cases[] = {
        {1e9, 50, 640 - 6400000000.0, 6400000000.0, (640 - 3200000000.0) * 100 / 640},
        {double(1 << 30), double(1 << 30), 640 - 6871947672.0, 6871947673.0, (640 - 3435973836.0) * 100 / 640},
        {50, -2147483648.0, 0, 320, 25},
    };
    for (const auto &c : cases) {
        Zoom z{c.scale, c.x, 50};
        Region r;
        ASSERT_TRUE(PlaceRegion(640, 360, Rounding::WholeNumbers, z, r));
        EXPECT_GT(r.width, 0) << c.scale;
        EXPECT_EQ(r.width, c.width) << c.scale;
        EXPECT_EQ(r.left, c.left) << c.scale;
        EXPECT_DOUBLE_EQ(z.x, c.centre) << c.scale;
    }
    // The preview draws such a frame from the panel's right edge out past its left, however far.
    SCALE = 1e9, XX = 50, YY = 50;
    const auto frame = PlaceSelection(640, 360);
    ASSERT_TRUE(frame.has_value());
    EXPECT_LT(frame->left(), -640);
    EXPECT_EQ(frame->right(), 639);
    EXPECT_GT(frame->width(), 640);
}

TEST(ZoomRule, ExactRegionMovesSmoothlyWhereWholeNumbersStep) {
    // A slow zoom from the whole frame to half of it over 500 frames.
    Zoom whole, exact;
    Region a, b, prev;
    for (std::int64_t f = 0; f <= 500; ++f) {
        ASSERT_TRUE(InterpolateValues({f, 25, 2}, 0, 500, 100, 50, 50, 50, 50, 50, EffectLinear(),
                                      Rounding::WholeNumbers, whole));
        ASSERT_TRUE(InterpolateValues({f, 25, 2}, 0, 500, 100, 50, 50, 50, 50, 50, EffectLinear(), Rounding::Exact,
                                      exact));
        PlaceRegion(1920, 1080, Rounding::WholeNumbers, whole, a);
        PlaceRegion(1920, 1080, Rounding::Exact, exact, b);
        EXPECT_LE(std::fabs(a.width - b.width), 1920 * 0.01 + 1) << f;  // within the whole percent
        if (f > 0) {
            EXPECT_NEAR(b.width, prev.width - 1920 * 0.5 / 500, 1e-6) << f;  // 1.92 pixels a frame
        }
        prev = b;
    }
}

}  // namespace
}  // namespace lensfold
