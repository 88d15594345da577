#pragma once
// The sound of the lean players (DirectEngine): each player's decoder fills a queue of its
// film's sound, and one mixer for the whole process plays every queue at its player's clock
// into one output stream (the sound server's, else a silent one that keeps time by the clock).
// A grid of dozens of players is one stream to the sound server, not dozens.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace media {

using SoundClockPoint = std::chrono::steady_clock::time_point;

// Where a player's film stands at a moment: while running, baseSeconds at baseWall and on at
// `rate` film seconds per second.
struct SoundClock {
    bool running = false;
    double baseSeconds = 0;
    SoundClockPoint baseWall{};
    double rate = 1;
    double SecondsAt(SoundClockPoint t) const {
        return running ? baseSeconds + std::chrono::duration<double>(t - baseWall).count() * rate : baseSeconds;
    }
};

class SoundQueue {
public:
    // Stereo samples, left and right interleaved, at this rate (the film's).
    void SetRate(int rate);
    int Rate();
    // Samples that follow those queued; `seconds` is the film time of the first, taken when
    // the queue is empty.
    void Push(const float *samples, int frames, double seconds);
    void Clear();
    // The film time where the queued sound ends (a very early time when none is queued).
    double QueuedUntil();
    void SetClock(const SoundClock &clock);
    // Linear amplitude.
    void SetGain(float gain);

    // The mixer: adds the sound due from `playAt` on (by the clock) to `out` (stereo frames at
    // `outRate`) and takes it from the queue. Sound the clock has passed is dropped, sound it
    // has not reached yet waits; playing at another rate than 1 plays the samples faster or
    // slower.
    void MixInto(float *out, int frames, int outRate, SoundClockPoint playAt);

private:
    std::mutex mutex_;
    int rate_ = 48000;
    std::vector<float> samples_;  // from `read_` on, two floats a frame
    std::size_t read_ = 0;         // first frame not yet played
    double fraction_ = 0;          // between frame read_ and the next, when resampling
    double firstSeconds_ = 0;      // film time of frame read_
    SoundClock clock_;
    float gain_ = 1;
};

// Adds a player's queue to the mix (the output opens with the first) and takes it out again
// (the output closes a while after the last).
void StartMixing(const std::shared_ptr<SoundQueue> &queue);
void StopMixing(const std::shared_ptr<SoundQueue> &queue);

}  // namespace media
