#include "platform/media/FrameGrid.h"

#include <algorithm>
#include <cmath>

#include "platform/decoding/FrameNumbers.h"

namespace media {
namespace {
constexpr double kUnits = 1e7;
// Steps by a truncated frame time fall short of the next frame's start by less than a unit
// each; the engine's seek target is rounded to the unit as well.
constexpr LONGLONG kTargetSlack = 2;
}  // namespace

FrameGrid::FrameGrid(double fps) {
    if (!(fps > 0) || !std::isfinite(fps)) return;
    fps_ = fps;
    readFps_ = 1 / (1 / fps);
}

std::int64_t FrameGrid::NumberAt(LONGLONG position) const {
    return static_cast<std::int64_t>(double(position) * readFps_ / kUnits);
}

LONGLONG FrameGrid::PositionOf(std::int64_t frame) const {
    if (!HasFrames() || frame <= 0) return 0;
    // Just below the exact start, then up to the first unit that reads as the frame (one or
    // two units at most).
    auto position = std::max<LONGLONG>(0, LONGLONG(std::floor(double(frame) * kUnits / fps_)) - 1);
    for (int i = 0; i < 4 && NumberAt(position) < frame; ++i) ++position;
    return position;
}

std::int64_t FrameGrid::FrameAt(LONGLONG target) const {
    if (!HasFrames()) return 0;
    return static_cast<std::int64_t>(std::floor(double(std::max<LONGLONG>(target, 0) + kTargetSlack) * fps_ / kUnits));
}

LONGLONG FrameGrid::PositionAfterSeek(LONGLONG target) const {
    if (!HasFrames()) return target;
    const std::int64_t frame = FrameAt(target);
    return NumberAt(target) == frame ? target : PositionOf(frame);
}

LONGLONG FrameGrid::EngineTimeFor(LONGLONG target, LONGLONG duration) const {
    if (!HasFrames()) return target;
    const LONGLONG start = PositionOf(FrameAt(target));
    return start < duration ? start : target;
}

LONGLONG FrameGrid::PositionOfTime(double seconds) const {
    if (!(seconds > 0)) return 0;
    // The decoding service's rule: files with time stamps in milliseconds (Matroska) put a
    // frame up to half a millisecond away from its start on the rate's grid.
    if (HasFrames() && decoding::OnFrameStart(seconds, fps_)) return PositionOf(decoding::FrameOfSeconds(seconds, fps_));
    return HasFrames() ? LONGLONG(std::ceil(seconds * kUnits - 1e-3)) : std::llround(seconds * kUnits);
}

}  // namespace media
