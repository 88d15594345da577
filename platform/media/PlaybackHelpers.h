#pragma once
// Small playback mechanics that every program's window repeats: the first steps of the build,
// reading the source size and the frame rate, the position, an absolute seek, the clamps of the
// seek buttons, the frame time, the position bar's value under the pointer and the waveform
// volume of a volume bar. The programs show their own messages: these calls only tell what
// happened.
#include <cstdint>

#include "platform/media/DirectShow.h"
#include "platform/text/UnicodeString.h"

namespace media {

constexpr LONGLONG kUnitsPerSecond = 10'000'000;
// The frame rate the programs take for a video that does not tell its own.
constexpr double kFallbackFps = 25.0;

// How the first steps of a playback build ended.
enum class GraphStart {
    Started,
    NoComLibrary,  // CoInitialize failed
    NoGraph,       // CoCreateInstance of the filter graph failed
};

// The first steps of every playback build: initialise the COM library, then create the filter
// graph into `graph` (its result into `hr`). On failure nothing is left behind (the library is
// uninitialised again, `graph` is null) and the failed step is returned.
GraphStart StartFilterGraph(IGraphBuilder *&graph, HRESULT &hr);

// The video's frame rate: 1 / its average frame time. `fallback` when the frame time cannot be
// read or gives no positive, finite rate (the frame steps divide by the rate).
double FrameRateOf(IBasicVideo *video, double fallback);

struct PictureSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
// The source size in pixels; a side that cannot be read is 0 (a file with sound only).
PictureSize SourceSizeOf(IBasicVideo *video);
// The video size in pixels, by the same rule.
PictureSize VideoSizeOf(IBasicVideo *video);

// The graph's current position; 0 when it cannot be read.
LONGLONG CurrentPosition(IMediaSeeking *seek);
// Where the graph's film stands by its clock now, between the pictures it shows (its current
// position where it keeps no clock); 0 when it cannot be read.
LONGLONG ClockPosition(IMediaSeeking *seek);
// The playback's part of the film starts at `start` from now on (see FilterGraph::SetPartStart).
void SetPartStart(IMediaSeeking *seek, LONGLONG start);
// Sets the current position, leaving the stop position alone; the result is not examined.
void SeekAbsolute(IMediaSeeking *seek, LONGLONG target);

// A backward target below 0 becomes 0.
LONGLONG ClampToStart(LONGLONG target);
// A forward target at or beyond the end becomes the last instant before it (never negative).
LONGLONG ClampBeforeEnd(LONGLONG target, LONGLONG duration);

// One frame in media time at the given rate, truncated; a rate of 0 or less counts as the
// fall-back rate.
LONGLONG FrameTime(double fps);

// What a position bar's maximum stands for: its width (the maximum lies one pixel past the
// last one) or its width less one (the last pixel is the maximum).
enum class BarSpan { Width, WidthLessOne };
// The position bar's value under the pointer at X: maximum x X / span, in integers, truncated.
// A bar whose span is less than one pixel has no value under the pointer: -1.
LONGLONG BarValueAt(LONGLONG maximum, int x, int width, BarSpan span);

// The left/right waveform value of a volume bar: v = trunc(position x factor x 65535), the same
// v on both channels.
std::uint32_t WaveVolumeForBar(int position, double factor);
// The left channel of a waveform value in percent, rounded to the nearest whole number.
int WaveVolumePercent(std::uint32_t volume);

}  // namespace media
