#pragma once
// Small playback mechanics that every program's window repeats: reading the position, an
// absolute seek, the clamps of the seek buttons, the frame time, the position bar's second
// under the pointer and the waveform volume of a volume bar.
#include <cstdint>

#include "platform/media/DirectShow.h"
#include "platform/text/UnicodeString.h"

namespace media {

constexpr LONGLONG kUnitsPerSecond = 10'000'000;

// The first steps of every playback build: initialise the COM library, then create the filter
// graph into `graph` (its result into `hr`). On failure nothing is left behind (the library is
// uninitialised again, `graph` is null) and the failed step's message is returned; "" on success.
UnicodeString StartFilterGraph(IGraphBuilder *&graph, HRESULT &hr);

// The graph's current position; 0 when it cannot be read.
LONGLONG CurrentPosition(IMediaSeeking *seek);
// Sets the current position, leaving the stop position alone; the result is not examined.
void SeekAbsolute(IMediaSeeking *seek, LONGLONG target);

// A backward target below 0 becomes 0.
LONGLONG ClampToStart(LONGLONG target);
// A forward target at or beyond the end becomes the last instant before it (never negative).
LONGLONG ClampBeforeEnd(LONGLONG target, LONGLONG duration);

// One frame in media time at the given rate, truncated; a rate of 0 or less counts as 25.
LONGLONG FrameTime(double fps);

// The second under the pointer of a position bar: maximum x X / (width - 1), truncated.
// A bar narrower than 2 pixels has no second under the pointer: -1.
LONGLONG BarSecondAt(LONGLONG maximum, int x, int width);

// The left/right waveform value of a volume bar: v = trunc(position x factor x 65535), the same
// v on both channels.
std::uint32_t WaveVolumeForBar(int position, double factor);
// The left channel of a waveform value in percent, rounded to the nearest whole number.
int WaveVolumePercent(std::uint32_t volume);

}  // namespace media
