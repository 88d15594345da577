#include "tabs/PlaybackNumbers.h"

#include <algorithm>
#include <cmath>

#include "platform/text/FloatText.h"

namespace flipdeck {

int RecordNumber(const UnicodeString &text, int fallback) { return StrToIntDef(text, fallback); }

int SpeedAfterWheel(int e, int delta) {
    const int n = delta / 120;
    if (delta >= 120) {
        if (e <= 19) return std::min(e + n, 20);
        if (e <= 49) return std::min(e + 5 * n, 50);
        return std::min(e + 10 * n, 100);
    }
    if (e <= 20) return std::max(e + n, 5);
    if (e <= 50) return std::max(e + 5 * n, 20);
    return std::max(e + 10 * n, 50);
}

namespace {
std::uint32_t bothChannels(double level) {
    const auto v = static_cast<std::uint32_t>(std::clamp(level, 0.0, 65535.0));
    return v * 0x10001u;
}
}  // namespace

std::uint32_t StartVolume(int percent) { return bothChannels(std::clamp(percent, 0, 100) * 0.0100001 * 65535.0); }

std::uint32_t StepVolume(int percent) { return bothChannels(std::clamp(percent, 0, 100) * 0.01 * 65535.0); }

int VolumePercent(std::uint32_t volume) { return static_cast<int>(std::lround((volume & 0xFFFF) * 100.0 / 65535.0)); }

int VolumeAfterWheel(std::uint32_t volume, int notches) {
    const long p = std::lround(notches + (volume & 0xFFFF) * 100.0 / 65535.0);
    return static_cast<int>(std::clamp(p, 0L, 100L));
}

}  // namespace flipdeck
