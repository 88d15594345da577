// Frame positions at the common film rates: every frame's position reads as that frame with the
// programs' formula, never lies before the frame's start, and seeks and steps land on frames.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/media/FrameGrid.h"
#include "platform/media/PlaybackHelpers.h"

using media::FrameGrid;

namespace {
constexpr LONGLONG kSecond = 10'000'000;

struct Rate {
    std::int64_t num, den;  // frames per second = num / den
    double Fps() const { return double(num) / double(den); }
};
const Rate kRates[] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}};

// The frame number as the programs read it: fps taken back from the reported frame time.
std::int64_t ProgramFrame(LONGLONG position, const Rate &rate) {
    const double fps = 1 / (1 / rate.Fps());
    return static_cast<std::int64_t>(double(position) * fps / 10000000.0);
}

// Exact comparisons with frame n's start n x den / num seconds, in whole numbers.
bool AtOrAfterStart(LONGLONG position, std::int64_t n, const Rate &r) {
    return __int128(position) * r.num >= __int128(n) * kSecond * r.den;
}
}  // namespace

TEST(FrameGrid, EveryFramesPositionReadsAsItselfAndLiesInsideTheFrame) {
    for (const Rate &rate : kRates) {
        SCOPED_TRACE(rate.Fps());
        const FrameGrid grid(rate.Fps());
        const std::int64_t frames = 3 * 3600 * rate.num / rate.den;  // three hours
        for (std::int64_t n = 0; n < frames; ++n) {
            const LONGLONG p = grid.PositionOf(n);
            ASSERT_EQ(ProgramFrame(p, rate), n) << "frame " << n << " at " << p;
            ASSERT_TRUE(AtOrAfterStart(p, n, rate)) << "frame " << n << " at " << p;
            ASSERT_FALSE(AtOrAfterStart(p, n + 1, rate)) << "frame " << n << " at " << p;
            // The engine's time of the frame, as a file keeps it (exact or in milliseconds).
            const double seconds = double(n * rate.den) / double(rate.num);
            ASSERT_EQ(grid.PositionOfTime(seconds), p) << "frame " << n;
            ASSERT_EQ(grid.PositionOfTime(std::round(seconds * 1000) / 1000), p) << "frame " << n;
        }
    }
}

TEST(FrameGrid, SeeksReportTheTargetUnlessItWouldReadAsAnotherFrame) {
    std::mt19937_64 random(14);
    for (const Rate &rate : kRates) {
        SCOPED_TRACE(rate.Fps());
        const FrameGrid grid(rate.Fps());
        // Whole seconds and minutes, as the second and minute steps make them.
        for (LONGLONG s = 0; s < 4 * 3600; ++s) {
            const LONGLONG target = s * kSecond;
            const LONGLONG shown = grid.PositionAfterSeek(target);
            ASSERT_EQ(ProgramFrame(shown, rate), grid.FrameAt(target)) << s << " s";
            // Only a target that would read as the frame before may move, and then by a unit; at
            // whole rates every second is a frame's start and stays as asked.
            ASSERT_LE(shown - target, ProgramFrame(target, rate) == grid.FrameAt(target) ? 0 : 1) << s << " s";
            if (rate.den == 1) {
                ASSERT_EQ(shown, target) << s << " s";
            }
        }
        for (int i = 0; i < 200000; ++i) {
            const LONGLONG target = LONGLONG(random() % (4 * 3600 * kSecond));
            const LONGLONG shown = grid.PositionAfterSeek(target);
            ASSERT_EQ(ProgramFrame(shown, rate), grid.FrameAt(target)) << target;
            ASSERT_GE(shown, target);
            ASSERT_LE(shown - target, 4) << target;
        }
    }
}

TEST(FrameGrid, StepsByTheTruncatedFrameTimeReachTheNeighbourFrames) {
    for (const Rate &rate : kRates) {
        SCOPED_TRACE(rate.Fps());
        const FrameGrid grid(rate.Fps());
        const LONGLONG step = media::FrameTime(1 / (1 / rate.Fps()));
        // From a frame's position and from anywhere inside a frame.
        for (std::int64_t n = 1; n < 20000; ++n) {
            for (const LONGLONG at : {grid.PositionOf(n), grid.PositionOf(n + 1) - 5, (grid.PositionOf(n) + grid.PositionOf(n + 1)) / 2}) {
                ASSERT_EQ(grid.FrameAt(at), n) << at;
                ASSERT_EQ(grid.FrameAt(grid.PositionAfterSeek(at + step)), n + 1) << "forward from " << at;
                ASSERT_EQ(grid.FrameAt(grid.PositionAfterSeek(at - step)), n - 1) << "back from " << at;
            }
        }
    }
}

TEST(FrameGrid, WithoutARateTimesArePlainPositions) {
    for (const double fps : {0.0, -25.0, std::nan("")}) {
        const FrameGrid grid(fps);
        EXPECT_FALSE(grid.HasFrames());
        EXPECT_EQ(grid.PositionAfterSeek(12345), 12345);
        EXPECT_EQ(grid.PositionOfTime(1.23456789), 12345679);
        EXPECT_EQ(grid.PositionOfTime(-0.5), 0);
    }
    // A file whose frames do not keep to its rate: the first unit at or after the frame's time.
    const FrameGrid grid(25);
    EXPECT_EQ(grid.PositionOfTime(0.0123456), 123456);
    EXPECT_EQ(grid.PositionOfTime(0.01234567), 123457);
}
