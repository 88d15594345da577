// Many graphs in one process: a grid of graphs of one file plays at once, and every live
// graph follows the process-wide waveform volume.
#include <QWidget>
#include <algorithm>
#include <memory>
#include <thread>

#include "platform/media/FilterGraph.h"
#include "platform/leanplayer/DirectEngine.h"
#include "platform/media/GraphPreparation.h"
#include "platform/media/OneMoment.h"
#include "platform/media/PlaybackHelpers.h"
#include "platform/media/VolumeFollowers.h"
#include "platform/media/WaveVolume.h"
#include "tests/platform/media_support.h"

using namespace mediatest;
using namespace std::chrono_literals;

namespace {
constexpr LONGLONG kSecond = 10'000'000;

double EngineVolume(const Graph &g) { return static_cast<media::FilterGraph *>(g.builder)->EngineVolume(); }
}  // namespace

TEST(MediaMany, ThirtySixGraphsOfOneFileAllPlay) {
    const QString video = test::Video({});
    QWidget panel;
    panel.resize(6 * 80, 6 * 60);
    panel.show();
    std::vector<std::unique_ptr<Graph>> grid;
    for (int i = 0; i < 36; ++i) {
        grid.push_back(std::make_unique<Graph>());
        Graph &g = *grid.back();
        ASSERT_EQ(g.builder->RenderFile(video), S_OK) << "cell " << i;
        g.window->put_Owner(&panel);
        g.window->SetWindowPosition(i % 6 * 80, i / 6 * 60, 80, 60);
        g.SeekTo(i * kSecond / 4);
        g.control->Run();
    }
    test::Pump(2000ms);
    for (int i = 0; i < 36; ++i)
        EXPECT_GT(grid[i]->Position(), i * kSecond / 4 + kSecond) << "cell " << i << " stalled";
    const auto started = std::chrono::steady_clock::now();
    grid.clear();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "releasing the grid blocks";
    EXPECT_EQ(media::FilterGraph::LiveCount(), 0);
}

TEST(MediaMany, EveryGraphFollowsTheWaveVolume) {
    const QString video = test::Video({});
    auto first = std::make_unique<Graph>();
    Graph second;
    ASSERT_EQ(first->builder->RenderFile(video), S_OK);
    ASSERT_EQ(second.builder->RenderFile(video), S_OK);
    EXPECT_NEAR(EngineVolume(second), 100, 0.01);

    EXPECT_EQ(waveOutSetVolume(1, 0), MMSYSERR_BADDEVICEID);
    ASSERT_EQ(waveOutSetVolume(0, 0x40004000u), MMSYSERR_NOERROR);
    std::uint32_t volume = 0;
    EXPECT_EQ(waveOutGetVolume(0, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x40004000u);
    const double expected = media::EngineVolumeFor(0x40004000u);
    EXPECT_NEAR(expected, 63.0, 0.1);  // a quarter of the amplitude
    EXPECT_TRUE(test::WaitFor([&] { return std::abs(EngineVolume(*first) - expected) < 0.01; }, 10s));
    EXPECT_TRUE(test::WaitFor([&] { return std::abs(EngineVolume(second) - expected) < 0.01; }, 10s));

    // A released graph is no longer called; a new one starts at the current volume.
    first.reset();
    waveOutSetVolume(0, 0);
    Graph third;
    EXPECT_NEAR(EngineVolume(third), 0, 0.01);
    EXPECT_TRUE(test::WaitFor([&] { return EngineVolume(second) < 0.01; }, 10s));
    waveOutSetVolume(0, 0xFFFFFFFFu);
}

TEST(MediaMany, GraphsMadeWhileAPreparationLivesTakeItsLoadsInOrder) {
    const QString video = test::Video({});
    const QString other = test::Video({.seconds = 3});
    const QString notAVideo = test::ScratchDir("media-prepared") + "/text.mp4";
    test::WriteBytes(notAVideo, "this is text, not a film");
    HRESULT unprepared = S_OK;
    {
        Graph g;
        unprepared = g.builder->RenderFile(notAVideo);
    }
    ASSERT_TRUE(FAILED(unprepared));
    {
        const media::GraphPreparation prepared(video, 2, media::MakeLeanEngine);
        Graph first, second, third;  // the third is made as usual
        ASSERT_EQ(first.builder->RenderFile(video), S_OK);
        EXPECT_EQ(second.builder->RenderFile(other), S_OK) << "another file than the prepared one loads as usual";
        LONGLONG duration = 0;
        second.seek->GetDuration(&duration);
        EXPECT_NEAR(double(duration) / kSecond, 3.0, 0.1);
        ASSERT_EQ(third.builder->RenderFile(video), S_OK);
        long width = 0;
        EXPECT_EQ(first.video->get_VideoWidth(&width), S_OK);
        EXPECT_EQ(width, 320);
        first.control->Run();
        EXPECT_TRUE(test::WaitFor([&] { return first.Position() > kSecond / 2; }, 10s)) << "a prepared graph plays";
    }
    {
        // A film that cannot play fails its prepared render as it fails an ordinary one.
        const media::GraphPreparation prepared(notAVideo, 1, media::MakeLeanEngine);
        Graph g;
        EXPECT_EQ(g.builder->RenderFile(notAVideo), unprepared);
    }
    // Engines that no graph took go with their preparation.
    { const media::GraphPreparation unused(video, 3, media::MakeLeanEngine); }
    EXPECT_EQ(media::FilterGraph::LiveCount(), 0);
}

TEST(MediaMany, SmallPicturesOfAStreamWithoutAnIndexOpenAtTheirPlace) {
    // A transport stream is sought by guessing: at its start the guess may land past the first
    // key frame, and near its end past the last one, with no picture to decode from there.
    const QString film = test::Video({.seconds = 10, .keyframeInterval = 100, .container = "ts"});
    for (const LONGLONG at : {LONGLONG{0}, 9 * kSecond, 9 * kSecond + kSecond / 2}) {
        SCOPED_TRACE(at);
        const media::GraphPreparation prepared(film, 1, media::MakeLeanEngine, [at](int, LONGLONG) { return at; });
        Graph g;
        ASSERT_EQ(g.builder->RenderFile(film), S_OK);
        g.SeekTo(at);
        EXPECT_TRUE(SettlesAt(g, at)) << "the picture it opened at";
        g.SeekTo(0);
        EXPECT_TRUE(SettlesAt(g, 0)) << "back at the start, not at a key frame after it";
    }
}

TEST(MediaMany, ASmallPicturePausedBeforeItsSeekLandsStandsWhereItsFilmHadGotTo) {
    // Sought while playing, a cell goes on from the target the moment it was asked, as the
    // cells beside it do; paused while it still decodes its way there (from a key frame nine
    // seconds back), it stands where its film had got to by then, not at the target.
    const QString film = test::Video({.width = 1280, .height = 720, .seconds = 10, .keyframeInterval = 250});
    const media::GraphPreparation prepared(film, 1, media::MakeLeanEngine);
    Graph g;
    ASSERT_EQ(g.builder->RenderFile(film), S_OK);
    constexpr double kRate = 8;  // so that a few hundredths of a second show
    ASSERT_EQ(g.seek->SetRate(kRate), S_OK);
    g.control->Run();
    ASSERT_TRUE(test::WaitFor([&] { return g.Position() > kSecond / 2; }, 10s));
    const LONGLONG target = 9 * kSecond;
    const auto asked = std::chrono::steady_clock::now();
    g.SeekTo(target);
    const auto sent = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(40ms);
    const auto pausing = std::chrono::steady_clock::now();
    g.control->Pause();
    const auto paused = std::chrono::steady_clock::now();
    auto filmUnits = [&](std::chrono::steady_clock::duration wall) {
        return target + LONGLONG(std::chrono::duration<double>(wall).count() * kRate * kSecond);
    };
    // Give or take a frame and a half: a paused cell shows the pictures its clock has passed,
    // and stands at its last one where a slow machine took it to the film's end meanwhile.
    const LONGLONG lastPicture = g.Duration() - kSecond / 25;
    const LONGLONG least = std::min(filmUnits(pausing - sent), lastPicture) - 3 * kSecond / 50;
    const LONGLONG most = filmUnits(paused - asked) + 3 * kSecond / 50;
    EXPECT_TRUE(test::WaitFor([&] { return g.Position() >= least; }, 5s)) << g.Position() << " < " << least;
    test::Pump(200ms);
    EXPECT_GE(g.Position(), least);
    EXPECT_LE(g.Position(), most);
}

TEST(MediaMany, SmallPicturesActedOnAtOneMomentKeepOneClockHoweverLongTheCallsTake) {
    // A grid pauses, runs and sets the speed of its cells one after another; on a busy machine
    // the calls reach the last cell a good while after the first. Made at one moment, they
    // stop and start every clock at that moment.
    const QString film = test::Video({.width = 160, .height = 120, .seconds = 10});
    const media::GraphPreparation prepared(film, 2, media::MakeLeanEngine);
    Graph a, b;
    ASSERT_EQ(a.builder->RenderFile(film), S_OK);
    ASSERT_EQ(b.builder->RenderFile(film), S_OK);
    // Both clocks read at one moment: a test thread held back between the two reads on a busy
    // machine does not count.
    auto apart = [&] {
        const media::OneMoment now;
        return std::abs(media::ClockPosition(a.seek) - media::ClockPosition(b.seek));
    };
    auto settled = [&] {
        return static_cast<media::FilterGraph *>(a.builder)->EngineSettled() &&
               static_cast<media::FilterGraph *>(b.builder)->EngineSettled();
    };
    constexpr auto kSlowCall = 150ms;
    constexpr LONGLONG kClose = kSecond / 100;  // far less than the calls' distance
    {
        const media::OneMoment together;
        a.control->Run();
        std::this_thread::sleep_for(kSlowCall);
        b.control->Run();
    }
    EXPECT_LT(apart(), kClose) << "run one after the other";
    {
        const media::OneMoment together;
        a.seek->SetRate(2);
        std::this_thread::sleep_for(kSlowCall);
        b.seek->SetRate(2);
    }
    EXPECT_LT(apart(), kClose) << "sped up one after the other";
    {
        const media::OneMoment together;
        a.control->Pause();
        std::this_thread::sleep_for(kSlowCall);
        b.control->Pause();
    }
    EXPECT_LT(apart(), kClose) << "paused one after the other";
    // The second drew pictures past the moment before its call came: it goes back to the one
    // there, and both show one picture.
    ASSERT_TRUE(test::WaitFor(settled, 30s));
    EXPECT_LE(std::abs(a.Position() - b.Position()), kSecond / 25) << "stand apart";
    // Without one, each call is its own moment.
    a.control->Run();
    b.control->Run();
    a.control->Pause();
    std::this_thread::sleep_for(kSlowCall);
    b.control->Pause();
    EXPECT_GT(apart(), kSecond / 10);
}
