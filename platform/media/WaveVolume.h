#pragma once
// The process-wide waveform output volume: left channel in the low word, right in the high
// word, 0 to 0xFFFF each. Every playback graph of the process follows it at once.
#include <cstdint>

using MMRESULT = std::uint32_t;
using HWAVEOUT = std::uintptr_t;  // device identifier 0 is the process's own output
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

MMRESULT waveOutGetVolume(HWAVEOUT device, std::uint32_t *volume);
MMRESULT waveOutSetVolume(HWAVEOUT device, std::uint32_t volume);
