// A small picture whose decoder cannot keep up: it drops pictures, never time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "platform/leanplayer/DirectEngine.h"
#include "platform/media/FrameExchange.h"
#include "tests/support/test_videos.h"

using namespace std::chrono_literals;

namespace {
constexpr LONGLONG kSecond = 10'000'000;
constexpr LONGLONG kFrame = kSecond / 25;

// Holds the decoder back: every picture sent to it costs `cost` of the player's own clock,
// however fast the machine is, so that the decoder manages half the pictures the film has; the
// first picture sent once the clock has reached `stallAt` costs `stall` more. How long a busy
// machine kept the player's thread waiting for a processor is read from the kernel's count for
// that thread: the bounds allow for that, not for a player that falls behind.
class SlowDecoder {
public:
    SlowDecoder(LONGLONG cost, LONGLONG stallAt = -1, LONGLONG stall = 0) : cost_(cost), stallAt_(stallAt), stall_(stall) {}
    ~SlowDecoder() { released_ = true; }

    void Attach(media::DirectEngine &engine) {
        engine_ = &engine;
        engine.SetDecodeHook([this] { Decode(); });
    }
    void Start() { pacing_ = true; }
    void Release() { released_ = true; }

    LONGLONG MostBehind() const { return mostBehind_; }
    LONGLONG LastClock() const { return lastClock_; }
    // Seconds the player's thread waited for a processor since its first picture.
    double HeldSeconds() const { return (heldNs_ - heldNsAtStart_) / 1e9; }
    int Decodes() const { return decodes_; }

private:
    // The calling thread's time waiting on a run queue (the second figure of its schedstat).
    static long long WaitedForProcessorNs() {
        std::ifstream stats("/proc/thread-self/schedstat");
        long long running = 0, waiting = 0;
        stats >> running >> waiting;
        return waiting;
    }

    void Decode() {
        if (!pacing_) return;
        if (decodes_ == 0) heldNsAtStart_ = WaitedForProcessorNs();
        const LONGLONG from = engine_->ClockPosition();
        LONGLONG cost = cost_;
        if (stallAt_ >= 0 && from >= stallAt_) {
            cost += stall_;
            stallAt_ = -1;
        }
        // Waits on the clock, not a time: the player's own seconds pass meanwhile.
        while (!released_ && engine_->ClockPosition() < from + cost) std::this_thread::sleep_for(1ms);
        lastClock_ = engine_->ClockPosition();
        heldNs_ = WaitedForProcessorNs();
        mostBehind_ = std::max<LONGLONG>(mostBehind_, lastClock_ - engine_->Position());
        ++decodes_;
    }

    const LONGLONG cost_;
    std::atomic<LONGLONG> stallAt_;
    const LONGLONG stall_;
    std::atomic<long long> heldNs_{0}, heldNsAtStart_{0};
    media::DirectEngine *engine_ = nullptr;
    std::atomic<bool> pacing_{false}, released_{false};
    std::atomic<LONGLONG> mostBehind_{0}, lastClock_{0};
    std::atomic<int> decodes_{0};
};
}  // namespace

TEST(MediaLate, ASmallPictureWhoseDecoderIsHeldBackKeepsItsPlaceAndEndsOnTime) {
    // No B-frames, so that no picture can be left out without a key frame to go on from: only
    // passing over whole groups keeps such a player on its clock. Key frames every 0.24 s.
    const QString film = test::Video({.width = 160, .height = 120, .seconds = 8, .keyframeInterval = 6, .bFrames = 0});
    struct Case {
        double rate;
        LONGLONG end;
        LONGLONG stallAt = -1, stall = 0;
    };
    // At every speed the clock is the speed's: the decoder's cost is counted on that clock. Held
    // back near the film's end far past its last key frame, a player goes on to that key frame
    // instead of decoding every picture up to there.
    for (const Case c : {Case{1, 6 * kSecond}, Case{4, 6 * kSecond}, Case{0.25, 3 * kSecond},
                         Case{1, 8 * kSecond, 6 * kSecond, 19 * kSecond / 10}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.rate << (c.stall ? ", held back near the end" : ""));
        media::DirectEngine engine(0);
        SlowDecoder slow(2 * kFrame, c.stallAt, c.stall);
        slow.Attach(engine);
        engine.Exchange()->SetWantedSize({80, 60});  // as a cell seen on screen
        ASSERT_EQ(engine.Load(film, 10000), S_OK);
        engine.SetEnd(c.end);
        engine.SetSpeed(c.rate);
        const std::uint64_t drawnBefore = engine.Exchange()->Published();
        slow.Start();
        engine.SetPause(false);
        ASSERT_TRUE(engine.WaitForCompletion(60000)) << "the segment never ended";
        slow.Release();
        const int drawn = int(engine.Exchange()->Published() - drawnBefore);
        // Decoding every picture at half the film's pace, it would end seconds late and stand
        // seconds behind: it passes over groups of pictures to the key frame its clock has
        // reached.
        // Faster than real time, a moment the busy machine holds the player's thread back
        // counts at the speed's rate on its clock: the bound is 0.6 s of wall time there
        // (decoding every picture, the player would stand 3 s behind by the end at speed 4).
        const LONGLONG held = LONGLONG(slow.HeldSeconds() * c.rate * kSecond);
        const LONGLONG mostBehind = LONGLONG(6 * kSecond / 10 * std::max(1.0, c.rate)) + c.stall + held;
        EXPECT_LT(slow.MostBehind(), mostBehind) << "the shown picture fell behind the clock";
        EXPECT_LT(slow.LastClock(), c.end + kSecond / 4 + held) << "still decoding after its segment's end";
        EXPECT_LT(slow.Decodes(), c.end / kFrame * 3 / 4) << "decoded nearly every picture";
        EXPECT_GT(engine.KeyFrameSkips(), 0u);
        // What it decodes it shows: it decides before decoding which pictures can be on time
        // (those a hold of the machine made late may go undrawn: as many as it decodes meanwhile).
        const int madeLate = int(held / (2 * kFrame));
        EXPECT_LT(10 * (slow.Decodes() - drawn - madeLate), slow.Decodes()) << drawn << " of " << slow.Decodes() << " drawn";
    }
}

TEST(MediaLate, ASmallPicturePausedWhileItWaitsForAKeyFrameStandsWhereItsClockStopped) {
    // Paused the moment it has passed over pictures for a key frame, the player is seen where
    // its clock stopped, as every cell of a paused grid is, not on the picture before the gap.
    const QString film = test::Video({.width = 160, .height = 120, .seconds = 8, .keyframeInterval = 12, .bFrames = 0});
    media::DirectEngine engine(0);
    std::atomic<bool> held{true}, running{false};
    std::uint64_t skips = 0;
    engine.SetDecodeHook([&] {
        if (!running) return;  // the open's pictures are not held back
        if (!held) {
            // Paused, the way to where the clock stopped is slow too: the player is not
            // settled before it stands there.
            std::this_thread::sleep_for(20ms);
            return;
        }
        const LONGLONG from = engine.ClockPosition();
        if (engine.KeyFrameSkips() > skips && from - engine.Position() > 3 * kFrame) {
            held = false;
            engine.SetPause(true);
            return;
        }
        skips = engine.KeyFrameSkips();
        while (held && engine.ClockPosition() < from + 2 * kFrame) std::this_thread::sleep_for(1ms);
    });
    ASSERT_EQ(engine.Load(film, 10000), S_OK);
    running = true;
    engine.SetPause(false);
    ASSERT_TRUE(test::WaitFor([&] { return !held; }, 30s)) << "the player never passed over pictures";
    const LONGLONG stopped = engine.ClockPosition();
    // Not settled before it stands there: a grid that runs its cells together once they are
    // settled runs none still on its way.
    ASSERT_TRUE(test::WaitFor([&] { return !engine.Busy(); }, 30s));
    const LONGLONG shown = engine.Position();
    EXPECT_NEAR(double(shown), double(stopped), double(kFrame)) << "stands away from where its clock stopped";
}

TEST(MediaLate, ASmallPictureReadSlowlyOpensHoweverLongItsOpenTakes) {
    // A cell opening beside dozens of others on a busy machine decodes from its key frame to its
    // start slowly, far past the time a load allows for a file that gives nothing: it opens.
    const QString film = test::Video({.width = 160, .height = 120, .seconds = 6, .keyframeInterval = 150, .bFrames = 0});
    media::DirectEngine engine(0);
    std::atomic<int> decodes{0};
    engine.SetDecodeHook([&] {
        ++decodes;
        std::this_thread::sleep_for(20ms);
    });
    // Long beside a picture's 20 ms, so that a starved test thread is not taken for a stall.
    constexpr int kPatienceMs = 500;
    ASSERT_EQ(engine.Load(film, kPatienceMs, [](LONGLONG) { return 4 * kSecond; }), S_OK);
    EXPECT_GT(decodes * 20, 3 * kPatienceMs) << "the open was not slower than the time allowed";
    EXPECT_NEAR(double(engine.Position()), double(4 * kSecond), double(kSecond / 25));
}

TEST(MediaLate, ASmallPicturePausedOnItsWayToItsSeekShowsThePictureOfItsStopEvenOneNothingRefersTo) {
    // B-frames, some of which no picture refers to: on its way to where its clock stopped the
    // player leaves such pictures undecoded, but not the last one before the stop, which is the
    // one that stays. A stop a little over half a frame into each picture after the seek's.
    const QString film = test::Video({.width = 160, .height = 120, .seconds = 3});
    constexpr LONGLONG kSought = kSecond;  // a key frame
    media::DirectEngine engine(0);
    std::atomic<bool> armed{false};
    std::atomic<LONGLONG> stopAt{0};
    // Holds the seek back until its clock reaches the stop, and pauses it there.
    engine.SetDecodeHook([&] {
        if (!armed) return;
        while (engine.ClockPosition() < stopAt) std::this_thread::sleep_for(1ms);
        armed = false;
        engine.SetPause(true);
    });
    ASSERT_EQ(engine.Load(film, 10000), S_OK);
    engine.SetSpeed(0.1);  // a stall of the player's thread moves the stop by little
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        engine.SetPause(false);
        stopAt = kSought + k * kFrame + kFrame * 6 / 10;
        armed = true;
        engine.Seek(kSought, kSought);
        ASSERT_TRUE(test::WaitFor([&] { return !armed; }, 60s));
        const LONGLONG stopped = engine.ClockPosition();
        ASSERT_TRUE(test::WaitUntilSteady([&] { return static_cast<long long>(engine.Position()); }));
        // A picture counts as passed once the clock is a quarter of a frame into it.
        EXPECT_EQ(engine.Position(), (stopped - kFrame / 4) / kFrame * kFrame) << "stopped at " << stopped;
    }
}

TEST(MediaLate, ASmallPictureHandedOnLateDrawsNothingFromBeforeItsPart) {
    // A grid's loop hands a late cell's playback on to the next cell: its picture and the
    // pictures it has yet to decode are of the segment before. Told where its part starts, it
    // takes the old picture off at once and then draws only pictures of its own part. The
    // decoder is held back to half the film's pace, as on a machine too busy to show every
    // picture.
    const QString film = test::Video(
        {.width = 160, .height = 120, .seconds = 8, .keyframeInterval = 6, .numbered = true, .bFrames = 0});
    constexpr LONGLONG kStart = 3 * kSecond, kEnd = 5 * kSecond;
    media::DirectEngine engine(0);
    SlowDecoder slow(2 * kFrame);
    slow.Attach(engine);
    engine.Exchange()->SetWantedSize({160, 120});
    ASSERT_EQ(engine.Load(film, 10000), S_OK);
    engine.Seek(kSecond, kSecond);
    ASSERT_TRUE(test::WaitFor([&] { return !engine.Busy(); }, 30s));
    engine.SetEnd(kEnd);
    const std::uint64_t before = engine.Exchange()->Published();
    engine.SetStart(kStart);
    ASSERT_TRUE(test::WaitFor([&] { return engine.Exchange()->Published() > before; }, 30s)) << "the old picture stayed";
    QImage black(160, 120, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_LT(test::ColourDifference(engine.Exchange()->Latest(), black), 1) << "the old picture stayed";
    slow.Start();
    engine.SetPause(false);
    // Every picture drawn (read as often as the test gets to it) is of the part, or black.
    std::uint64_t seen = engine.Exchange()->Published();
    int pictures = 0;
    bool ended = false;
    while (!ended) {
        ASSERT_TRUE(test::WaitFor(
            [&] {
                ended = ended || engine.TakeCompletion();
                return ended || engine.Exchange()->Published() != seen;
            },
            30s))
            << "the part never ended";
        if (engine.Exchange()->Published() == seen) continue;
        seen = engine.Exchange()->Published();
        const QImage picture = engine.Exchange()->Latest();
        if (test::ColourDifference(picture, black) < 1) continue;
        ++pictures;
        EXPECT_GE(test::FrameNumberIn(picture), int(kStart / kFrame)) << "a picture from before the part";
    }
    slow.Release();
    EXPECT_GT(pictures, 0) << "it drew nothing of its part";
}
