// The speed table, the volume bars' scale, and the grid poll's loop and progress.
#include <gtest/gtest.h>

#include "grid/BarScales.h"
#include "grid/GridProgress.h"
#include "platform/media/PlaybackHelpers.h"
#include "platform/text/FloatText.h"

using namespace tessaly;

TEST(SpeedTable, EveryBarPositionHasItsRateAndCaption) {
    SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
    const struct {
        int position;
        const char *caption;
    } table[] = {{-9, "0,1"}, {-8, "0,2"}, {-7, "0,3"}, {-6, "0,4"}, {-5, "0,5"}, {-4, "0,6"},
                 {-3, "0,7"}, {-2, "0,8"}, {-1, "0,9"}, {0, "1"},   {1, "1,5"},  {2, "2"},
                 {3, "2,5"},  {4, "3"},   {5, "3,5"},  {6, "4"}};
    for (const auto &row : table) {
        const double rate = SpeedForPosition(row.position);
        EXPECT_EQ(FloatToStr(rate), QString::fromUtf8(row.caption)) << row.position;
        EXPECT_NEAR(rate, FloatToStr(rate).replace(',', '.').toDouble(), 1e-12) << row.position;
    }
    EXPECT_EQ(SpeedForPosition(0), 1.0);
}

TEST(VolumeScale, BarPositionsAndDeviceLevelsRoundTrip) {
    // The bars write whole hundredths of the full level on both channels and read the left
    // channel back rounded: every position reads back as itself, so the poll never moves a bar
    // the user has just set.
    const struct {
        int position;
        unsigned level;
    } table[] = {{0, 0}, {33, 21626}, {50, 32767}, {75, 49151}, {100, 65535}};
    for (const auto &row : table) {
        EXPECT_EQ(media::WaveVolumeForBar(row.position, 0.01), row.level * 0x10001u) << row.position;
        EXPECT_EQ(media::WaveVolumePercent(row.level), row.position) << row.level;
    }
    for (int position = 0; position <= 100; ++position)
        EXPECT_EQ(media::WaveVolumePercent(media::WaveVolumeForBar(position, 0.01)), position);
    EXPECT_EQ(media::WaveVolumePercent(49151u | (1000u << 16)), 75) << "the left channel decides";
}

TEST(GridPoll, LoopsStrictlyAfterTheLastSegmentAndShowsItsProgress) {
    // 3 x 3 of a 900.5 s film: 900 whole seconds, segments of 100 s, the last from 800 s.
    SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
    const struct {
        double lastCell;
        bool restart;
        const char *percent;
        int bar;
    } ticks[] = {
        {800.0, false, "0", 0},    {850.0, false, "50", 500}, {845.35, false, "45,4", 453},
        {900.0, false, "100", 1000}, {900.2, true, "0", 0},
        // A frame before the segment's start (a cell just handed on): held at 0 like the bar.
        {799.96, false, "0", 0},
    };
    for (const auto &t : ticks) {
        const GridProgress p = PollGridProgress(t.lastCell, 800.0, 900.0, 9, false);
        EXPECT_EQ(p.restart, t.restart) << t.lastCell;
        EXPECT_EQ(FloatToStr(p.percent), QString::fromUtf8(t.percent)) << t.lastCell;
        EXPECT_EQ(p.bar, t.bar) << t.lastCell;
    }
}

TEST(GridPoll, EndOfFileRestartsEvenWhenTheLastSecondIsNeverPassed) {
    const GridProgress p = PollGridProgress(9.96, 8.0, 10.0, 4, true);  // 10.0 s film, last frame
    EXPECT_TRUE(p.restart);
    EXPECT_EQ(p.bar, 0);
}

TEST(GridPoll, FilmShorterThanASecondNeverDividesAndLoopsOnlyAtItsEnd) {
    const GridProgress playing = PollGridProgress(0.4, 0.0, 0.0, 36, false);
    EXPECT_FALSE(playing.restart);
    EXPECT_EQ(playing.bar, 0);
    EXPECT_EQ(playing.percent, 0.0);
    EXPECT_TRUE(PollGridProgress(0.8, 0.0, 0.0, 36, true).restart);
}
