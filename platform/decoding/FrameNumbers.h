#pragma once
// The one rule between a picture's time and its frame number, the playback's frame grid's:
// a picture is the frame it starts within, or the frame it starts just before by no more than
// the rounding of time stamps (a Matroska film keeps whole milliseconds, and stores frame 10 of
// 30 a second at 0.333 s). Frame n is the first picture whose number is n or more.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace decoding {

// How far a picture's time stamp may lie before its frame's exact start, in seconds: half a
// millisecond of rounding and a little, but never a good part of a frame.
inline double StampSlack(double rate) { return rate > 0 ? std::min(0.0006, 0.25 / rate) : 0.0006; }

// Whether a time lies on a frame's start, give or take the rounding of time stamps.
inline bool OnFrameStart(double seconds, double rate) {
    const double exact = seconds * rate;
    return std::abs(exact - std::round(exact)) <= StampSlack(rate) * rate;
}

inline std::int64_t FrameOfSeconds(double seconds, double rate) {
    const double exact = seconds * rate;
    return std::int64_t(OnFrameStart(seconds, rate) ? std::round(exact) : std::floor(exact));
}

// The frame a time cut down to whole steps names (a scene's start keeps the hundredths of the
// position it was taken at): the one shown at the end of that step. A frame that starts within
// the step is the one a position there stood on, for a step shorter than a frame; the time
// itself may lie before that frame's start (at 24 a second frame 5 starts at 0.2083 s, taken
// as "0.2"). Only the arithmetic's own rounding counts as lying on the step's end.
inline std::int64_t FrameOfSteppedSeconds(double seconds, double step, double rate) {
    const double end = (seconds + step) * rate;
    const double nearest = std::round(end);
    return std::int64_t(std::abs(end - nearest) <= 1e-9 * std::max(1.0, std::abs(end)) ? nearest - 1 : std::floor(end));
}

inline double SecondsOfFrame(std::int64_t frame, double rate) { return rate > 0 ? double(frame) / rate : 0; }

}  // namespace decoding
