#include "platform/media/PlaybackHelpers.h"

#include <algorithm>
#include <cmath>

namespace media {

UnicodeString StartFilterGraph(IGraphBuilder *&graph, HRESULT &hr) {
    graph = nullptr;
    if (FAILED(CoInitialize(nullptr))) return QStringLiteral("hdshow: CoInitialize() failure\n");
    hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                          reinterpret_cast<void **>(&graph));
    if (FAILED(hr)) {
        graph = nullptr;
        CoUninitialize();
        return QStringLiteral("hdshow: CoCreateInstance() failure\n");
    }
    return {};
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
    return target >= duration ? std::max<LONGLONG>(duration - 1, 0) : target;
}

LONGLONG FrameTime(double fps) {
    if (!(fps > 0)) fps = 25.0;
    return static_cast<LONGLONG>(10'000'000.0 / fps);
}

LONGLONG BarSecondAt(LONGLONG maximum, int x, int width) {
    if (width < 2) return -1;
    return maximum * x / (width - 1);
}

std::uint32_t WaveVolumeForBar(int position, double factor) {
    const auto v = static_cast<std::uint32_t>(std::clamp(position * factor * 65535.0, 0.0, 65535.0));
    return v * 0x10001u;
}

int WaveVolumePercent(std::uint32_t volume) {
    return static_cast<int>(std::lround((volume & 0xFFFFu) * 100.0 / 65535.0));
}

}  // namespace media
