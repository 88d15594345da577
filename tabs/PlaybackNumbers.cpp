/*
 * Turns a record's number text into playback values. It steps the wheel speed in three bands and
 * converts volume between percent and the output's 16-bit channel value, with both channels packed
 * into one 32-bit word.
 */
#include "tabs/PlaybackNumbers.h"

#include <algorithm>
#include <cmath>

#include "platform/media/PlaybackHelpers.h"
#include "platform/text/FloatText.h"

namespace flipdeck {

int RecordNumber(const UnicodeString &text, int fallback) { return StrToIntDef(text, fallback); }

// Going up, speed moves by 1 to 20, by 5 to 50 and by 10 to 100; e=45 gives 50, and e=50 gives 60.
// Going down, e=20 gives 19 and never falls below 5.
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

// Starting a movie scales by 0.0100001, the wheel by 0.01: for some percentages the two differ
// by one (57 percent: 37355 and 37354).
std::uint32_t StartVolume(int percent) { return media::WaveVolumeForBar(std::clamp(percent, 0, 100), 0.0100001); }

std::uint32_t StepVolume(int percent) { return media::WaveVolumeForBar(std::clamp(percent, 0, 100), 0.01); }

int VolumeAfterWheel(std::uint32_t volume, int notches) {
    // Only the low 16 bits (one channel) are read, so 65535 gives 100; each notch then adds one
    // percent before rounding.
    const long p = std::lround(notches + (volume & 0xFFFF) * 100.0 / 65535.0);
    return static_cast<int>(std::clamp(p, 0L, 100L));
}

}  // namespace flipdeck
