#include "grid/BarScales.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

double SpeedForPosition(int position) {
    if (position < 0) return 1 + position * 0.1;
    if (position > 0) return 1 + position * 0.5;
    return 1.0;
}

std::uint16_t VolumeLevelForPosition(int position) {
    const int clamped = std::clamp(position, 0, 100);
    return static_cast<std::uint16_t>(clamped * 65535 / 100);
}

std::uint32_t BothChannels(std::uint16_t level) { return static_cast<std::uint32_t>(level) * 0x10001u; }

int PositionForVolumeLevel(std::uint16_t level) {
    return static_cast<int>(std::lround(level * 100.0 / 65535.0));
}

}  // namespace tessaly
