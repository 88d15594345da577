#pragma once
// What the speed and volume bars' positions mean.
#include <cstdint>

namespace tessaly {

// Speed bar position (-9 .. 6) to playback rate: tenths below 0, halves above, 1 at 0.
double SpeedForPosition(int position);

// Volume bar position (0 .. 100) to the 16-bit level of one channel, and the device value with
// that level on both channels.
std::uint16_t VolumeLevelForPosition(int position);
std::uint32_t BothChannels(std::uint16_t level);

// The bar position (whole percent, rounded) that shows a channel's 16-bit level.
int PositionForVolumeLevel(std::uint16_t level);

}  // namespace tessaly
