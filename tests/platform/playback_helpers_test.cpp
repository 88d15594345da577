#include <gtest/gtest.h>

#include "platform/media/PlaybackHelpers.h"

namespace {

TEST(PlaybackHelpers, SeekClamps) {
    EXPECT_EQ(media::ClampToStart(-300'000'000), 0);
    EXPECT_EQ(media::ClampToStart(5), 5);
    const LONGLONG duration = 100'000'000;
    EXPECT_EQ(media::ClampBeforeEnd(duration, duration), duration - 1);
    EXPECT_EQ(media::ClampBeforeEnd(duration + 600'000'000, duration), duration - 1);
    EXPECT_EQ(media::ClampBeforeEnd(duration - 1, duration), duration - 1);
    EXPECT_EQ(media::ClampBeforeEnd(10, 0), 0);
}

TEST(PlaybackHelpers, FrameTimeTruncatesAndNeverDividesByZero) {
    const struct { double fps; LONGLONG units; } cases[] = {
        {25, 400'000}, {29.97, 333'667}, {30, 333'333}, {0, 400'000}, {-1, 400'000},
    };
    for (const auto &c : cases) EXPECT_EQ(media::FrameTime(c.fps), c.units) << c.fps;
}

TEST(PlaybackHelpers, BarSecondUnderThePointer) {
    EXPECT_EQ(media::BarSecondAt(100, 0, 201), 0);
    EXPECT_EQ(media::BarSecondAt(100, 200, 201), 100);
    EXPECT_EQ(media::BarSecondAt(100, 99, 201), 49);
    EXPECT_EQ(media::BarSecondAt(3725, 5, 1), -1);
}

TEST(PlaybackHelpers, VolumeBarToBothChannelsAndBack) {
    const struct { int position; double factor; std::uint32_t value; } cases[] = {
        {100, 0.0100001, 65535u * 0x10001u}, {50, 0.0100001, 32767u * 0x10001u},
        {0, 0.0100001, 0}, {33, 0.0100001, 21626u * 0x10001u}, {10, 0.100001, 65535u * 0x10001u},
        {5, 0.100001, 32767u * 0x10001u},
    };
    for (const auto &c : cases) EXPECT_EQ(media::WaveVolumeForBar(c.position, c.factor), c.value) << c.position;
    EXPECT_EQ(media::WaveVolumePercent(0xFFFFFFFFu), 100);
    EXPECT_EQ(media::WaveVolumePercent(49151u), 75);
    EXPECT_EQ(media::WaveVolumePercent(0xFFFF0000u), 0);  // the left channel counts
}

}  // namespace

namespace {

TEST(PlaybackHelpers, StartFilterGraphInitialisesAndCreates) {
    const int before = CoInitializeCount();
    IGraphBuilder *graph = nullptr;
    HRESULT hr = E_FAIL;
    EXPECT_EQ(media::StartFilterGraph(graph, hr), "");
    EXPECT_EQ(hr, S_OK);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(CoInitializeCount(), before + 1);
    SafeRelease(graph);
    CoUninitialize();
    EXPECT_EQ(CoInitializeCount(), before);
}

}  // namespace
