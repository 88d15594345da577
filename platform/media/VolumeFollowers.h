#pragma once
// Playback graphs follow the process-wide waveform volume: each registers a callback that is
// called with the new left/right value whenever it changes.
#include <atomic>
#include <cstdint>
#include <functional>

namespace media {
using VolumeFollower = std::function<void(std::uint32_t volume)>;
int AddVolumeFollower(VolumeFollower follower);
void RemoveVolumeFollower(int id);
void NotifyVolumeFollowers(std::uint32_t volume);
std::uint32_t CurrentWaveVolume();
// The engine's volume (0..100, cubic) that gives the linear amplitude of a left/right value.
double EngineVolumeFor(std::uint32_t volume);
}  // namespace media
