// Frame-accurate playback on films whose every frame shows its own number, at the common film
// rates: the frame number the programs read from the position is the frame in the picture,
// after steps by a frame, a second and a minute, and after playing.
#include <QFile>
#include <QProcess>
#include <QWidget>
#include <memory>

#include "platform/media/FilterGraph.h"
#include "platform/leanplayer/DirectEngine.h"
#include "platform/media/GraphPreparation.h"
#include "platform/media/PlaybackHelpers.h"
#include "tests/platform/media_support.h"

using namespace mediatest;
using namespace std::chrono_literals;

namespace {
constexpr LONGLONG kSecond = 10'000'000;
constexpr int kBits = 16, kStripe = 20, kHeight = 32;

struct Film {
    const char *rate;  // as ffmpeg takes it
    const char *container = "mp4";
    // Four seconds of picture starting 0.2 s after a sound that runs on 0.3 s past it: the
    // pictures are frames 5 to 104 on the film's clock.
    bool soundOutlastsPicture = false;
};
// Matroska keeps its time stamps in milliseconds, off the rate's grid.
const Film kFilms[] = {{"24000/1001"}, {"24"}, {"25"}, {"30000/1001"}, {"30"}, {"24000/1001", "mkv"}};

double RateOf(const Film &film) {
    const QStringList parts = QString::fromLatin1(film.rate).split('/');
    return parts.value(0).toDouble() / (parts.size() > 1 ? parts[1].toDouble() : 1.0);
}

// 70 seconds (four where the sound outlasts the picture) whose frames show their number in
// binary: 16 stripes, lowest bit on the left, white for a set bit. H.264 with B-frames and a
// keyframe every two seconds or so.
QString NumberedFilm(const Film &film) {
    static const QString dir = test::ScratchDir("numbered-films");
    const QString path = dir + "/" + QString::fromLatin1(film.rate).replace('/', '_') +
                         (film.soundOutlastsPicture ? "-4s." : ".") + film.container;
    if (!QFile::exists(path)) {
        const QString picture =
            QStringLiteral("color=c=black:s=%1x%2:r=%3:d=%5,format=yuv420p,"
                           "geq=lum='if(bitand(N\\,pow(2\\,floor(X/%4)))\\,235\\,16)':cb=128:cr=128")
                .arg(kBits * kStripe).arg(kHeight).arg(film.rate).arg(kStripe).arg(film.soundOutlastsPicture ? 4 : 70);
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", picture, "-c:v", "libx264", "-preset",
                                "veryfast", "-bf", "3", "-g", "50", "-pix_fmt", "yuv420p", path});
        if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0)
            ADD_FAILURE() << "ffmpeg: " << ffmpeg.readAllStandardError().toStdString();
    }
    return film.soundOutlastsPicture ? test::WithSoundPastPicture(path, film.container) : path;
}

// The graph with its picture shown at the film's own size, driven as the programs drive it.
class ShownFilm {
public:
    explicit ShownFilm(const Film &film) : firstFrame_(film.soundOutlastsPicture ? 5 : 0) {
        EXPECT_EQ(g.builder->RenderFile(NumberedFilm(film)), S_OK);
        window_->resize(kBits * kStripe, kHeight);
        window_->show();
        g.window->put_Owner(window_.get());
        g.window->SetWindowPosition(0, 0, kBits * kStripe, kHeight);
        g.control->Pause();
        REFTIME perFrame = 0;
        g.video->get_AvgTimePerFrame(&perFrame);
        fps = 1 / perFrame;
    }

    // The frame number as the programs read it.
    std::int64_t ReadFrame() const { return std::int64_t(g.Position() * fps / 10000000.0); }
    // The frame in the picture, from the number it shows; -1 when a stripe is neither black
    // nor white.
    int PictureNumber() const {
        const QImage shot = window_->grab().toImage();
        int n = 0;
        for (int bit = 0; bit < kBits; ++bit) {
            const int grey = qGray(shot.pixel(bit * kStripe + kStripe / 2, kHeight / 2));
            if (grey > 170) n |= 1 << bit;
            else if (grey > 80) return -1;
        }
        return n + firstFrame_;
    }
    // Waits until the engine has carried out what it was asked and the picture shows the
    // frame that the position reads as; the number shown when it does not.
    int SettledPicture() const {
        auto *graph = static_cast<media::FilterGraph *>(g.builder);
        EXPECT_TRUE(test::WaitFor([&] { return graph->EngineSettled(); }, 5s));
        test::WaitFor([&] { return PictureNumber() == ReadFrame(); }, 10s);
        return PictureNumber();
    }
    // A seek as the programs' navigation makes it: from the position read now.
    void SeekBy(LONGLONG offset) const {
        const LONGLONG target = g.Position() + offset;
        g.SeekTo(offset < 0 ? media::ClampToStart(target) : media::ClampBeforeEnd(target, g.Duration()));
    }

    Graph g;
    double fps = 0;

private:
    int firstFrame_;  // of the first picture
    std::unique_ptr<QWidget> window_ = std::make_unique<QWidget>();
};
}  // namespace

// Where the sound runs on past the last picture, the end of the film still shows and reads as
// that picture's frame, and a step back from it reaches the picture before.
TEST(MediaFrames, TheEndOfAFilmWhoseSoundOutlastsItsPictureIsItsLastPicture) {
    constexpr int kLastFrame = 104;
    for (const char *container : {"mp4", "mkv"}) {
        SCOPED_TRACE(container);
        ShownFilm f({"25", container, true});
        ASSERT_GT(f.g.Duration(), (kLastFrame + 1) * kSecond / 25) << "the sound runs on";
        f.g.SeekTo(2 * kSecond);
        ASSERT_EQ(f.SettledPicture(), 50);
        const LONGLONG frame = media::FrameTime(f.fps);
        struct Step {
            const char *key;
            LONGLONG offset;
            int frame;  // shown and read after the step
        };
        for (const Step &step : {Step{"F7", 60 * kSecond, kLastFrame}, Step{"F5 at the end", frame, kLastFrame},
                                 Step{"F6 at the end", kSecond, kLastFrame}, Step{"F4", -frame, kLastFrame - 1},
                                 Step{"F5", frame, kLastFrame}, Step{"F4 again", -frame, kLastFrame - 1}}) {
            SCOPED_TRACE(step.key);
            f.SeekBy(step.offset);
            EXPECT_EQ(f.SettledPicture(), step.frame);
            EXPECT_EQ(f.ReadFrame(), step.frame);
        }
        // Played to the end of its sound.
        f.g.SeekTo(4 * kSecond);
        ASSERT_EQ(f.SettledPicture(), 100);
        f.g.control->Run();
        long code = 0;
        std::intptr_t first = 0, second = 0;
        EXPECT_EQ(f.g.event->GetEvent(&code, &first, &second, 20000), S_OK);
        f.g.control->Pause();
        EXPECT_EQ(f.SettledPicture(), kLastFrame);
        EXPECT_EQ(f.ReadFrame(), kLastFrame);
    }
}

TEST(MediaFrames, StepsBySecondsMinutesAndFramesAddUpOnThePictureShown) {
    for (const Film &film : kFilms) {
        SCOPED_TRACE(std::string(film.rate) + " " + film.container);
        ShownFilm f(film);
        ASSERT_EQ(f.SettledPicture(), 0);
        for (int s = 1; s <= 7; ++s) {
            f.SeekBy(kSecond);
            EXPECT_EQ(f.SettledPicture(), f.ReadFrame()) << s << " s";
            ASSERT_EQ(f.g.Position(), s * kSecond) << "seconds add up";
        }
        f.SeekBy(60 * kSecond);
        EXPECT_EQ(f.SettledPicture(), f.ReadFrame());
        ASSERT_EQ(f.g.Position(), 67 * kSecond);
        EXPECT_EQ(f.ReadFrame(), std::int64_t(67 * f.fps));

        const LONGLONG frame = media::FrameTime(f.fps);
        for (const int direction : {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, 1}) {
            const std::int64_t before = f.ReadFrame();
            f.SeekBy(direction * frame);
            EXPECT_EQ(f.SettledPicture(), f.ReadFrame());
            ASSERT_EQ(f.ReadFrame(), before + direction) << "a frame step moves one frame";
        }
        for (const LONGLONG back : {-kSecond, -60 * kSecond}) {
            const LONGLONG target = f.g.Position() + back;
            f.SeekBy(back);
            EXPECT_EQ(f.SettledPicture(), f.ReadFrame());
            EXPECT_NEAR(double(f.g.Position()), double(target), 4) << "a target stands, or the first unit of its frame";
        }
    }
}

TEST(MediaFrames, PausedAfterPlayingThePositionReadsAsThePictureShown) {
    for (const Film &film : kFilms) {
        SCOPED_TRACE(std::string(film.rate) + " " + film.container);
        ShownFilm f(film);
        f.g.SeekTo(20 * kSecond);
        ASSERT_EQ(f.SettledPicture(), f.ReadFrame());
        for (int i = 0; i < 8; ++i) {
            const LONGLONG before = f.g.Position();
            f.g.control->Run();
            test::Pump(std::chrono::milliseconds(150 + 37 * i));
            f.g.control->Pause();
            test::Pump(100ms);
            EXPECT_EQ(f.SettledPicture(), f.ReadFrame()) << "at " << f.g.Position();
            EXPECT_GT(f.g.Position(), before) << "the film played";
        }
    }
}

TEST(MediaFrames, GraphsPreparedAtAPositionShowItsPictureWithoutSeekingAgain) {
    for (const Film &film : kFilms) {
        SCOPED_TRACE(std::string(film.rate) + " " + film.container);
        const double fps = RateOf(film);
        // Most of a frame time into the frame: the engine shows the frame after any time that
        // is not a frame's start, so opening there must not land on the next frame.
        const auto inside = [fps](std::int64_t frame) { return LONGLONG((double(frame) + 0.6) * kSecond / fps); };
        const std::int64_t opened = std::llround(31.3 * fps), elsewhere = std::llround(45.7 * fps);
        const media::GraphPreparation prepared(NumberedFilm(film), 2, media::MakeLeanEngine,
                                               [&](int, LONGLONG) { return inside(opened); });
        ShownFilm first(film);
        first.g.SeekTo(inside(opened));
        EXPECT_TRUE(static_cast<media::FilterGraph *>(first.g.builder)->EngineSettled())
            << "the graph was sought again to where it opened";
        EXPECT_EQ(first.g.Position(), inside(opened));
        EXPECT_EQ(first.SettledPicture(), opened);

        // Its first seek somewhere else is carried out as usual.
        ShownFilm second(film);
        second.g.SeekTo(inside(elsewhere));
        EXPECT_EQ(second.SettledPicture(), elsewhere);
        EXPECT_EQ(second.g.Position(), inside(elsewhere));
    }
}
