/*
 * Keeps the waveform volume in one atomic, starting at full volume on both channels, and accepts
 * only device 0; setting it stores the value and then calls every registered follower with it.
 */
#include "platform/media/WaveVolume.h"

#include "platform/media/VolumeFollowers.h"

namespace {
std::atomic<std::uint32_t> g_volume{0xFFFFFFFFu};
}

MMRESULT waveOutGetVolume(HWAVEOUT device, std::uint32_t *volume) {
    if (device != 0) return MMSYSERR_BADDEVICEID;
    if (!volume) return MMSYSERR_INVALPARAM;
    *volume = g_volume.load();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT device, std::uint32_t volume) {
    if (device != 0) return MMSYSERR_BADDEVICEID;
    g_volume.store(volume);
    media::NotifyVolumeFollowers(volume);
    return MMSYSERR_NOERROR;
}

namespace media {
std::uint32_t CurrentWaveVolume() { return g_volume.load(); }
}  // namespace media
