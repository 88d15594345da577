// The lean player's choices, tried on made-up moments and on a made-up film played by a fake
// clock: what a starved machine shows, without needing one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "platform/leanplayer/PlayPlan.h"

using media::PlayAction;
using media::PlayMoment;
using media::PlayPlan;

namespace {
constexpr double kFrame = 0.04;
constexpr double kStall = 8 * kFrame;

// The plan after `n` decodes of `wallSeconds` each (plain pictures, or key frames skipped to).
PlayPlan Measured(double wallSeconds, double keyWallSeconds = 0, int n = 30) {
    PlayPlan plan;
    for (int i = 0; i < n; ++i) plan.Decoded(wallSeconds, false);
    for (int i = 0; i < n && keyWallSeconds > 0; ++i) plan.Decoded(keyWallSeconds, true);
    return plan;
}

// A plan that has just shown a picture `late` seconds of film after its time.
PlayPlan ShownLate(PlayPlan plan, double late, double rate = 1) {
    PlayMoment m{.clock = 10 + late, .running = true, .rate = rate, .shown = 9.96, .haveNext = true, .next = 10};
    m.sinceDrawn = 1;
    plan.Next(m);
    return plan;
}
}  // namespace

TEST(PlayPlan, EachMomentGetsItsAction) {
    const PlayPlan cheap = Measured(0.005);     // an eighth of a frame
    const PlayPlan dear = Measured(0.06, 0.1);  // a frame and a half, a key frame two and a half
    struct Case {
        const char *what;
        PlayPlan plan;
        PlayMoment moment;
        PlayAction::Kind kind;
        double keyAt = 0;  // where a skip goes
    };
    const PlayMoment due{.clock = 10.01, .running = true, .shown = 9.96, .haveNext = true, .next = 10};
    const PlayMoment toDecode{.clock = 10, .running = true, .shown = 9.96, .nextPicturesSeconds = 10.0};
    const Case cases[] = {
        {"a picture ahead of the clock is waited for", cheap, {.clock = 9.99, .running = true, .haveNext = true, .next = 10},
         PlayAction::Wait},
        {"a picture due is drawn", cheap, due, PlayAction::Draw},
        {"the end due finishes", cheap, {.clock = 10, .running = true, .haveNext = true, .nextIsEnd = true, .next = 10},
         PlayAction::Finish},
        {"on time and no key frame near: the next picture", cheap, toDecode, PlayAction::Decode},
        {"pictures next in line that would all come late are passed over", dear,
         {.clock = 10, .running = true, .shown = 9.96, .nextPicturesSeconds = 9.99}, PlayAction::PassOver, 10.1},
        {"a key frame that the pictures before it leave no time for is gone on to", dear,
         {.clock = 10, .running = true, .shown = 9.96, .nextPicturesSeconds = 10.04, .keyFrameBefore = 10.12},
         PlayAction::PassOver, 10.12},
        {"behind and decoding fast: back to the key frame the clock has passed", ShownLate(cheap, 0.2),
         {.clock = 10.3, .running = true, .shown = 10, .nextPicturesSeconds = 10.04}, PlayAction::GoToKeyFrame, 10.3},
        {"behind and decoding slowly: on to a key frame it can make in time", ShownLate(dear, 0.2),
         {.clock = 10.3, .running = true, .shown = 10, .nextPicturesSeconds = 10.04}, PlayAction::PassOver, 10.4},
        {"far behind, however fast: on to a key frame", ShownLate(cheap, 0.6),
         {.clock = 10.7, .running = true, .shown = 10, .nextPicturesSeconds = 10.04}, PlayAction::PassOver, 10.705},
        {"paused short of the stop: from the key frame before it", cheap,
         {.clock = 11, .shown = 10, .nextPicturesSeconds = 10.04}, PlayAction::GoToKeyFrame, 10.96},
        {"paused, a picture before the stop decoded: drawn", cheap,
         {.clock = 11, .shown = 10, .haveNext = true, .next = 10.96}, PlayAction::Draw},
        {"paused, the pictures up to the stop passed over: sought", cheap,
         {.clock = 11, .shown = 10, .haveNext = true, .next = 11.2, .passedOver = true}, PlayAction::SeekToStop},
        {"paused behind a picture drawn past the stop: back to it", cheap,
         {.clock = 11, .shown = 11.2, .haveNext = true, .next = 11.24}, PlayAction::ReturnToStop},
        {"paused on the stop's picture: stands", cheap, {.clock = 11.01, .shown = 11, .haveNext = true, .next = 11.04},
         PlayAction::Wait},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlayPlan plan = c.plan;
        const PlayAction action = plan.Next(c.moment);
        EXPECT_EQ(action.kind, c.kind);
        if (c.kind == PlayAction::PassOver || c.kind == PlayAction::GoToKeyFrame) {
            EXPECT_NEAR(action.keyAt, c.keyAt, 1e-4);
        }
        if (c.kind == PlayAction::Wait && c.moment.running) {
            EXPECT_EQ(action.until, c.moment.next);
        }
        if (!c.moment.running) {
            EXPECT_EQ(action.onTheWay, c.kind != PlayAction::Wait) << "settled or not";
        }
    }
}

TEST(PlayPlan, AFewFramesLateIsDrawnOnlyNowAndThenAtAnySpeedAsTheScreenSeesIt) {
    // Late by more than two frames and a screen's moment, a picture is drawn only every tenth of
    // a second; faster than real time two frames are less than that moment.
    struct Case {
        double rate, late, sinceDrawn;
        PlayAction::Kind kind;
    };
    const Case cases[] = {
        {1, 0.07, 0.02, PlayAction::Draw},  {1, 0.1, 0.02, PlayAction::Keep},  {1, 0.1, 0.15, PlayAction::Draw},
        {4, 0.15, 0.02, PlayAction::Draw},  {4, 0.25, 0.02, PlayAction::Keep}, {0.25, 0.07, 0.02, PlayAction::Draw},
        {0.25, 0.1, 0.02, PlayAction::Keep},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.rate << ", " << c.late << " s late");
        PlayPlan plan;
        const PlayAction action = plan.Next(
            {.clock = 10 + c.late, .running = true, .rate = c.rate, .shown = 9.96, .haveNext = true, .next = 10,
             .sinceDrawn = c.sinceDrawn});
        EXPECT_EQ(action.kind, c.kind);
    }
}

namespace {
// A film of pictures every 40 ms with no B-frames (every picture is referred to), and a fake
// decoder over it, as the read ahead of the real one tells of it.
struct FakeFilm {
    int frames = 0;
    int keyEvery = 0;
    int next = 0;  // the picture decoded next

    bool IsKey(int i) const { return i % keyEvery == 0; }
    double Time(int i) const { return i * kFrame; }
    double NextPicturesSeconds() const { return next < frames ? Time(next) : -1; }
    double KeyFrameBefore(double seconds) const {
        for (int i = next + 1; i < frames && Time(i) < seconds; ++i)
            if (IsKey(i)) return Time(i);
        return -1;
    }
    // As the decoder does: only to a key frame past the next picture.
    bool SkipToKeyAtOrAfter(double seconds) {
        for (int i = next + 1; i < frames; ++i)
            if (IsKey(i) && Time(i) >= seconds - kFrame / 4) {
                next = i;
                return true;
            }
        return false;
    }
    bool SkipToKeyAtOrBefore(double seconds) {
        int key = -1;
        for (int i = next + 1; i < frames && Time(i) <= seconds + kFrame / 4; ++i)
            if (IsKey(i)) key = i;
        if (key < 0) return false;
        next = key;
        return true;
    }
};

struct Played {
    int decoded = 0, drawn = 0, skips = 0;
    double mostBehind = 0;  // film seconds the picture on screen stood behind its clock, at most
    double firstDrawnTime = -1;
    double lastDrawnTime = -1;  // the last picture drawn
    double finishedAt = -1;     // the clock when it finished
    bool wentBack = false;      // a picture drawn before one drawn earlier
};

// Where a playback stands as it starts: the picture it shows and what its clock reads (a late
// playback handed on to the next cell of a grid), and where its part of the film starts.
struct Handed {
    double shown = 0, clock = 0, partStart = -1;
};

// Plays the film from where it stands (film.next is decoded next) to `end` at `rate` with the
// plan, each picture costing `cost(n)` wall seconds to decode (n counts the decodes), the
// clock faked: the engine's loop in small.
Played Play(FakeFilm film, double rate, double end, const std::function<double(int)> &cost, Handed from = {}) {
    PlayPlan plan;
    Played out;
    double wall = 0, lastDrawnWall = -1, shown = from.shown, onScreen = from.shown;
    std::optional<double> next;  // the picture decoded next
    bool nextIsEnd = false, passedOver = false;
    auto clock = [&] { return from.clock + wall * rate; };
    auto behind = [&] { out.mostBehind = std::max(out.mostBehind, clock() - onScreen - kFrame); };
    for (int steps = 0; steps < 100000; ++steps) {
        PlayMoment m{.clock = clock(), .running = true, .rate = rate, .frame = kFrame, .shown = shown};
        m.partStart = from.partStart;
        m.haveNext = next.has_value();
        m.nextIsEnd = nextIsEnd;
        m.next = next.value_or(0);
        m.passedOver = passedOver;
        m.sinceDrawn = lastDrawnWall < 0 ? 1 : wall - lastDrawnWall;
        if (!m.haveNext) {
            m.nextPicturesSeconds = film.NextPicturesSeconds();
            m.keyFrameBefore = film.KeyFrameBefore(plan.KeyFrameHorizon(m.clock, rate, kFrame));
        }
        const PlayAction action = plan.Next(m);
        switch (action.kind) {
        case PlayAction::Decode:
        case PlayAction::PassOver:
        case PlayAction::GoToKeyFrame: {
            const bool skipped = action.kind == PlayAction::PassOver       ? film.SkipToKeyAtOrAfter(action.keyAt)
                                 : action.kind == PlayAction::GoToKeyFrame ? film.SkipToKeyAtOrBefore(action.keyAt)
                                                                            : false;
            out.skips += skipped;
            passedOver = skipped && action.kind == PlayAction::PassOver;
            const double took = cost(out.decoded++);
            wall += took;
            behind();
            plan.Decoded(took, skipped);
            if (film.next < film.frames && film.Time(film.next) < end) {
                next = film.Time(film.next++);
                nextIsEnd = false;
            } else {
                next = std::max(shown + kFrame, end);
                nextIsEnd = true;
            }
            break;
        }
        case PlayAction::Wait:
            behind();
            wall = std::max(wall, (action.until - from.clock) / rate);
            break;
        case PlayAction::Finish:
            out.finishedAt = clock();
            return out;
        case PlayAction::Draw:
            behind();
            out.wentBack |= *next < out.lastDrawnTime;
            onScreen = out.lastDrawnTime = *next;
            if (out.firstDrawnTime < 0) out.firstDrawnTime = *next;
            lastDrawnWall = wall;
            ++out.drawn;
            [[fallthrough]];
        case PlayAction::Keep:
            shown = *next;
            next.reset();
            passedOver = false;
            break;
        default:
            ADD_FAILURE() << "a paused action while running";
            return out;
        }
        wall += 0.0005;  // the loop's own work
    }
    ADD_FAILURE() << "never finished";
    return out;
}
}  // namespace

TEST(PlayPlan, ALateCellAtEverySpeedDropsPicturesNotTimeAndStaysInItsSegment) {
    // Every picture costs two frames of the player's own clock to decode, so that it manages half
    // the pictures the film has; key frames every 0.24 s, no B-frames: only passing over whole
    // groups keeps it on its clock. The same with a machine that now and then stalls the player
    // for eight frames of its clock.
    const FakeFilm film{.frames = 200, .keyEvery = 6};
    struct Case {
        double rate;
        bool stalls;
    };
    for (const Case c : {Case{0.25, false}, Case{0.5, false}, Case{1, false}, Case{2, false}, Case{4, false},
                         Case{0.25, true}, Case{1, true}, Case{2, true}, Case{4, true}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.rate << (c.stalls ? " with stalls" : ""));
        const double end = 3;
        const Played played = Play(film, c.rate, end, [&](int n) {
            return (2 * kFrame + (c.stalls && n % 10 == 9 ? kStall : 0)) / c.rate;
        });
        // Decoding every picture, it would end 3 s late: it ends at its segment's end, once the
        // decode that finds the end is over, and never shows a picture of the next.
        const double cost = 2 * kFrame, stall = c.stalls ? kStall : 0;
        EXPECT_GE(played.finishedAt, end);
        EXPECT_LT(played.finishedAt, end + cost + stall + kFrame) << "ended late";
        EXPECT_LT(played.lastDrawnTime, end);
        EXPECT_FALSE(played.wentBack) << "a picture older than one shown before";
        // The picture on screen never stands further behind its clock than a group of pictures
        // and two decodes, and a stall twice (once as it stalls, once in what it then expects a
        // key frame to take).
        EXPECT_LT(played.mostBehind, 6 * kFrame + 2 * cost + 2 * stall) << "the picture shown fell behind";
        EXPECT_LT(played.decoded, int(end / kFrame) * 3 / 4) << "decoded nearly every picture";
        EXPECT_GT(played.skips, 0);
        // What it decodes it shows: it decides before decoding which pictures can be on time.
        EXPECT_LE(10 * (played.decoded - played.drawn), played.decoded)
            << played.drawn << " of " << played.decoded << " drawn";
    }
}

TEST(PlayPlan, ALateCellHandedOnShowsNothingFromBeforeItsSegment) {
    // A grid's loop hands a cell's playback on to the next cell: one that lags comes with a
    // picture of the segment before on screen, more of them still to decode, and maybe a clock
    // of its own that lags too. Key frames every 0.24 s, no B-frames, the segment from 4 s to
    // 6 s; a machine that decodes a picture in a tenth of a frame, and one that manages half.
    const FakeFilm film{.frames = 200, .keyEvery = 6};
    const double start = 4, end = 6;
    struct Case {
        double rate, pictureLate, clockLate, cost;
    };
    std::vector<Case> cases;
    for (double rate : {0.25, 0.5, 1.0, 2.0, 4.0})
        for (double pictureLate : {0.5, 2.2})
            for (double clockLate : {0.0, 0.3})
                for (double cost : {kFrame / 10, 2 * kFrame}) cases.push_back({rate, pictureLate, clockLate, cost});
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.rate << ", the picture " << c.pictureLate << " s and the clock "
                                        << c.clockLate << " s behind the start, a picture in " << c.cost << " s");
        FakeFilm handed = film;
        const double shown = start - c.pictureLate;
        handed.next = int(std::lround(shown / kFrame)) + 1;
        const Played played =
            Play(handed, c.rate, end, [&](int) { return c.cost / c.rate; },
                 {.shown = shown, .clock = start - c.clockLate, .partStart = start});
        ASSERT_GE(played.drawn, 1);
        EXPECT_GE(played.firstDrawnTime, start - kFrame / 4) << "a picture of the segment before";
        EXPECT_LT(played.lastDrawnTime, end);
        EXPECT_FALSE(played.wentBack);
        // It goes to its own segment's pictures at once, not after decoding those before it.
        EXPECT_LT(played.firstDrawnTime, start + c.clockLate + 6 * kFrame + 2 * c.cost) << "late to its segment";
        if (c.cost < kFrame / 2) {
            EXPECT_GE(played.drawn, int((end - start) / kFrame) * 3 / 4) << "a fast machine shows its segment whole";
        }
    }
}
