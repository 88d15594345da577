// The playback graph on the real engine: building, failing, positions, seeks, steps and rates.
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <cmath>
#include <unistd.h>
#include <vector>

#include <optional>

#include "platform/media/FilterGraph.h"
#include "platform/leanplayer/DirectEngine.h"
#include "platform/media/GraphPreparation.h"
#include "tests/platform/media_support.h"

using namespace mediatest;
using namespace std::chrono_literals;

namespace {
// Positions are counted in units of which 10,000,000 make one second.
constexpr LONGLONG kSecond = 10'000'000;
// One frame of a 25 fps video is 400,000 units, which matches the 0.04 s per frame the containers
// test expects.
constexpr LONGLONG kFrame = kSecond / 25;

// Each entry under /proc/self/task is one thread of this process. The failure test compares this
// count before and after to see that no engine threads are left behind.
int ThreadCount() { return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

// This is the video made from a default spec. The tests below treat it as about 10 s long at 25
// frames per second.
QString Mp4() { return test::Video({}); }

// Media time played per second of the wall clock, from a point where playback is seen moving on
// from second 1, over a second measured on both ends (a loaded machine may hold the test's thread
// longer than it asked for). The engine's own threads may be held up for a while too: up to three
// measurements are made and the first within the tolerance counts; a wrong rate is wrong in each.
::testing::AssertionResult PlaysAtRate(const Graph &g, double expected, double tolerance) {
    // The rate from each attempt is kept so that a failure can list all of them.
    std::vector<double> measured;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt starts again from second 1. Even at rate 4 that leaves about 9 s of media,
        // more than the roughly 4 s that one measured second plays.
        g.SeekTo(kSecond);
        // Waiting for the position to pass 1,080,000 units shows that playback itself has moved,
        // rather than the read just giving back the seek's target.
        if (!test::WaitFor([&] { return g.Position() > kSecond + 2 * kFrame; }, 10s))
            return ::testing::AssertionFailure() << "playback did not move on from second 1";
        const LONGLONG from = g.Position();
        QElapsedTimer t;
        t.start();
        test::WaitFor([&] { return t.elapsed() >= 1000; }, 10s);
        // The rate is media seconds divided by wall seconds. For example, 5,000,000 units over
        // 1,000 ms gives 0.5.
        measured.push_back(double(g.Position() - from) / kSecond / (double(t.elapsed()) / 1000.0));
        // The first attempt within the tolerance ends the check, so a later attempt never
        // overrides a good one.
        if (std::abs(measured.back() - expected) <= tolerance) return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "played per second of the clock (expected " << expected << "):";
    for (const double m : measured) failure << ' ' << m;
    return failure;
}

// A short video at 30000/1001 frames per second, whose frame times are no whole number of units.
QString NtscVideo() {
    // The clip is written into a scratch directory, and ffmpeg's -y lets it replace an earlier
    // run's file.
    const QString path = test::ScratchDir("media-ntsc") + "/ntsc.mp4";
    QProcess ffmpeg;
    // This is a 4 s, 160x120 test pattern at 30000/1001 fps. The -g 120 option allows a key frame
    // at most every 120 frames, which here is about the whole clip.
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=30000/1001:duration=4",
                            "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "120", path});
    // This waits up to 60 s for the encode, then returns the path.
    ffmpeg.waitForFinished(60000);
    return path;
}
// Every case runs on both engines: the one of a picture seen on its own, and the lean one of
// many small pictures, which the graphs made while a preparation for small pictures lives get
// (each loads whatever file its graph renders).
enum class Engine { Full, Lean };
// Each test runs once per value of Engine.
class MediaGraph : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // For the lean case, the preparation stays alive in prepared_ for the whole test, so every
        // Graph built in the test body is made while it lives. The full case leaves it empty.
        if (GetParam() == Engine::Lean) prepared_.emplace(Mp4(), 4, media::MakeLeanEngine);
    }
    std::optional<media::GraphPreparation> prepared_;
};

// The instances are named "Full" and "Small" in the test names.
INSTANTIATE_TEST_SUITE_P(Engines, MediaGraph, ::testing::Values(Engine::Full, Engine::Lean),
                         [](const auto &info) { return info.param == Engine::Lean ? "Small" : "Full"; });
}  // namespace

TEST_P(MediaGraph, CreationNeedsCoInitializeAndAnswersForEveryInterface) {
    // The test needs no COM initialization to be held on entry, or the failing creation below
    // would succeed.
    ASSERT_EQ(CoInitializeCount(), 0);
    IGraphBuilder *builder = nullptr;
    // Creating a graph before CoInitialize must fail with CO_E_NOTINITIALIZED and leave the out
    // pointer null.
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void **>(&builder)),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(builder, nullptr);

    EXPECT_EQ(CoInitialize(), S_OK);
    // A second CoInitialize returns S_FALSE but still counts, so two CoUninitialize calls are
    // needed later.
    EXPECT_EQ(CoInitialize(), S_FALSE);
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void **>(&builder)),
              S_OK);
    IUnknown *identity = nullptr;
    ASSERT_EQ(builder->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&identity)), S_OK);
    // COM identity: each of these interfaces, asked for IUnknown, must return the same pointer as
    // the builder itself.
    for (REFIID iid : {IID_IMediaControl, IID_IMediaEvent, IID_IMediaSeeking, IID_IVideoWindow, IID_IBasicVideo}) {
        IUnknown *part = nullptr;
        ASSERT_EQ(builder->QueryInterface(iid, reinterpret_cast<void **>(&part)), S_OK);
        IUnknown *back = nullptr;
        part->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&back));
        EXPECT_EQ(back, identity) << "interface " << iid << " belongs to another object";
        back->Release();
        part->Release();
    }
    // The builder and identity references each hold one count, so releasing identity leaves 1 and
    // the graph stays alive.
    EXPECT_EQ(identity->Release(), 1u);
    EXPECT_EQ(media::FilterGraph::LiveCount(), 1);
    // The last release must destroy the graph, which LiveCount then confirms.
    EXPECT_EQ(builder->Release(), 0u);
    EXPECT_EQ(media::FilterGraph::LiveCount(), 0);
    CoUninitialize();
    CoUninitialize();
    // The count stays at zero rather than going below it.
    CoUninitialize();  // one too many changes nothing
    EXPECT_EQ(CoInitializeCount(), 0);
}

TEST_P(MediaGraph, OpensEachContainerStoppedAtTheStart) {
    struct Case {
        const char *container, *videoCodec, *audioCodec;
    };
    // Each container is paired with video and audio codecs that it can hold.
    for (const Case c : {Case{"mp4", "libx264", "aac"}, Case{"avi", "mpeg4", "mp3"}, Case{"mkv", "libx264", "aac"}}) {
        SCOPED_TRACE(c.container);
        test::VideoSpec spec;
        spec.width = 352;
        spec.height = 288;
        spec.container = c.container;
        spec.videoCodec = c.videoCodec;
        spec.audioCodec = c.audioCodec;
        Graph g;
        ASSERT_EQ(g.builder->RenderFile(test::Video(spec)), S_OK);
        long w = 0, h = 0;
        REFTIME perFrame = 0;
        EXPECT_EQ(g.video->get_SourceWidth(&w), S_OK);
        EXPECT_EQ(g.video->get_SourceHeight(&h), S_OK);
        EXPECT_EQ(g.video->get_AvgTimePerFrame(&perFrame), S_OK);
        EXPECT_EQ(w, 352);
        EXPECT_EQ(h, 288);
        // 0.04 s per frame is 25 frames per second.
        EXPECT_DOUBLE_EQ(perFrame, 0.04);
        EXPECT_NEAR(double(g.Duration()) / kSecond, 10.0, 0.1);
        EXPECT_EQ(g.Position(), 0);
        // The state is preset to Running so that only a GetState that writes Stopped passes.
        OAFilterState state = State_Running;
        g.control->GetState(0, &state);
        EXPECT_EQ(state, State_Stopped);
        // This pumps for 300 ms to show that a stopped graph's position does not advance by
        // itself.
        test::Pump(300ms);
        EXPECT_EQ(g.Position(), 0) << "a stopped graph does not play";
    }
}

TEST_P(MediaGraph, RendersFilesWithOnlyOneKindOfStream) {
    test::VideoSpec audioOnly;
    audioOnly.withVideo = false;
    // The audio-only file uses the mkv container, while the video-only one keeps the default
    // container and drops the audio codec.
    audioOnly.container = "mkv";
    test::VideoSpec videoOnly;
    videoOnly.audioCodec = "";
    {
        Graph g;
        ASSERT_EQ(g.builder->RenderFile(test::Video(audioOnly)), S_OK);
        // The width is preset to -1 so that the check below proves the failing call zeroes it.
        long w = -1;
        EXPECT_TRUE(FAILED(g.video->get_SourceWidth(&w)));
        EXPECT_EQ(w, 0);
        EXPECT_NEAR(double(g.Duration()) / kSecond, 10.0, 0.1);
        g.control->Run();
        // Each single-stream file must still play past half a second once it runs.
        EXPECT_TRUE(test::WaitFor([&] { return g.Position() > kSecond / 2; }, 10s));
    }
    {
        Graph g;
        ASSERT_EQ(g.builder->RenderFile(test::Video(videoOnly)), S_OK);
        g.control->Run();
        EXPECT_TRUE(test::WaitFor([&] { return g.Position() > kSecond / 2; }, 10s));
    }
}

TEST_P(MediaGraph, FailedRendersReportTheCauseAndLeaveNothingBehind) {
    const QString dir = test::ScratchDir("media-bad");
    QFile text(dir + "/notes.mp4");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("These are notes, not a video.\nSecond line\n");
    text.close();
    const QString locked = dir + "/locked.mp4";
    QFile::copy(Mp4(), locked);
    // Clearing every permission makes the copy unreadable, except to the superuser.
    QFile::setPermissions(locked, {});
    struct Case {
        QString path;
        HRESULT expected;
    };
    // A missing file, an empty path and a directory all read as not found. The text file exists
    // but holds no stream the graph understands.
    std::vector<Case> cases{{dir + "/missing.mp4", VFW_E_NOT_FOUND},
                            {"", VFW_E_NOT_FOUND},
                            {dir, VFW_E_NOT_FOUND},
                            {text.fileName(), VFW_E_UNSUPPORTED_STREAM}};
    if (geteuid() != 0) cases.push_back({locked, VFW_E_NOT_FOUND});  // the superuser reads any file

    // Waiting first keeps threads still exiting from earlier tests out of the baseline.
    test::Pump(500ms);  // engines of earlier tests finish going away
    const int threadsBefore = ThreadCount();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Graph g;
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(g.builder->RenderFile(c.path), c.expected);
        // Each failure must return within 3 s.
        EXPECT_LT(t.elapsed(), 3000);
        // After a failed render nothing is connected, so Run and seeking both fail with
        // VFW_E_NOT_CONNECTED.
        EXPECT_EQ(g.control->Run(), VFW_E_NOT_CONNECTED);
        LONGLONG p = 5;
        EXPECT_EQ(g.seek->SetPositions(&p, AM_SEEKING_AbsolutePositioning, nullptr, 0), VFW_E_NOT_CONNECTED);
    }
    EXPECT_EQ(media::FilterGraph::LiveCount(), 0);
    EXPECT_EQ(CoInitializeCount(), 0);
    // The threads started for the failed renders must be gone within 5 s.
    EXPECT_TRUE(test::WaitFor([&] { return ThreadCount() <= threadsBefore; }, 5s))
        << ThreadCount() << " threads, " << threadsBefore << " before";
}

TEST_P(MediaGraph, ALaterRenderReplacesTheFileAndStartsStopped) {
    const QString bad = test::ScratchDir("media-replace") + "/notes.avi";
    QFile text(bad);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a video\n");
    text.close();
    Graph g;
    EXPECT_EQ(g.builder->RenderFile(bad), VFW_E_UNSUPPORTED_STREAM);
    // A failed render does not spoil the builder: the same graph renders a good file next.
    EXPECT_EQ(g.builder->RenderFile(Mp4()), S_OK);
    test::VideoSpec shorter;
    shorter.seconds = 2;
    g.control->Run();
    // Rendering while running replaces the file. The new 2 s duration and a position held at 0
    // show the replacement starts fresh and stopped.
    EXPECT_EQ(g.builder->RenderFile(test::Video(shorter)), S_OK);
    EXPECT_NEAR(double(g.Duration()) / kSecond, 2.0, 0.1);
    test::Pump(300ms);
    EXPECT_EQ(g.Position(), 0) << "the new file starts stopped";
}

TEST_P(MediaGraph, PositionRunsWhilePlayingAndStandsWhilePausedOrStopped) {
    Graph g;
    ASSERT_EQ(g.builder->RenderFile(Mp4()), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    // At rate 1, playback must cover 0.7 to 1.3 media seconds per wall second.
    EXPECT_TRUE(PlaysAtRate(g, 1.0, 0.3));

    g.control->Pause();
    // Pause may take effect after a frame or two, so the check waits for the position to stop
    // changing before recording it.
    ASSERT_TRUE(test::WaitUntilSteady([&] { return g.Position(); })) << "a paused graph comes to stand";
    const LONGLONG paused = g.Position();
    test::Pump(400ms);
    EXPECT_EQ(g.Position(), paused);

    g.control->Run();
    ASSERT_TRUE(test::WaitFor([&] { return g.Position() > paused; }, 10s)) << "the graph plays on after Run";
    g.control->Stop();
    ASSERT_TRUE(test::WaitUntilSteady([&] { return g.Position(); })) << "a stopped graph comes to stand";
    const LONGLONG stopped = g.Position();
    // Stop must keep the position played to rather than rewinding to the start.
    EXPECT_GT(stopped, paused) << "Stop keeps the position played to";
    test::Pump(300ms);
    EXPECT_EQ(g.Position(), stopped) << "Stop keeps the position";
    OAFilterState state = State_Running;
    g.control->GetState(0, &state);
    EXPECT_EQ(state, State_Stopped);
}

// The picture after a seek is checked frame by frame in media_frames_test; here the position.
TEST_P(MediaGraph, SeeksReportTheirTargetUntilPlaybackMovesOn) {
    // Targets: exactly 4 s; 399,990 units past it (just under a frame); 400,001 past it (just
    // over); 7 s plus 3 frames; half a frame (200,000); and -10,000,000.
    const LONGLONG targets[] = {4 * kSecond, 4 * kSecond + kFrame - 10, 4 * kSecond + kFrame + 1,
                                7 * kSecond + 3 * kFrame, kFrame / 2, -kSecond};
    test::VideoSpec avi;
    avi.container = "avi";
    avi.videoCodec = "mpeg4";
    avi.audioCodec = "mp3";
    test::VideoSpec mkv;
    mkv.container = "mkv";
    for (const QString &file : {test::Video(avi), test::Video(mkv), Mp4()}) {
        SCOPED_TRACE(file.toStdString());
        Graph g;
        ASSERT_EQ(g.builder->RenderFile(file), S_OK);
        g.control->Pause();
        for (const LONGLONG target : targets) {
            SCOPED_TRACE(target);
            g.SeekTo(target);
            // A negative target is clamped, so -kSecond is expected to read as 0.
            const LONGLONG expected = std::max<LONGLONG>(target, 0);
            // The position is read three times: right after the seek, once SettlesAt reports it
            // settled, and again after that.
            EXPECT_EQ(g.Position(), expected) << "a read right after a seek gives its target";
            EXPECT_TRUE(SettlesAt(g, expected)) << "at " << g.Position();
            EXPECT_EQ(g.Position(), expected) << "the engine's frame time does not replace it";
        }
    }
    Graph g;
    ASSERT_EQ(g.builder->RenderFile(Mp4()), S_OK);
    g.control->Pause();
    const LONGLONG end = g.Duration();
    // Past the end the last picture stays, with the position at the end.
    g.SeekTo(end + kSecond);
    EXPECT_EQ(g.Position(), end);
    test::Pump(500ms);
    // After 500 ms the position may sit up to one frame before the end, on the last picture's
    // time.
    EXPECT_GE(g.Position(), end - kFrame);
    EXPECT_LE(g.Position(), end);
    // Seeks while running land too and play on from there.
    g.control->Run();
    g.SeekTo(2 * kSecond);
    EXPECT_TRUE(test::WaitFor([&] { return g.Position() > 2 * kSecond + 4 * kFrame; }, 10s));
    // The upper bound of 3 s shows that the playback came from the 2 s seek and not from the
    // earlier end position.
    EXPECT_LT(g.Position(), 3 * kSecond);
}

TEST_P(MediaGraph, FrameStepsWhilePausedMoveOneFrameEachWay) {
    test::VideoSpec spec;
    // 250 frames is 10 s at 25 fps, so every step has to decode forward rather than jump to a key
    // frame.
    spec.keyframeInterval = 250;  // no keyframe to seek to near the steps
    Graph g;
    ASSERT_EQ(g.builder->RenderFile(test::Video(spec)), S_OK);
    g.control->Pause();
    g.SeekTo(3 * kSecond);
    ASSERT_TRUE(SettlesAt(g, 3 * kSecond));
    for (int i = 1; i <= 5; ++i) {
        g.SeekTo(g.Position() + kFrame);
        // Step i must land on 3 s plus i frames, so step 5 lands on 32,000,000.
        ASSERT_TRUE(SettlesAt(g, 3 * kSecond + i * kFrame)) << "step " << i << " at " << g.Position();
    }
    // The back steps go from frame 5 to frames 4, 3 and 2, ending at 3 s plus 2 frames.
    for (int i = 4; i >= 2; --i) {
        g.SeekTo(g.Position() - kFrame);
        ASSERT_TRUE(SettlesAt(g, 3 * kSecond + i * kFrame)) << "back step to " << i << " at " << g.Position();
    }
    // Steps sent faster than the engine shows them still add up.
    for (int i = 0; i < 3; ++i) g.SeekTo(g.Position() + kFrame);
    EXPECT_TRUE(SettlesAt(g, 3 * kSecond + 5 * kFrame)) << "at " << g.Position();
    // A step back right after a step forward undoes it.
    g.SeekTo(g.Position() + kFrame);
    g.SeekTo(g.Position() - kFrame);
    // A forward step undone at once must leave the position where it was.
    EXPECT_TRUE(SettlesAt(g, 3 * kSecond + 5 * kFrame)) << "at " << g.Position();
}

TEST_P(MediaGraph, StepsByTheTruncatedFrameTimeLandOnNeighbourFrames) {
    Graph g;
    ASSERT_EQ(g.builder->RenderFile(NtscVideo()), S_OK);
    REFTIME perFrame = 0;
    g.video->get_AvgTimePerFrame(&perFrame);
    // This checks the clip's rate of about 29.97 fps before relying on it.
    ASSERT_NEAR(1 / perFrame, 30000.0 / 1001, 1e-6);
    // The programs step by 10,000,000 / fps, truncated: a little short of a whole frame.
    const auto step = LONGLONG(10'000'000 / (1 / perFrame));
    // Frame k starts at k times 333,666.67 units, rounded. For example, frameStart(60) is
    // 20,020,000 and frameStart(61) is 20,353,667.
    const auto frameStart = [](int k) { return std::llround(k * 1001.0 / 30000 * 1e7); };
    g.control->Pause();
    g.SeekTo(frameStart(60));
    ASSERT_TRUE(SettlesAt(g, frameStart(60)));
    struct Move {
        int frames, expected;
    };
    // One frame forward is a step of the decoder; two frames and every move back are seeks.
    for (const Move m : {Move{1, 61}, Move{1, 62}, Move{2, 64}, Move{-1, 63}, Move{-2, 61}, Move{-1, 60}}) {
        SCOPED_TRACE(m.expected);
        // Each move adds whole truncated steps to the settled position of the previous move.
        g.SeekTo(g.Position() + m.frames * step);
        EXPECT_TRUE(SettlesAt(g, frameStart(m.expected))) << "at " << g.Position();
    }
}

TEST_P(MediaGraph, RateChangesWhileRunningAndWhilePaused) {
    Graph g;
    ASSERT_EQ(g.builder->RenderFile(Mp4()), S_OK);
    double rate = 0;
    // Zero is rejected, and so is 101.
    EXPECT_EQ(g.seek->SetRate(0), E_INVALIDARG);
    EXPECT_EQ(g.seek->SetRate(101), E_INVALIDARG);
    g.control->Pause();
    // The rate can be set while paused, and GetRate gives back exactly the value set.
    EXPECT_EQ(g.seek->SetRate(0.5), S_OK);
    g.seek->GetRate(&rate);
    EXPECT_EQ(rate, 0.5);
    g.control->Run();
    // At half speed the tolerance is 0.15, a smaller band than at full speed.
    EXPECT_TRUE(PlaysAtRate(g, 0.5, 0.15));

    // Changing the rate while running must take effect without a restart.
    EXPECT_EQ(g.seek->SetRate(4), S_OK);
    EXPECT_TRUE(PlaysAtRate(g, 4.0, 0.6));
    g.seek->GetRate(&rate);
    EXPECT_EQ(rate, 4);
}

TEST_P(MediaGraph, ReachingTheEndGivesOneCompletionAndKeepsRunning) {
    test::VideoSpec spec;
    spec.seconds = 1;
    Graph g;
    ASSERT_EQ(g.builder->RenderFile(test::Video(spec)), S_OK);
    long code = 0;
    std::intptr_t p1 = 0, p2 = 0;
    // With a timeout of 0 and nothing played yet, there is no event and the call returns E_ABORT.
    EXPECT_EQ(g.event->GetEvent(&code, &p1, &p2, 0), E_ABORT);
    g.control->Run();
    // This waits up to 10 s for the one-second clip to complete.
    EXPECT_EQ(g.event->GetEvent(&code, &p1, &p2, 10000), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    // Completion is reported only once: no second event arrives within 200 ms.
    EXPECT_EQ(g.event->GetEvent(&code, &p1, &p2, 200), E_ABORT);
    OAFilterState state = State_Stopped;
    g.control->GetState(0, &state);
    // Reaching the end leaves the graph in State_Running, not stopped.
    EXPECT_EQ(state, State_Running);
    EXPECT_GE(g.Position(), g.Duration() - 2 * kFrame);
    // A running graph at its end plays again after a seek back.
    g.SeekTo(0);
    // The upper bound of half the duration shows that playback restarted from 0 rather than
    // reading the old end position.
    EXPECT_TRUE(test::WaitFor([&] { return g.Position() > 5 * kFrame && g.Position() < g.Duration() / 2; }, 10s));
}

TEST_P(MediaGraph, PlaybackEndsAtAStopPosition) {
    Graph g;
    ASSERT_EQ(g.builder->RenderFile(Mp4()), S_OK);
    LONGLONG stop = kSecond;
    // Only the stop position is set here, and the current position is left alone.
    ASSERT_EQ(g.seek->SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop, AM_SEEKING_AbsolutePositioning), S_OK);
    LONGLONG kept = 0;
    g.seek->GetStopPosition(&kept);
    EXPECT_EQ(kept, kSecond);
    g.control->Run();
    long code = 0;
    std::intptr_t p1 = 0, p2 = 0;
    // The event code is not checked. The position check below carries the test.
    EXPECT_EQ(g.event->GetEvent(&code, &p1, &p2, 10000), S_OK);
    ASSERT_TRUE(test::WaitUntilSteady([&] { return g.Position(); })) << "playback stands at the stop";
    // Playback must stand within 0.05 s of the 1 s stop.
    EXPECT_NEAR(double(g.Position()) / kSecond, 1.0, 0.05) << g.Position();
    // Back to the end of the file: playing on from there goes past the old stop.
    stop = g.Duration();
    g.seek->SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop, AM_SEEKING_AbsolutePositioning);
    g.SeekTo(kSecond / 2);
    // With the stop moved to the file's end, playing from 0.5 s must pass 1.5 s, beyond the old
    // stop.
    EXPECT_TRUE(test::WaitFor([&] { return g.Position() > kSecond + kSecond / 2; }, 10s)) << "at " << g.Position();
}
