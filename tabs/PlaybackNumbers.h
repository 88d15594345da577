#pragma once
// The numbers of playback: speed steps of the mouse wheel and the volume conversions between
// percent and the 16-bit left/right output volume.
#include <cstdint>

#include "platform/text/UnicodeString.h"

namespace flipdeck {

// A record's number text, or the fallback when it is not a number.
int RecordNumber(const UnicodeString &text, int fallback);

// The speed x 10 after a wheel turn of the given delta (one notch = 120) from e.
int SpeedAfterWheel(int e, int delta);

// Output volume (both channels) for a percentage when a movie starts: 50 -> 32767, 100 -> 65535.
// Percentages outside 0 to 100 are held within them.
std::uint32_t StartVolume(int percent);
// Output volume (both channels) for a percentage set by the wheel: 57 -> 37354.
std::uint32_t StepVolume(int percent);
// The percentage after a wheel turn of n notches from the output volume, within 0 to 100.
int VolumeAfterWheel(std::uint32_t volume, int notches);

}  // namespace flipdeck
