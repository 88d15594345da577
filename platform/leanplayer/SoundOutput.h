#pragma once
// Where the mixed sound goes: a playback stream of the sound server (PulseAudio, or PipeWire
// through its PulseAudio side), or, where there is none or BUNDLE_AUDIO is "null", nowhere at
// the pace of the clock, as a sound card would take it.
#include <chrono>
#include <memory>

namespace media {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays stereo float frames; returns once the output has room for the next ones.
    virtual void Write(const float *samples, int frames) = 0;
    // How long until sound written now is heard.
    virtual std::chrono::microseconds Latency() = 0;
};

// The server's stream where there is one, else the silent one.
std::unique_ptr<SoundOutput> OpenSoundOutput(int rate);

}  // namespace media
