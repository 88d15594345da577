/*
 * Wraps the first COM steps of a graph build, plus the reads, seeks and small calculations shared
 * by playback windows; failed reads become fall-backs or zeros.
 */
#include "platform/media/PlaybackHelpers.h"

#include <algorithm>
#include <cmath>

#include "platform/media/FilterGraph.h"

namespace media {

GraphStart StartFilterGraph(IGraphBuilder *&graph, HRESULT &hr) {
    graph = nullptr;
    // Any success code counts, so an already initialised thread is taken too, and CoUninitialize
    // below balances it when the graph cannot be made.
    if (FAILED(CoInitialize(nullptr))) return GraphStart::NoComLibrary;
    hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                          reinterpret_cast<void **>(&graph));
    if (FAILED(hr)) {
        graph = nullptr;
        CoUninitialize();
        return GraphStart::NoGraph;
    }
    return GraphStart::Started;
}

double FrameRateOf(IBasicVideo *video, double fallback) {
    REFTIME frameTime = 0;
    if (!video || FAILED(video->get_AvgTimePerFrame(&frameTime))) return fallback;
    // REFTIME is in seconds: 0.04 gives 25, and a zero frame time gives infinity, which takes the
    // fall-back.
    const double rate = 1 / frameTime;
    return rate > 0 && std::isfinite(rate) ? rate : fallback;
}

namespace {
PictureSize sizeOf(IBasicVideo *video, HRESULT (IBasicVideo::*width)(long *), HRESULT (IBasicVideo::*height)(long *)) {
    long w = 0, h = 0;
    if (!video) return {};
    if (FAILED((video->*width)(&w))) w = 0;
    if (FAILED((video->*height)(&h))) h = 0;
    return {static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
}
}  // namespace

PictureSize SourceSizeOf(IBasicVideo *video) {
    return sizeOf(video, &IBasicVideo::get_SourceWidth, &IBasicVideo::get_SourceHeight);
}

PictureSize VideoSizeOf(IBasicVideo *video) {
    return sizeOf(video, &IBasicVideo::get_VideoWidth, &IBasicVideo::get_VideoHeight);
}

LONGLONG ClockPosition(IMediaSeeking *seek) {
    // Only a FilterGraph keeps a clock between pictures; any other seeking interface gives its
    // current position.
    if (auto *graph = dynamic_cast<FilterGraph *>(seek)) return graph->ClockPosition();
    return CurrentPosition(seek);
}

void SetPartStart(IMediaSeeking *seek, LONGLONG start) {
    if (auto *graph = dynamic_cast<FilterGraph *>(seek)) graph->SetPartStart(start);
}

LONGLONG CurrentPosition(IMediaSeeking *seek) {
    LONGLONG current = 0;
    if (seek && FAILED(seek->GetCurrentPosition(&current))) current = 0;
    return current;
}

void SeekAbsolute(IMediaSeeking *seek, LONGLONG target) {
    if (seek) seek->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

LONGLONG ClampToStart(LONGLONG target) { return target < 0 ? 0 : target; }

LONGLONG ClampBeforeEnd(LONGLONG target, LONGLONG duration) {
    // E.g. duration 100 gives 99, and a duration of 0 gives 0, not -1.
    return target >= duration ? std::max<LONGLONG>(duration - 1, 0) : target;
}

LONGLONG FrameTime(double fps) {
    if (!(fps > 0)) fps = kFallbackFps;
    // E.g. 29.97 fps: 10,000,000 / 29.97 = 333,667.0003, truncated to 333,667.
    return static_cast<LONGLONG>(10'000'000.0 / fps);
}

LONGLONG BarValueAt(LONGLONG maximum, int x, int width, BarSpan span) {
    const int pixels = span == BarSpan::Width ? width : width - 1;
    if (pixels < 1) return -1;
    // E.g. maximum 1000 and x 50 on a 200-pixel bar: Width gives 250, WidthLessOne gives 1000 x 50
    // / 199 = 251.
    return maximum * x / pixels;
}

std::uint32_t WaveVolumeForBar(int position, double factor) {
    const auto v = static_cast<std::uint32_t>(std::clamp(position * factor * 65535.0, 0.0, 65535.0));
    // Multiplying by 0x10001 copies the 16-bit value into the high half: position 50 at factor
    // 0.01 gives 32,767, so 0x7FFF7FFF.
    return v * 0x10001u;
}

int WaveVolumePercent(std::uint32_t volume) {
    return static_cast<int>(std::lround((volume & 0xFFFFu) * 100.0 / 65535.0));
}

}  // namespace media
