// Every path that decodes a film (libmpv's single view, a grid cell's lean player, Stillpump
// through its client, Lensbake's render) shows for frame k the picture a player shows at
// k / rate on the container's clock, on films whose every picture shows its own number: H.264
// with B-frames at the common rates, the AVI kinds that keep only decoding order, Matroska's
// millisecond stamps, transport streams (MPEG-2 and H.264), a WebM that states no frame
// duration, films whose picture starts 0.2 s after their sound, WebMs whose alternate reference
// frames repeat their neighbours' stamps, and films whose stamps are jittered by whole
// milliseconds. Every reader finds the same rate and frame count, and Lensbake's render keeps
// each film's sound where the film has it against the picture.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/decoding/VideoFrameDecoder.h"
#include "platform/media/FrameGrid.h"
#include "platform/leanplayer/DirectEngine.h"
#include "platform/media/GraphPreparation.h"
#include "scenes/FrameReader.h"
#include "tests/platform/media_support.h"
#include "tests/support/test_videos.h"

using namespace std::chrono_literals;

namespace {
constexpr int kWidth = 320, kHeight = 240;
constexpr double kSeconds = 4;
constexpr int kKeyframes = 50;
// Rates a reader finds for the film: a mean of its stamps or a rate read from their packets
// strays further than this (24.006 for 24).
constexpr double kSameRate = 1e-4;

struct Film {
    const char *name;
    const char *container;
    const char *codec;
    const char *rate;
    int bFrames;
    enum Making { Plain, NoFrameDuration, PictureDelayed, WithSound, AlternateReferences, Jittered } making = Plain;
};

const Film kFilms[] = {
    {"H.264 MP4 23.976", "mp4", "libx264", "24000/1001", 3},
    {"H.264 MP4 25", "mp4", "libx264", "25", 3},
    {"H.264 MP4 29.97", "mp4", "libx264", "30000/1001", 3},
    {"MPEG-4 AVI with B-frames", "avi", "mpeg4", "25", 2},
    {"H.264 AVI", "avi", "libx264", "25", 3},
    {"H.264 MKV 23.976", "mkv", "libx264", "24000/1001", 3},
    {"MPEG-2 TS", "ts", "mpeg2video", "25", 2},
    {"H.264 TS", "ts", "libx264", "25", 3},
    {"VP8 WebM without frame duration", "webm", "libvpx", "24", 0, Film::NoFrameDuration},
    {"MP4 picture 0.2 s after sound", "mp4", "libx264", "25", 3, Film::PictureDelayed},
    {"MKV picture 0.2 s after sound", "mkv", "libx264", "25", 3, Film::PictureDelayed},
    {"H.264 MKV with AAC sound", "mkv", "libx264", "25", 3, Film::WithSound},
    {"VP8 WebM with alternate references 24", "webm", "libvpx", "24", 0, Film::AlternateReferences},
    {"VP8 WebM with alternate references 25", "webm", "libvpx", "25", 0, Film::AlternateReferences},
    {"VP8 WebM with alternate references 29.97", "webm", "libvpx", "30000/1001", 0, Film::AlternateReferences},
    {"MP4 of jittered stamps 24", "mp4", "libx264", "24", 0, Film::Jittered},
    {"MP4 of jittered stamps 25", "mp4", "libx264", "25", 0, Film::Jittered},
    {"MP4 of jittered stamps 29.97", "mp4", "libx264", "30000/1001", 0, Film::Jittered},
    {"MKV of jittered stamps without frame duration 29.97", "mkv", "libx264", "30000/1001", 0, Film::Jittered},
};

double RateOf(const Film &film) {
    const QStringList parts = QString::fromLatin1(film.rate).split('/');
    return parts.value(0).toDouble() / (parts.size() > 1 ? parts[1].toDouble() : 1.0);
}
int Pictures(const Film &film) { return int(std::ceil(kSeconds * RateOf(film) - 1e-9)); }
bool HasSound(const Film &film) { return film.making == Film::PictureDelayed || film.making == Film::WithSound; }
// The frame of the first picture: the one 0.2 s lies in (a Matroska film's picture, shifted by
// its sound's encoder delay of 1024 samples, starts 0.223 s in). A Matroska film whose picture
// starts with its sound starts it that delay in, within frame 0.
int FirstFrame(const Film &film) {
    if (film.making != Film::PictureDelayed) return 0;
    const double shift = QLatin1String(film.container) == QLatin1String("mkv") ? 1024.0 / 44100 : 0;
    return int(std::floor((0.2 + shift) * RateOf(film)));
}
int Frames(const Film &film) { return FirstFrame(film) + Pictures(film); }

void Run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// Matroska's default frame duration made void, as browsers and many recorders leave it out:
// only the millisecond stamps of the pictures tell their rate.
void DropFrameDuration(const QString &path) {
    QByteArray bytes = test::ReadBytes(path);
    const int at = bytes.indexOf(QByteArray("\x23\xE3\x83", 3));
    ASSERT_GE(at, 0);
    const int length = static_cast<unsigned char>(bytes[at + 3]) & 0x7f;  // a one-byte size
    QByteArray voidElement(4 + length, '\0');
    voidElement[0] = char(0xEC);
    voidElement[1] = char(0x80 | (length + 2));
    bytes.replace(at, 4 + length, voidElement);
    test::WriteBytes(path, bytes);
}

// A VP8 WebM in two passes, as recorders write them: each alternate reference frame, which
// shows no picture of its own, is a packet with the stamp of the picture after it (about one
// packet in twenty), and no frame duration is stated.
void MakeAlternateReferences(const Film &film, const QString &path) {
    const QString passes = path + ".passes";
    for (const char *pass : {"1", "2"})
        Run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                       QStringLiteral("nullsrc=size=%1x%2:rate=%3:duration=%4").arg(kWidth).arg(kHeight).arg(film.rate).arg(kSeconds),
                       "-vf", test::NumberingFilter(), "-c:v", "libvpx", "-b:v", "500k", "-g", QString::number(kKeyframes),
                       "-auto-alt-ref", "1", "-lag-in-frames", "16", "-pass", pass, "-passlogfile", passes, path});
    DropFrameDuration(path);
}

// Every picture's stamp a whole 0, 1 or 2 ms after its rounded place (the first one on it): a
// capture's clock, in a 1 ms time base. A Matroska film states no frame duration either.
void MakeJittered(const Film &film, const QString &numbered, const QString &path) {
    QStringList args{"-v", "error", "-y", "-i", numbered, "-c", "copy", "-bsf:v", "setts=ts=TS+mod(N*7\\,3)"};
    if (QString(film.container) == "mp4") args << "-video_track_timescale" << "1000";
    Run("ffmpeg", args << path);
    if (QString(film.container) == "mkv") DropFrameDuration(path);
}

QString Made(const Film &film) {
    static const QString dir = test::ScratchDir("decoding-paths");
    const QString path = dir + "/" + QString::fromLatin1(film.name).replace(' ', '_').replace('/', '_') + "." +
                         film.container;
    if (QFile::exists(path)) return path;
    if (film.making == Film::AlternateReferences) {
        MakeAlternateReferences(film, path);
        return path;
    }
    test::VideoSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.seconds = kSeconds;
    spec.keyframeInterval = kKeyframes;
    spec.container = HasSound(film) ? "mp4" : film.making == Film::Jittered ? "mkv" : film.container;
    spec.videoCodec = film.codec;
    spec.audioCodec = "";
    spec.numbered = true;
    spec.rate = film.rate;
    spec.bFrames = film.bFrames;
    const QString numbered = test::Video(spec);
    if (HasSound(film)) {
        // Silent at first, then a tone from 1.5 s on: where it starts against the first picture
        // shows whether a copy keeps the sound in its place.
        const QString sound = dir + "/sound.m4a";
        if (!QFile::exists(sound))
            Run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                           "aevalsrc='if(gte(t,1.5),0.8*sin(2*PI*440*t),0)':s=44100:d=4.5", "-c:a", "aac", sound});
        Run("ffmpeg", {"-v", "error", "-y", "-itsoffset", film.making == Film::PictureDelayed ? "0.2" : "0", "-i",
                       numbered, "-i", sound, "-map", "0:v", "-map", "1:a", "-c", "copy", path});
    } else if (film.making == Film::Jittered) {
        MakeJittered(film, numbered, path);
    } else {
        QFile::copy(numbered, path);
        if (film.making == Film::NoFrameDuration) DropFrameDuration(path);
    }
    return path;
}

// The frames checked: the first picture and the next, a key frame and the B-frame after it,
// one in the middle of a group, and the last.
std::vector<int> FramesChecked(const Film &film) {
    const int first = FirstFrame(film);
    return {first, first + 1, first + kKeyframes, first + kKeyframes + 1, first + 62, Frames(film) - 1};
}
int PictureOf(const Film &film, int frame) { return frame - FirstFrame(film); }

int NumberIn(QImage image) {
    image = image.convertToFormat(QImage::Format_BGR888);
    std::vector<unsigned char> rows(std::size_t(image.width()) * image.height() * 3);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(rows.data() + std::size_t(y) * image.width() * 3, image.constScanLine(y), std::size_t(image.width()) * 3);
    return test::FrameNumberIn(rows.data(), image.width(), image.height());
}

// A playback graph shown at the film's size, sought as the programs seek to a frame.
class ShownGraph {
    // A grid cell's engine is the one its preparation made: it lives before the graph is
    // created, which takes it.
    std::unique_ptr<media::GraphPreparation> prepared_;

public:
    ShownGraph(const QString &path, bool gridCell)
        : prepared_(gridCell ? std::make_unique<media::GraphPreparation>(path, 1, media::MakeLeanEngine) : nullptr) {
        media::PreparedEngine untaken;
        tookPrepared = gridCell && !media::GraphPreparation::TakeNext(&untaken);
        loaded = g.builder->RenderFile(path) == S_OK;
        window_.resize(kWidth, kHeight);
        window_.show();
        g.window->put_Owner(&window_);
        g.window->SetWindowPosition(0, 0, kWidth, kHeight);
        g.control->Pause();
        REFTIME perFrame = 0;
        g.video->get_AvgTimePerFrame(&perFrame);
        fps = perFrame > 0 ? 1 / perFrame : 0;
    }
    // The picture shown once the engine has carried the seek out (-1 when none settles on the
    // frame's number); the frame the position reads as.
    int ShowFrame(int frame, int expected, std::int64_t &positionFrame) {
        g.SeekTo(media::FrameGrid(fps).PositionOf(frame));
        // Waits as a program would, blocked until the engine reports the seek carried out.
        OAFilterState state;
        EXPECT_EQ(g.control->GetState(10000, &state), S_OK);
        test::WaitFor([&] { return NumberIn(window_.grab().toImage()) == expected; }, 5s);
        positionFrame = std::int64_t(double(g.Position()) * fps / 1e7);
        return NumberIn(window_.grab().toImage());
    }

    mediatest::Graph g;
    bool tookPrepared = false;
    bool loaded = false;
    double fps = 0;

private:
    QWidget window_;
};

QString Bin(const QString &name) { return qEnvironmentVariable("BUNDLE_BIN_DIR") + "/" + name; }

// Lensbake's render of the whole picture at its own size, read back by frame number.
QString Rendered(const QString &source, const QString &dir) {
    const QString result = dir + "/rendered.mp4";
    QByteArray project("\xEF\xBB\xBF");
    for (const QString &line : QStringList{"Lensfold Project File (Version 1.0)", source, result, "", "H264", "2",
                                           QString::number(kWidth), QString::number(kHeight)})
        project += line.toUtf8() + "\r\n";
    test::WriteBytes(dir + "/p.lfq", project);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("BUNDLE_MESSAGE_LOG", dir + "/messages.log");
    p.setProcessEnvironment(env);
    p.start(Bin("Lensbake"), {dir + "/p.lfq"});
    EXPECT_TRUE(p.waitForFinished(300000));
    EXPECT_EQ(p.exitCode(), 0) << test::ReadBytes(dir + "/messages.log").toStdString();
    return result;
}

// How long after the first picture the tone of a film's sound begins, in seconds, on the times
// a player meets (edit lists applied, nothing moved).
double ToneAfterFirstPicture(const QString &file) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v", "-read_intervals", "%+#1", "-show_entries",
                            "frame=pts_time", "-of", "csv=p=0", file});
    EXPECT_TRUE(probe.waitForFinished(60000));
    const double picture = QString::fromUtf8(probe.readAllStandardOutput()).section(',', 0, 0).toDouble();
    QProcess listen;
    listen.start("ffmpeg", {"-hide_banner", "-nostats", "-copyts", "-i", file, "-map", "0:a:0", "-af",
                            "silencedetect=n=-20dB:d=1", "-f", "null", "-"});
    EXPECT_TRUE(listen.waitForFinished(60000));
    const QString log = QString::fromUtf8(listen.readAllStandardError());
    const QRegularExpressionMatch tone = QRegularExpression("silence_end: ([0-9.]+)").match(log);
    EXPECT_TRUE(tone.hasMatch()) << log.toStdString();
    return tone.captured(1).toDouble() - picture;
}

class DecodingPaths : public testing::TestWithParam<Film> {};

TEST_P(DecodingPaths, FrameKShowsThePictureAPlayerShowsAtKOverTheRate) {
    const Film &film = GetParam();
    const QString path = Made(film);
    const double rate = RateOf(film);
    const std::vector<int> frames = FramesChecked(film);

    for (const bool gridCell : {false, true}) {
        SCOPED_TRACE(gridCell ? "grid cell" : "single view");
        ShownGraph shown(path, gridCell);
        ASSERT_EQ(shown.tookPrepared, gridCell);
        ASSERT_TRUE(shown.loaded);
        EXPECT_NEAR(shown.fps, rate, kSameRate) << "the film's rate";
        for (const int frame : frames) {
            std::int64_t reads = -1;
            EXPECT_EQ(shown.ShowFrame(frame, PictureOf(film, frame), reads), PictureOf(film, frame)) << "frame " << frame;
            EXPECT_EQ(reads, frame) << "the position of frame " << frame;
        }
        // The last position names the last frame (a film whose sound runs on has more).
        if (film.making != Film::PictureDelayed) {
            shown.g.SeekTo(shown.g.Duration() - 1);
            EXPECT_EQ(std::int64_t(double(shown.g.Position()) * shown.fps / 1e7), Frames(film) - 1) << "at the end";
        }
    }

    {
        SCOPED_TRACE("Stillpump");
        episodra::STILLPUMP reader;
        reader.SetShareName(QStringLiteral("PATHS_%1").arg(QCoreApplication::applicationPid()));
        reader.SetEXE(Bin("Stillpump"));
        reader.Run();
        ASSERT_TRUE(reader.Open(path));
        EXPECT_EQ(reader.FrameCount, Frames(film)) << "the frames it can deliver";
        EXPECT_NEAR(reader.FrameRate, rate, kSameRate);
        reader.SetFramesBuf(1);
        reader.ResizeVideoBuf();
        for (const int frame : frames) {
            reader.Seek(frame);
            ASSERT_TRUE(reader.Read()) << "frame " << frame;
            ASSERT_TRUE(reader.GetData());
            EXPECT_EQ(test::FrameNumberIn(reader.Buffer.data(), reader.Width, reader.Height), PictureOf(film, frame))
                << "frame " << frame;
        }
        reader.Exit();
    }

    {
        SCOPED_TRACE("Lensbake");
        const QString result = Rendered(path, test::ScratchDir("decoding-paths-render"));
        VideoFrameDecoder rendered;
        ASSERT_TRUE(rendered.Open(result.toStdString()));
        EXPECT_NEAR(rendered.FrameRate(), rate, kSameRate) << "the result's rate";
        EXPECT_EQ(rendered.FrameCount(), Frames(film));
        std::vector<std::uint8_t> bgr(rendered.FrameBytes());
        for (const int frame : frames) {
            ASSERT_TRUE(rendered.ReadFrame(frame, bgr.data())) << "frame " << frame;
            EXPECT_EQ(test::FrameNumberIn(bgr.data(), rendered.Width(), rendered.Height()), PictureOf(film, frame))
                << "frame " << frame;
        }
        if (HasSound(film)) EXPECT_NEAR(ToneAfterFirstPicture(result), ToneAfterFirstPicture(path), 0.005) << "the sound";
    }
}

INSTANTIATE_TEST_SUITE_P(Films, DecodingPaths, testing::ValuesIn(kFilms), [](const auto &info) {
    QString name = QString::fromLatin1(info.param.name);
    name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
    return name.toStdString();
});

}  // namespace
