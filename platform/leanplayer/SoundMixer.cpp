/*
 * Holds each player's decoded stereo sound in a SoundQueue and plays every queue through one
 * shared output. Decoders Push film-timed samples. A single mixer thread, started by the first
 * StartMixing, calls MixInto on each queue once a period, and each queue's mutex guards its state
 * between the two sides. MixInto compares the queue's film time with the player's clock at the
 * moment the period will be heard, then drops, delays or resamples sound to match. The thread
 * closes its output and ends once no queue has been registered for a second, and the next Add
 * starts a fresh one.
 */
#include "platform/leanplayer/SoundMixer.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/leanplayer/SoundOutput.h"

namespace media {

namespace {
// Sound this far off its clock is put back on it (dropped or waited for); less is left alone,
// since every correction is heard as a click.
constexpr double kSlackSeconds = 0.04;
// Periods of the mixer loop: at 48000 Hz each is 960 frames, 20 ms.
constexpr int kPeriodsPerSecond = 50;
// The output stays open this long after the last queue left (a grid's loop or a new grid
// follows at once).
constexpr auto kIdleClose = std::chrono::seconds(1);
}  // namespace

void SoundQueue::SetRate(int rate) {
    std::lock_guard lock(mutex_);
    // A rate of zero or less falls back to 48000, so divisions by rate_ stay defined.
    rate_ = rate > 0 ? rate : 48000;
}

int SoundQueue::Rate() {
    std::lock_guard lock(mutex_);
    return rate_;
}

void SoundQueue::Push(const float *samples, int frames, double seconds) {
    if (frames <= 0) return;
    std::lock_guard lock(mutex_);
    // read_ counts frames and samples_ counts floats. Only once every frame is played does the
    // queue empty and take this block's time as firstSeconds_; otherwise seconds is ignored.
    if (read_ * 2 >= samples_.size()) {
        samples_.clear();
        read_ = 0;
        fraction_ = 0;
        firstSeconds_ = seconds;
    } else if (read_ > samples_.size() / 4) {
        // What has been played goes, now and then, not at every period.
        samples_.erase(samples_.begin(), samples_.begin() + std::ptrdiff_t(read_ * 2));
        // Compaction comes once more than half the frames are played, e.g. read_ 501 of 1000
        // frames (2000 floats). firstSeconds_ still names frame read_, now index 0.
        read_ = 0;
    }
    samples_.insert(samples_.end(), samples, samples + std::size_t(frames) * 2);
}

void SoundQueue::Clear() {
    std::lock_guard lock(mutex_);
    samples_.clear();
    read_ = 0;
    fraction_ = 0;
}

double SoundQueue::QueuedUntil() {
    std::lock_guard lock(mutex_);
    // The min guards a read_ past the end. Nothing queued gives -1e300, below any film time, so a
    // "queued until below t" test holds.
    const std::size_t queued = samples_.size() / 2 - std::min(read_, samples_.size() / 2);
    if (queued == 0) return -1e300;
    return firstSeconds_ + double(queued) / rate_;
}

void SoundQueue::SetClock(const SoundClock &clock) {
    std::lock_guard lock(mutex_);
    clock_ = clock;
}

void SoundQueue::SetGain(float gain) {
    std::lock_guard lock(mutex_);
    gain_ = gain;
}

void SoundQueue::MixInto(float *out, int frames, int outRate, SoundClockPoint playAt) {
    std::lock_guard lock(mutex_);
    // A stopped clock, or a clock or output rate that is not positive, leaves this queue silent
    // and untouched.
    if (!clock_.running || !(clock_.rate > 0) || outRate <= 0) return;
    const std::size_t total = samples_.size() / 2;
    if (read_ >= total) return;
    const double due = clock_.SecondsAt(playAt);
    const double ahead = firstSeconds_ - due;  // > 0: the queue's sound is not due yet
    int first = 0;
    if (ahead < -kSlackSeconds) {
        // Sound late by more than the slack is skipped: 0.1 s behind at 48000 Hz drops 4800
        // frames, at most all that is queued.
        const std::size_t drop = std::min(total - read_, std::size_t(-ahead * rate_));
        read_ += drop;
        firstSeconds_ += double(drop) / rate_;
        fraction_ = 0;
        if (read_ >= total) return;
    } else if (ahead > kSlackSeconds) {
        // Early sound waits behind silence counted in output frames. 0.1 s ahead at clock rate 1
        // and 48000 Hz is 4800, capped at a period's 960, so nothing plays this period.
        first = int(std::min<double>(frames, ahead / clock_.rate * outRate));
    }
    const float *s = samples_.data();
    // Queue frames per output frame: clock rate 2 at equal sample rates gives 2, so a period
    // consumes twice its frames.
    const double step = clock_.rate * rate_ / outRate;
    std::size_t consumed = 0;
    if (step == 1.0) {
        const std::size_t n = std::min<std::size_t>(std::size_t(frames - first), total - read_);
        const float *from = s + read_ * 2;
        float *to = out + std::size_t(first) * 2;
        for (std::size_t i = 0; i < n * 2; ++i) to[i] += gain_ * from[i];
        consumed = n;
    } else {
        double position = fraction_;
        for (int i = first; i < frames; ++i) {
            const std::size_t k = read_ + std::size_t(position);
            // Interpolating needs frame k+1, so the last queued frame waits for the next Push.
            if (k + 1 >= total) break;
            const float w = float(position - std::floor(position));
            out[i * 2] += gain_ * (s[k * 2] * (1 - w) + s[k * 2 + 2] * w);
            out[i * 2 + 1] += gain_ * (s[k * 2 + 1] * (1 - w) + s[k * 2 + 3] * w);
            position += step;
        }
        // Only whole frames are consumed; the remainder stays in fraction_, so the next period
        // goes on at the same phase.
        consumed = std::min(std::size_t(position), total - read_);
        fraction_ = position - std::floor(position);
    }
    read_ += consumed;
    firstSeconds_ += double(consumed) / rate_;
}

namespace {

// Owns the output thread and the queues it mixes; mutex_ guards queues_, thread_ and running_.
class Mixer {
public:
    void Add(const std::shared_ptr<SoundQueue> &queue) {
        std::thread finished;
        {
            std::lock_guard lock(mutex_);
            // Adding a queue twice keeps one entry.
            if (std::find(queues_.begin(), queues_.end(), queue) == queues_.end()) queues_.push_back(queue);
            if (running_) return;
            finished = std::move(thread_);
            running_ = true;
        }
        // A thread that left its loop cleared running_. It is joined outside the lock, so Remove
        // is not held up while its output drains.
        if (finished.joinable()) finished.join();
        std::lock_guard lock(mutex_);
        thread_ = std::thread([this] { Loop(); });
    }

    void Remove(const std::shared_ptr<SoundQueue> &queue) {
        std::lock_guard lock(mutex_);
        queues_.erase(std::remove(queues_.begin(), queues_.end(), queue), queues_.end());
    }

private:
    void Loop() {
        int rate = 48000;
        {
            std::lock_guard lock(mutex_);
            // The output opens at the first queue's rate; queues of other rates are resampled by
            // MixInto.
            if (!queues_.empty()) rate = queues_.front()->Rate();
        }
        const std::unique_ptr<SoundOutput> output = OpenSoundOutput(rate);
        const int frames = rate / kPeriodsPerSecond;
        std::vector<float> mix(std::size_t(frames) * 2);
        std::vector<std::shared_ptr<SoundQueue>> queues;
        auto idleSince = std::chrono::steady_clock::now();
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (!queues_.empty()) {
                    idleSince = std::chrono::steady_clock::now();
                } else if (std::chrono::steady_clock::now() - idleSince > kIdleClose) {
                    // running_ is cleared under the lock Add checks, so a queue added after this
                    // starts a new thread instead of being missed.
                    running_ = false;
                    break;
                }
                // MixInto runs on this copy, without the mixer's lock. Clearing the copy after the
                // period lets a removed queue go.
                queues = queues_;
            }
            std::fill(mix.begin(), mix.end(), 0.0f);
            // Sound written now is heard after the output's latency, so each queue is matched to
            // its clock at that moment.
            const auto playAt = std::chrono::steady_clock::now() + output->Latency();
            for (const auto &queue : queues) queue->MixInto(mix.data(), frames, rate, playAt);
            queues.clear();
            // Several queues summed can exceed full scale.
            for (float &sample : mix) sample = std::clamp(sample, -1.0f, 1.0f);
            // Write returns only when the output has room, which paces the loop at 50 periods a
            // second.
            output->Write(mix.data(), frames);
        }
    }

    std::mutex mutex_;
    std::vector<std::shared_ptr<SoundQueue>> queues_;
    std::thread thread_;
    bool running_ = false;
};

// Never destroyed: players that go while the process ends still take their queues out, and
// the output thread ends with the process.
Mixer &mixer() {
    static Mixer *m = new Mixer;
    return *m;
}
}  // namespace

void StartMixing(const std::shared_ptr<SoundQueue> &queue) { mixer().Add(queue); }

void StopMixing(const std::shared_ptr<SoundQueue> &queue) { mixer().Remove(queue); }

}  // namespace media
