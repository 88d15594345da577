#pragma once
// The frames of a video at a constant rate, in media time (100 ns units).
//
// A frame rarely starts on a whole unit (at 24 frames per second one frame lasts 416,666.67
// units), and the programs read a frame number from a position as
// trunc(position x fps / 10,000,000), with fps taken back from the frame time the graph
// reports. A frame's position is therefore the first unit that reads as that frame: a position
// rounded to the unit below the frame's start would read as the frame before.
#include <cstdint>

#include "platform/media/DirectShow.h"

namespace media {

class FrameGrid {
public:
    // No frames (no picture, or no rate known): positions are plain times.
    FrameGrid() = default;
    explicit FrameGrid(double fps);

    bool HasFrames() const { return fps_ > 0; }
    // The frame number the programs read at a position.
    std::int64_t NumberAt(LONGLONG position) const;
    // The first position that reads as the frame.
    LONGLONG PositionOf(std::int64_t frame) const;
    // The frame an exact seek to the target shows: the one that began at or before it. A target
    // short of a frame's start by no more than the rounding of a frame time counts as that frame
    // (a step by a truncated frame time must reach the next frame).
    std::int64_t FrameAt(LONGLONG target) const;
    // The position after an exact seek to the target: the target itself, unless it would read
    // as another frame than the one shown; then the shown frame's position.
    LONGLONG PositionAfterSeek(LONGLONG target) const;
    // The time to hand the engine for the picture at the target: the engine shows the first
    // frame at or after the time it is given, so it gets the start of the frame that began at
    // or before the target (the target itself at the very end, or without frames).
    LONGLONG EngineTimeFor(LONGLONG target, LONGLONG duration) const;
    // The engine's time of a frame (seconds) as a position. A time on a frame's start, give or
    // take the rounding of the file's own time stamps, is that frame's position; any other time
    // (a file whose frames do not keep to its rate) is the first unit at or after it. Without
    // frames, the time to the nearest unit.
    LONGLONG PositionOfTime(double seconds) const;

private:
    double fps_ = 0;
    // The rate as the programs take it back from the frame time: 1 / (1 / fps), which may
    // differ from fps in its last bit (29.97 frames per second).
    double readFps_ = 0;
};

}  // namespace media
