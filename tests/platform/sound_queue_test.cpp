// A lean player's sound queue as the mixer takes it: the sound due by the player's clock, at
// its rate and gain, with sound the clock has passed dropped and sound not yet due waited for.
#include <gtest/gtest.h>

#include <vector>

#include "platform/leanplayer/SoundMixer.h"

namespace {
using media::SoundClock;
using media::SoundQueue;
constexpr int kRate = 1000;  // frames a second: one frame a millisecond

// A queue of `seconds` of sound starting at film time `from`, whose left sample is the frame's
// film time in milliseconds and whose right sample is its negative.
void Fill(SoundQueue &queue, double from, double seconds) {
    std::vector<float> samples;
    for (int i = 0; i < int(seconds * kRate); ++i) {
        const float ms = float(from * 1000 + i);
        samples.push_back(ms);
        samples.push_back(-ms);
    }
    queue.Push(samples.data(), int(samples.size() / 2), from);
}

struct Mixed {
    std::vector<float> left;
    std::vector<float> right;
};

// `frames` of output due at `filmSeconds` by a clock at `rate`.
Mixed MixAt(SoundQueue &queue, double filmSeconds, int frames, double rate = 1, bool running = true) {
    const auto now = std::chrono::steady_clock::now();
    queue.SetClock({running, filmSeconds, now, rate});
    std::vector<float> out(std::size_t(frames) * 2, 0.0f);
    queue.MixInto(out.data(), frames, kRate, now);
    Mixed m;
    for (int i = 0; i < frames; ++i) {
        m.left.push_back(out[i * 2]);
        m.right.push_back(out[i * 2 + 1]);
    }
    return m;
}
}  // namespace

TEST(SoundQueue, PlaysTheSoundTheClockHasReached) {
    struct Case {
        const char *what;
        double queuedFrom;  // film seconds
        double clockAt;     // film seconds
        int silentFrames;   // at the start of the output
        float firstSample;  // the first sound heard, in film milliseconds
    } cases[] = {
        {"on time", 2.0, 2.0, 0, 2000},
        {"a little late is played on as it is (no click)", 2.0, 2.03, 0, 2000},
        {"late: what the clock passed is dropped", 2.0, 2.5, 0, 2500},
        {"early: silence until it is due", 2.1, 2.0, 100, 2100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SoundQueue queue;
        queue.SetRate(kRate);
        Fill(queue, c.queuedFrom, 2);
        const Mixed m = MixAt(queue, c.clockAt, 200);
        for (int i = 0; i < c.silentFrames; ++i) ASSERT_EQ(m.left[i], 0) << i;
        EXPECT_FLOAT_EQ(m.left[c.silentFrames], c.firstSample);
        EXPECT_FLOAT_EQ(m.right[c.silentFrames], -c.firstSample);
        EXPECT_FLOAT_EQ(m.left[199], c.firstSample + 199 - c.silentFrames) << "then in order, one frame each";
    }
}

TEST(SoundQueue, AStandingClockTakesNothingAndTheGainAndRateApply) {
    SoundQueue queue;
    queue.SetRate(kRate);
    Fill(queue, 0, 1);
    const Mixed paused = MixAt(queue, 0, 100, 1, false);
    EXPECT_EQ(paused.left[50], 0);

    queue.SetGain(0.5f);
    const Mixed half = MixAt(queue, 0, 100);
    EXPECT_FLOAT_EQ(half.left[10], 5.0f) << "nothing was taken while the clock stood";

    // Twice the rate: two film milliseconds a frame, from where the queue stands (0.1 s).
    queue.SetGain(1);
    const Mixed fast = MixAt(queue, 0.1, 100, 2);
    EXPECT_FLOAT_EQ(fast.left[0], 100);
    EXPECT_FLOAT_EQ(fast.left[10], 120);
    EXPECT_FLOAT_EQ(MixAt(queue, 0.3, 10).left[0], 300) << "the fast sound was taken from the queue";

    queue.Clear();
    EXPECT_LT(queue.QueuedUntil(), 0);
    EXPECT_EQ(MixAt(queue, 0.3, 10).left[5], 0);
}
