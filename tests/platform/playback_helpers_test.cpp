/*
 * Pins the playback helpers to worked numbers: seek clamping, frame times, bar positions, panel
 * fitting and wave volume as pure functions, then the filter-graph start and reads of frame rate
 * and picture size through a fake IBasicVideo. The fake writes its value even when its answer
 * fails, so these tests show that a failed or absurd answer gives the fallback or zero rather than
 * the value written.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/media/PanelShape.h"
#include "platform/media/PlaybackHelpers.h"

namespace {

TEST(PlaybackHelpers, SeekClamps) {
    EXPECT_EQ(media::ClampToStart(-300'000'000), 0);
    EXPECT_EQ(media::ClampToStart(5), 5);
    const LONGLONG duration = 100'000'000;
    // A seek at or past the end lands one unit before it, and with a zero duration it lands on 0.
    EXPECT_EQ(media::ClampBeforeEnd(duration, duration), duration - 1);
    EXPECT_EQ(media::ClampBeforeEnd(duration + 600'000'000, duration), duration - 1);
    EXPECT_EQ(media::ClampBeforeEnd(duration - 1, duration), duration - 1);
    EXPECT_EQ(media::ClampBeforeEnd(10, 0), 0);
}

TEST(PlaybackHelpers, FrameTimeTruncatesAndNeverDividesByZero) {
    const struct { double fps; LONGLONG units; } cases[] = {
        {25, 400'000}, {29.97, 333'667}, {30, 333'333}, {0, 400'000}, {-1, 400'000},
    };
    // The units are ten million divided by the rate, cut to a whole number: 29.97 gives
    // 333667.0003 and 30 gives 333333.3. A rate of zero or below gets the 25-frame value.
    for (const auto &c : cases) EXPECT_EQ(media::FrameTime(c.fps), c.units) << c.fps;
}

TEST(PlaybackHelpers, BarValueUnderThePointer) {
    using media::BarSpan;
    // The cases follow x * maximum / (width - 1) for WidthLessOne, so 99 * 100 / 200 = 49.5 cuts
    // to 49, and x * maximum / width for Width; a bar with nothing to divide by gives -1.
    const struct { LONGLONG maximum; int x, width; BarSpan span; LONGLONG value; } cases[] = {
        // The last pixel is the maximum.
        {100, 0, 201, BarSpan::WidthLessOne, 0}, {100, 200, 201, BarSpan::WidthLessOne, 100},
        {100, 99, 201, BarSpan::WidthLessOne, 49}, {3725, 5, 1, BarSpan::WidthLessOne, -1},
        // The whole width is the maximum: the last pixel falls short of it.
        {100, 0, 200, BarSpan::Width, 0}, {100, 199, 200, BarSpan::Width, 99}, {10, 70, 100, BarSpan::Width, 7},
        {1000, 250, 1000, BarSpan::Width, 250}, {3725, 0, 1, BarSpan::Width, 0}, {3725, 5, 0, BarSpan::Width, -1},
        // Long films on wide bars stay exact.
        {36'000, 3'999, 4'000, BarSpan::Width, 35'991},
    };
    for (const auto &c : cases)
        EXPECT_EQ(media::BarValueAt(c.maximum, c.x, c.width, c.span), c.value)
            << c.maximum << " " << c.x << "/" << c.width << (c.span == BarSpan::Width ? "" : " - 1");
}

TEST(PlaybackHelpers, PanelHeightGrowth) {
    // The fitted height is panel width * source height / source width: 640 * 240 / 320 = 480,
    // which is 80 over 400, and 635 * 1080 / 1920 = 357.19 cuts to 357, which is 43 short.
    const struct { int sourceWidth, sourceHeight, panelWidth, panelHeight, growth; } cases[] = {
        {320, 240, 640, 400, 80}, {1920, 1080, 635, 400, -43}, {160, 90, 635, 357, 0},
        {0, 0, 640, 400, 0}, {320, 0, 640, 400, 0},  // no source size: nothing to fit
    };
    for (const auto &c : cases)
        EXPECT_EQ(media::PanelHeightGrowth(c.sourceWidth, c.sourceHeight, c.panelWidth, c.panelHeight), c.growth)
            << c.sourceWidth << "x" << c.sourceHeight << " in " << c.panelWidth << "x" << c.panelHeight;
}

TEST(PlaybackHelpers, VolumeBarToBothChannelsAndBack) {
    // Position times factor is the fraction of 65535, cut down, and multiplying by 0x10001 copies
    // it into both 16-bit halves: 33 * 0.0100001 * 65535 = 21626.75 gives 21626.
    const struct { int position; double factor; std::uint32_t value; } cases[] = {
        {100, 0.0100001, 65535u * 0x10001u}, {50, 0.0100001, 32767u * 0x10001u},
        {0, 0.0100001, 0}, {33, 0.0100001, 21626u * 0x10001u}, {10, 0.100001, 65535u * 0x10001u},
        {5, 0.100001, 32767u * 0x10001u},
    };
    for (const auto &c : cases) EXPECT_EQ(media::WaveVolumeForBar(c.position, c.factor), c.value) << c.position;
    EXPECT_EQ(media::WaveVolumePercent(0xFFFFFFFFu), 100);
    // 49151 of 65535 in the low half is 75 percent.
    EXPECT_EQ(media::WaveVolumePercent(49151u), 75);
    EXPECT_EQ(media::WaveVolumePercent(0xFFFF0000u), 0);  // the left channel counts
}

}  // namespace

namespace {

TEST(PlaybackHelpers, StartFilterGraphInitialisesAndCreates) {
    const int before = CoInitializeCount();
    IGraphBuilder *graph = nullptr;
    HRESULT hr = E_FAIL;
    EXPECT_EQ(media::StartFilterGraph(graph, hr), media::GraphStart::Started);
    EXPECT_EQ(hr, S_OK);
    ASSERT_NE(graph, nullptr);
    // The start adds one COM initialisation, so the test releases the graph and calls
    // CoUninitialize to bring the count back.
    EXPECT_EQ(CoInitializeCount(), before + 1);
    SafeRelease(graph);
    CoUninitialize();
    EXPECT_EQ(CoInitializeCount(), before);
}

}  // namespace

namespace {

// A basic-video interface that answers with fixed results.
class FixedVideo final : public IBasicVideo {
public:
    HRESULT sizeResult = S_OK;
    long width = 0, height = 0;
    HRESULT frameResult = S_OK;
    REFTIME frameTime = 0;

    // The fake lives on the stack: it keeps no reference count and hands out no other interface.
    HRESULT QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT get_SourceWidth(long *w) override { return answer(w, width); }
    HRESULT get_SourceHeight(long *h) override { return answer(h, height); }
    HRESULT get_VideoWidth(long *w) override { return answer(w, width); }
    HRESULT get_VideoHeight(long *h) override { return answer(h, height); }
    HRESULT get_AvgTimePerFrame(REFTIME *seconds) override {
        *seconds = frameTime;
        return frameResult;
    }

private:
    // A failing call may still write a value: the helpers must not take it.
    HRESULT answer(long *out, long value) const {
        *out = value;
        return sizeResult;
    }
};

TEST(PlaybackHelpers, FrameRateFallsBackWhereTheFrameTimeTellsNone) {
    const double inf = std::numeric_limits<double>::infinity();
    // S_FALSE counts as success, so its frame time is used even with no fallback, while a failure
    // gives the fallback, even 0. Zero, negative and infinite frame times, and one so small that
    // its reciprocal overflows, give the fallback too.
    const struct { HRESULT result; REFTIME frameTime; double fallback, rate; } cases[] = {
        {S_OK, 0.04, 25, 25}, {S_OK, 1 / 29.97, 25, 29.97}, {S_FALSE, 0.04, 0, 25},
        {VFW_E_NOT_CONNECTED, 0.04, 25, 25}, {VFW_E_NOT_CONNECTED, 0.04, 0, 0},
        {S_OK, 0, 25, 25}, {S_OK, -0.04, 25, 25}, {S_OK, 4.9e-324, 25, 25}, {S_OK, inf, 25, 25},
    };
    for (const auto &c : cases) {
        FixedVideo video;
        video.frameResult = c.result;
        video.frameTime = c.frameTime;
        EXPECT_DOUBLE_EQ(media::FrameRateOf(&video, c.fallback), c.rate) << c.frameTime << " " << c.result;
    }
    EXPECT_EQ(media::FrameRateOf(nullptr, 25), 25);
}

TEST(PlaybackHelpers, SizeIsZeroWhereItCannotBeRead) {
    FixedVideo video;
    video.width = 1920;
    video.height = 1080;
    EXPECT_EQ(media::SourceSizeOf(&video).width, 1920);
    EXPECT_EQ(media::VideoSizeOf(&video).height, 1080);
    // From here each read fails while the fake still writes 1920 by 1080, so a zero size shows the
    // written value was not taken.
    video.sizeResult = VFW_E_NOT_CONNECTED;
    for (const media::PictureSize size :
         {media::SourceSizeOf(&video), media::VideoSizeOf(&video), media::SourceSizeOf(nullptr)}) {
        EXPECT_EQ(size.width, 0);
        EXPECT_EQ(size.height, 0);
    }
}

}  // namespace
