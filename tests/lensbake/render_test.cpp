// Lensbake on small generated videos: the real program renders projects into every container
// and codec, its pictures show the zoom region that Lensfold's rule gives for each frame, its
// errors are told and write nothing, and a cancel or a kill leaves the previous result.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtEndian>
#include <cmath>
#include <csignal>
#include <limits>

#include "platform/codec/OutputFile.h"
#include "outside/lensbake/ProgressWindow.h"
#include "outside/lensbake/Render.h"
#include "platform/codec/VideoReader.h"
#include "tests/support/test_videos.h"
#include "zoom/rules/ProjectReader.h"

namespace lensbake {
namespace {
using namespace std::chrono_literals;

QString bin(const QString &name) { return qEnvironmentVariable("BUNDLE_BIN_DIR") + "/" + name; }

// A 320 x 240 picture whose luma rises left to right and top to bottom (16 + x / 4 + 0.3 y at
// pixel x, y), so that any cut of it, scaled, is known exactly; a tone beside it.
QString rampVideo(int seconds, const QString &container = "mp4", int rate = 25) {
    const QString path =
        test::ScratchDir("lensbake-ramp") + QStringLiteral("/ramp%1-%2.%3").arg(seconds).arg(rate).arg(container);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                            QStringLiteral("nullsrc=s=320x240:r=%1,format=yuv420p,geq=lum='16+X/4+Y*0.3':cb=128:cr=128")
                                .arg(rate),
                            "-f", "lavfi", "-i", "sine=frequency=440", "-t", QString::number(seconds), "-c:v",
                            "libx264", "-qp", "0", "-g", "25", "-c:a", "aac", path});
    EXPECT_TRUE(ffmpeg.waitForFinished(120000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    return path;
}

QString project(const QString &dir, const QString &video, const QString &result, const QString &fourcc,
                int width, int height, const QStringList &points = {}, const QString &name = "p.lfq") {
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &l : QStringList{"Lensfold Project File (Version 1.0)", video, result, "", fourcc, "2",
                                        QString::number(width), QString::number(height)} + points)
        bytes += l.toUtf8() + "\r\n";
    test::WriteBytes(dir + "/" + name, bytes);
    return dir + "/" + name;
}

// Runs the real program on the project; its exit code and the messages it showed. parts asks
// for a render in that many parts side by side (0: as many as the machine suits).
int runLensbake(const QString &projectPath, QStringList *messages = nullptr, int parts = 0) {
    const QString log = QFileInfo(projectPath).absolutePath() + "/messages.log";
    QFile::remove(log);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BUNDLE_MESSAGE_LOG", log);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (parts > 0) env.insert("LENSBAKE_PARTS", QString::number(parts));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(qEnvironmentVariable("BUNDLE_BIN_DIR"));
    p.start(bin("Lensbake"), {projectPath});
    EXPECT_TRUE(p.waitForFinished(300000));
    if (messages) {
        *messages = QString::fromUtf8(test::ReadBytes(log)).split("\n\x1e\n", Qt::SkipEmptyParts);
    }
    return p.exitCode();
}

QStringList probe(const QString &file, const QString &stream, const QString &entries) {
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", stream, "-show_entries",
                        "stream=" + entries, "-of", "csv=p=0", file});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(',');
}

TEST(Lensbake, RendersIntoEveryContainerKeepingFramesRateAndAudio) {
    const QString video = rampVideo(2);
    const QString dir = test::ScratchDir("lensbake-containers");
    const struct { const char *file, *fourcc, *codec, *tag, *audio; } cases[] = {
        {"a.avi", "DIVX", "mpeg4", "DIVX", "mp3"}, {"b.avi", "XVID", "mpeg4", "XVID", "mp3"},
        {"c.mp4", "H264", "h264", "avc1", "aac"},  {"d.mkv", "MJPG", "mjpeg", "[0][0][0][0]", "aac"},
        {"e.mov", "H264", "h264", "avc1", "aac"},  {"f.mpg", "XVID", "mpeg4", "[0][0][0][0]", "mp2"},
    };
    for (const auto &c : cases) {
        const QString result = dir + "/" + c.file;
        ASSERT_EQ(runLensbake(project(dir, video, result, c.fourcc, 200, 150)), 0) << c.file;
        EXPECT_EQ(probe(result, "v", "codec_name,codec_tag_string,width,height,r_frame_rate,nb_read_frames"),
                  (QStringList{c.codec, c.tag, "200", "150", "25/1", "50"}))
            << c.file;
        const QStringList audio = probe(result, "a", "codec_name,bit_rate");
        EXPECT_EQ(audio.value(0), c.audio) << c.file;
        // The program stream holds no AAC, and AVI players refuse it.
        if (QString(c.audio) != "aac") {
            EXPECT_EQ(audio.value(1), "128000");
        }
    }
    EXPECT_EQ(QDir(dir).entryList({".*.part"}, QDir::Hidden | QDir::Files), QStringList{});
}

// The picture of every frame against the ramp cut at the region the shared rule gives, rendered
// in two parts: the frames on both sides of the join show their own regions, also where the
// source keeps whole milliseconds (frame 10 of 30 a second stored at 0.333 s) and a moving
// zoom would show the region of the frame before.
TEST(Lensbake, PicturesShowTheZoomRegionOfEachFrame) {
    const QString dir = test::ScratchDir("lensbake-pictures");
    const struct { const char *name; QStringList points; } projects[] = {
        {"moving", {"0:00:00\t10\t60\t30\t40\t0", "0:00:01\t40\t40\t70\t60\t2"}},
        {"one", {"0:00:01\t20\t100\t50\t50\t2"}},
        {"none", {"\t\t\t\t\t"}},
    };
    const struct { const char *container; int rate; } sources[] = {{"mp4", 25}, {"mkv", 30}};
    for (const auto &source : sources) {
        const QString video = rampVideo(2, source.container, source.rate);
        for (const auto &p : projects) {
            SCOPED_TRACE(std::string(source.container) + " " + p.name);
            const QString result = dir + "/" + p.name + "-" + source.container + ".mkv";
            const QString path = project(dir, video, result, "MJPG", 160, 120, p.points, QString(p.name) + ".lfq");
            ASSERT_EQ(runLensbake(path, nullptr, 2), 0);
            TStringList lines;
            lines.LoadFromFile(path);
            const lensfold::ProjectRows rows(lensfold::ProjectPointsOf(lines));
            lensfold::Zoom zoom;
            int row = 1;
            VideoReader rendered(result);
            PicturePlanes frame;
            double seconds = 0;
            lensfold::Region before{};
            // The mean and the worst difference of the picture from the ramp cut at a region.
            auto errors = [&](const lensfold::Region &r) {
                double sum = 0, worst = 0;
                int n = 0;
                for (int y = 3; y < 117; ++y)
                    for (int x = 3; x < 157; ++x) {
                        const double sx = r.left + (x + 0.5) * r.width / 160, sy = r.top + (y + 0.5) * r.height / 120;
                        const double expected = 16 + (sx - 0.5) / 4 + 0.3 * (sy - 0.5);
                        const double error = std::fabs(frame.data[0][y * frame.stride[0] + x] - expected);
                        sum += error, worst = std::max(worst, error), ++n;
                    }
                return std::pair{sum / n, worst};
            };
            const int half = source.rate;  // the second part starts at the first second
            for (int f = 0; rendered.ReadFrame(frame, seconds); ++f) {
                const lensfold::Region r = FrameRegion(rows, row, zoom, f, source.rate, 2, 320, 240);
                if (QString(p.name) != "moving") {
                    EXPECT_EQ(r.width, 320) << f;  // the whole frame
                    EXPECT_EQ(r.left, 0);
                }
                const bool moving = QString(p.name) == "moving" && f > 0 &&
                                    std::abs(r.left - before.left) + std::abs(r.width - before.width) > 1;
                if (f % 7 == 0 || f == half - 1 || f == half || moving) {
                    const auto [mean, worst] = errors(r);
                    EXPECT_LT(mean, 0.75) << "frame " << f;
                    EXPECT_LT(worst, 4) << "frame " << f;
                    if (moving) {
                        EXPECT_LT(mean, errors(before).first) << "frame " << f << " shows its own region";
                    }
                }
                before = r;
            }
        }
    }
}

// The number a numbered video's frame shows (test::VideoSpec::numbered), from the luma of its
// middle row: bit i in the middle of column i of 16.
int numberShown(const PicturePlanes &f) {
    int n = 0;
    const std::uint8_t *row = f.data[0] + std::size_t(f.height / 2) * std::size_t(f.stride[0]);
    for (int bit = 0; bit < 16; ++bit)
        if (row[(2 * bit + 1) * f.width / 32] > 128) n |= 1 << bit;
    return n;
}

// The numbers the frames of a rendered numbered video show, in order.
QList<int> numbersShown(const QString &file) {
    QList<int> numbers;
    VideoReader rendered(file);
    PicturePlanes frame;
    double seconds = 0;
    while (rendered.ReadFrame(frame, seconds)) numbers << numberShown(frame);
    return numbers;
}

QList<int> upTo(int count) {
    QList<int> all;
    for (int i = 0; i < count; ++i) all << i;
    return all;
}

// One line per video packet in file order, or per frame in presentation order, of the entries.
QStringList probeLines(const QString &file, const QString &section, const QString &entries) {
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries", section + "=" + entries, "-of",
                        "csv=p=0", file});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Three parts of a 200-frame film whose keyframes (every 50 frames) do not fall on the joins
// (frames 66 and 133): every frame comes once, in order, with rising times, and each part
// starts with a keyframe of its own.
TEST(Lensbake, RenderInPartsJoinsEveryFrameOnceInOrder) {
    test::VideoSpec spec;
    spec.seconds = 8;
    spec.keyframeInterval = 50;
    spec.numbered = true;
    const QString video = test::Video(spec);
    const QString dir = test::ScratchDir("lensbake-parts");
    const struct { const char *file, *fourcc, *codec; } cases[] = {
        {"a.mp4", "H264", "h264"}, {"b.mkv", "H264", "h264"}, {"c.avi", "XVID", "mpeg4"}};
    for (const auto &c : cases) {
        const QString result = dir + "/" + c.file;
        ASSERT_EQ(runLensbake(project(dir, video, result, c.fourcc, 320, 240), nullptr, 3), 0) << c.file;
        EXPECT_EQ(probe(result, "v", "codec_name,width,height,r_frame_rate,nb_read_frames"),
                  (QStringList{c.codec, "320", "240", "25/1", "200"}))
            << c.file;
        EXPECT_EQ(numbersShown(result), upTo(200)) << c.file;
        // Frames: key_frame,pts in presentation order (a keyframe has its side data after them).
        const QStringList frames = probeLines(result, "frame", "key_frame,pts");
        ASSERT_EQ(frames.size(), 200) << c.file;
        for (int i = 1; i < frames.size(); ++i)
            EXPECT_LT(frames[i - 1].section(',', 1, 1).toLongLong(), frames[i].section(',', 1, 1).toLongLong())
                << c.file << " frame " << i;
        for (int join : {66, 133}) EXPECT_TRUE(frames[join].startsWith("1,")) << c.file << " frame " << join;
        // Packets in file order: their decoding times rise (the first ones of Matroska carry none).
        qint64 last = std::numeric_limits<qint64>::min();
        for (const QString &dts : probeLines(result, "packet", "dts")) {
            if (dts == "N/A") continue;
            EXPECT_LT(last, dts.toLongLong()) << c.file;
            last = dts.toLongLong();
        }
    }
}

// AVI keeps its pictures in decoding order only: with B-frames (MPEG-4 Part 2 holds one
// picture back to reorder, H.264 two) every frame still comes once, in order, the first at the
// start with the sound, also in parts.
TEST(Lensbake, AnAviSourceWithBFramesKeepsEveryFrameInItsPlace) {
    const QString dir = test::ScratchDir("lensbake-avi-source");
    for (const char *codec : {"mpeg4", "libx264"}) {
        test::VideoSpec spec;
        spec.seconds = 8;
        spec.keyframeInterval = 50;
        spec.numbered = true;
        spec.container = "avi";
        spec.videoCodec = codec;
        spec.audioCodec = "mp3";
        spec.bFrames = 2;
        const QString video = test::Video(spec);
        for (const int parts : {1, 3}) {
            const QString result = dir + QStringLiteral("/%1-%2.mp4").arg(codec).arg(parts);
            ASSERT_EQ(runLensbake(project(dir, video, result, "H264", 320, 240), nullptr, parts), 0) << codec;
            EXPECT_EQ(numbersShown(result), upTo(200)) << codec << " in " << parts << " parts";
            EXPECT_EQ(probe(result, "v", "start_time"), QStringList{"0.000000"}) << "the picture starts with its sound";
        }
    }
}

// A transport stream has no index of its keyframes: a part's seek there lands on any picture,
// here ten seconds after the last keyframe before the join (frame 150 of 300, keyframes at 0
// and 250). Every frame still comes once.
TEST(Lensbake, RenderInPartsOfAStreamWithoutKeyframeIndex) {
    test::VideoSpec spec;
    spec.seconds = 12;
    spec.keyframeInterval = 250;
    spec.numbered = true;
    spec.container = "ts";
    const QString video = test::Video(spec);
    const QString dir = test::ScratchDir("lensbake-parts-ts");
    const QString result = dir + "/r.mp4";
    ASSERT_EQ(runLensbake(project(dir, video, result, "H264", 320, 240), nullptr, 2), 0);
    EXPECT_EQ(numbersShown(result), upTo(300));
}

// A film whose frames come twice as fast for a while: numbered by their times, the first part
// runs into the second, so the parts cannot be joined and the render is made again in one.
TEST(Lensbake, PartsThatCannotJoinAreRenderedInOne) {
    const QString dir = test::ScratchDir("lensbake-uneven");
    const QString video = dir + "/uneven.mkv";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "nullsrc=s=160x120:r=25:d=8", "-vf",
                            "geq=lum='255*mod(floor(N/pow(2,floor(16*X/W))),2)':cb=128:cr=128,"
                            "setpts='if(lt(N,60),N,if(lt(N,160),60+(N-60)/2,N-50))/25/TB'",
                            "-fps_mode", "passthrough", "-c:v", "libx264", "-preset", "veryfast", "-g", "50",
                            "-pix_fmt", "yuv420p", video});
    ASSERT_TRUE(ffmpeg.waitForFinished(120000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    const QString result = dir + "/r.mp4";
    ASSERT_EQ(runLensbake(project(dir, video, result, "H264", 160, 120), nullptr, 2), 0);
    EXPECT_EQ(numbersShown(result), upTo(200));
}

// Runs ffmpeg on the arguments; its error output (empty when it succeeded).
QString ffmpegFails(const QStringList &args) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y"} + args);
    if (!ffmpeg.waitForFinished(120000)) return "ffmpeg did not finish";
    return ffmpeg.exitCode() == 0 ? QString() : QString::fromUtf8(ffmpeg.readAllStandardError()) + " ";
}

// How much later the sound starts than the picture, in seconds, as a player meets them (the
// demuxer's times as they are): the picture's first bright frame against the sound's first
// loud sample.
double soundAfterPicture(const QString &file) {
    QProcess p;
    p.start("ffmpeg", {"-hide_banner", "-nostats", "-copyts", "-i", file, "-filter_complex",
                       "[0:v]blackdetect=d=1:pix_th=0.3[v];[0:a:0]silencedetect=n=-20dB:d=1[a]", "-map", "[v]", "-map",
                       "[a]", "-f", "null", "-"});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QString log = QString::fromUtf8(p.readAllStandardError());
    const QRegularExpressionMatch picture = QRegularExpression("black_end:([0-9.]+)").match(log);
    const QRegularExpressionMatch sound = QRegularExpression("silence_end: ([0-9.]+)").match(log);
    EXPECT_TRUE(picture.hasMatch() && sound.hasMatch()) << log.toStdString();
    return sound.captured(1).toDouble() - picture.captured(1).toDouble();
}

// A film dark for 2 s, then bright, with a sound silent until the picture brightens, then a
// tone. Its picture starts `late` seconds after its sound: the two are made apart and put
// together as they are (a Matroska film made so also shifts both by the sound's encoder delay).
QString flashAndTone(const QString &dir, const QString &container, double late = 0, int rate = 25) {
    const QString path = dir + QStringLiteral("/flash-%1-%2.%3").arg(late).arg(rate).arg(container);
    const QString picture =
        QStringLiteral("nullsrc=s=320x240:r=%1:d=4,format=yuv420p,geq=lum='if(gte(T,2),235,16)':cb=128:cr=128").arg(rate);
    const QString sound = QStringLiteral("aevalsrc='if(gte(t,%1),0.8*sin(2*PI*440*t),0)':s=48000:d=%2").arg(2 + late).arg(4 + late);
    const QStringList coding{"-c:v", "libx264", "-preset", "veryfast", "-g", "25", "-c:a", "aac"};
    if (late == 0) {
        EXPECT_EQ(ffmpegFails(QStringList{"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i", sound} + coding + QStringList{path}), "");
        return path;
    }
    const QString pictureOnly = dir + QStringLiteral("/picture-%1.mp4").arg(rate), soundOnly = dir + "/sound.m4a";
    EXPECT_EQ(ffmpegFails(QStringList{"-f", "lavfi", "-i", picture} + coding + QStringList{pictureOnly}), "");
    EXPECT_EQ(ffmpegFails(QStringList{"-f", "lavfi", "-i", sound} + coding + QStringList{soundOnly}), "");
    EXPECT_EQ(ffmpegFails({"-itsoffset", QString::number(late), "-i", pictureOnly, "-i", soundOnly, "-map", "0:v",
                           "-map", "1:a", "-c", "copy", path}),
              "");
    return path;
}

// The frame of a film's first picture, as the render's own reader numbers it.
std::int64_t firstPictureFrame(const QString &file) {
    VideoReader reader(file);
    PicturePlanes picture;
    double seconds = 0;
    EXPECT_TRUE(reader.ReadFrame(picture, seconds)) << file.toStdString();
    return reader.FrameNumber(seconds);
}

// In every container the sound keeps its place against the picture as the source has it: on
// an MP4, on a Matroska film whose times are shifted by its sound's encoder delay, and on films
// whose picture starts 0.2 s after their sound, off the frames' times at 24 a second, where
// the first picture also keeps its frame. AVI holds no time of a sound's first sample nor the
// encoder's delay, and its MP3 must make up for both.
TEST(Lensbake, SoundStaysInStepWithThePicture) {
    const QString dir = test::ScratchDir("lensbake-in-step");
    const struct { const char *container; double late; int rate; } sources[] = {
        {"mp4", 0, 25}, {"mkv", 0, 25}, {"mp4", 0.2, 24}, {"mkv", 0.2, 24}};
    const struct { const char *file, *fourcc; } cases[] = {
        {"a.avi", "DIVX"}, {"b.mp4", "H264"}, {"c.mkv", "MJPG"}, {"d.mov", "H264"}, {"e.mpg", "XVID"}, {"f.avi", "H264"}};
    for (const auto &s : sources) {
        const QString video = flashAndTone(dir, s.container, s.late, s.rate);
        const double source = soundAfterPicture(video);
        EXPECT_NEAR(source, 0, 0.002) << video.toStdString();
        for (const auto &c : cases) {
            const QString result = dir + "/" + c.file;
            ASSERT_EQ(runLensbake(project(dir, video, result, c.fourcc, 320, 240)), 0) << c.file;
            EXPECT_NEAR(soundAfterPicture(result), source, 0.005) << c.file << " from " << video.toStdString();
            EXPECT_EQ(firstPictureFrame(result), firstPictureFrame(video)) << c.file << " from " << video.toStdString();
        }
    }
}

// A film with two sound tracks and two subtitle tracks: every container keeps both sounds,
// those that hold the subtitles keep them, and the window names the tracks left out.
TEST(Lensbake, KeepsEveryTrackTheContainerHoldsAndNamesTheRest) {
    const QString dir = test::ScratchDir("lensbake-tracks");
    test::WriteBytes(dir + "/eng.srt", "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n");
    test::WriteBytes(dir + "/rus.srt", "1\n00:00:00,500 --> 00:00:01,500\n\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\n\n");
    const QString video = dir + "/tracks.mkv";
    ASSERT_EQ(ffmpegFails({"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=2", "-f", "lavfi", "-i",
                           "sine=frequency=440:d=2", "-f", "lavfi", "-i", "sine=frequency=660:d=2", "-i",
                           dir + "/eng.srt", "-i", dir + "/rus.srt", "-map", "0", "-map", "1", "-map", "2", "-map", "3",
                           "-map", "4", "-c:v", "libx264", "-preset", "veryfast", "-c:a:0", "ac3", "-ac:a:0", "6",
                           "-c:a:1", "dca", "-strict", "-2", "-ac:a:1", "6", "-c:s", "srt", "-metadata:s:a:0",
                           "language=eng", "-metadata:s:a:1", "language=rus", "-metadata:s:s:0", "language=eng",
                           "-metadata:s:s:1", "language=rus", video}),
              "");
    const QString withoutSubtitles =
        QString::fromUtf8("Не вошли в результат: субтитры 1 (subrip, eng), субтитры 2 (subrip, rus) - %1 не может их содержать.");
    const struct { const char *file, *fourcc; QStringList streams; const char *leftOutIn; } cases[] = {
        {"a.mkv", "H264", {"video,h264", "audio,ac3,eng", "audio,dts,rus", "subtitle,subrip,eng", "subtitle,subrip,rus"}, nullptr},
        // AVI and program streams keep no languages. The AC3 starts 6 ms before the picture
        // (ffmpeg moved the picture by the DTS encoder's delay): AVI, which cannot hold that,
        // gets it encoded in step.
        {"b.avi", "XVID", {"video,mpeg4", "audio,mp3", "audio,mp3"}, "AVI"},
        {"c.mp4", "H264", {"video,h264,und", "audio,ac3,eng", "audio,dts,rus"}, "MP4"},
        {"d.mpg", "XVID", {"video,mpeg4", "audio,ac3", "audio,dts"}, "MPG"},
    };
    for (const auto &c : cases) {
        const QString result = dir + "/" + c.file;
        QStringList messages;
        ASSERT_EQ(runLensbake(project(dir, video, result, c.fourcc, 160, 120), &messages), 0) << c.file;
        QProcess p;
        p.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,codec_name:stream_tags=language", "-of",
                            "csv=p=0", result});
        ASSERT_TRUE(p.waitForFinished(60000));
        QStringList streams;
        for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.trimmed().split(',');
            streams << (f.value(1) + "," + f.value(0) + (f.value(2).isEmpty() ? "" : "," + f.value(2)));
        }
        EXPECT_EQ(streams, c.streams) << c.file;
        EXPECT_EQ(messages, c.leftOutIn ? QStringList{withoutSubtitles.arg(c.leftOutIn)} : QStringList{}) << c.file;
    }
    // The same film played five times over, copied: the joins' times of the sound copied into
    // AVI do not quite rise, which the muxer refused.
    ASSERT_EQ(ffmpegFails({"-stream_loop", "4", "-i", video, "-map", "0", "-c", "copy", dir + "/five.mkv"}), "");
    EXPECT_EQ(runLensbake(project(dir, dir + "/five.mkv", dir + "/five.avi", "XVID", 160, 120, {}, "five.lfq")), 0);
    // The window tells it while it renders.
    ProgressWindow window(project(dir, video, dir + "/w.avi", "XVID", 160, 120, {}, "w.lfq"));
    window.show();
    ASSERT_TRUE(test::WaitFor([&] { return !window.isVisible(); }, 120s));
    EXPECT_FALSE(window.LeftOut->isHidden());
    EXPECT_EQ(window.LeftOut->text(), withoutSubtitles.arg("AVI"));
    EXPECT_EQ(test::TakeMessages(), QStringList{withoutSubtitles.arg("AVI")});
}

// Damaged films: a result without pictures, or one that does not open, is no result. The
// render fails, says why and leaves the previous result.
TEST(Lensbake, ResultsThatDoNotOpenFailAndKeepThePreviousOne) {
    const QString dir = test::ScratchDir("lensbake-damaged");
    // A WMV whose packets after the header are noise: its header tells of pictures that never
    // decode, and the reader, which looks for a first picture, refuses it at the open.
    const QString wmv = dir + "/damaged.wmv";
    ASSERT_EQ(ffmpegFails({"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=2", "-f", "lavfi", "-i", "sine=d=2", "-c:v",
                           "wmv2", "-c:a", "wmav2", wmv}),
              "");
    QByteArray bytes = test::ReadBytes(wmv);
    const qint64 header = qFromLittleEndian<qint64>(bytes.constData() + 16) + 50;  // the header, the data object's own
    ASSERT_LT(header, bytes.size());
    for (qint64 i = header; i < bytes.size(); ++i) bytes[i] = char(std::uint8_t(i * 131 + 7));
    test::WriteBytes(wmv, bytes);
    // A WebM whose Vorbis setup header is damaged: its pictures decode, its sound does not.
    const QString webm = dir + "/damaged.webm";
    ASSERT_EQ(ffmpegFails({"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=2", "-f", "lavfi", "-i", "sine=d=2", "-c:v",
                           "libvpx", "-c:a", "libvorbis", webm}),
              "");
    bytes = test::ReadBytes(webm);
    const qsizetype setup = bytes.indexOf(QByteArray("\x05vorbis"));
    ASSERT_GT(setup, 0);
    for (int i = 7; i < 40; ++i) bytes[setup + i] = char(0xff);
    test::WriteBytes(webm, bytes);

    const struct { QString source, result, says; } cases[] = {
        {wmv, dir + "/w.mp4", QString::fromUtf8("Не удалось открыть видео")},
        {webm, dir + "/v.mkv", QString::fromUtf8("Результат не открывается")},
    };
    for (const auto &c : cases) {
        test::WriteBytes(c.result, "previous");
        QStringList messages;
        EXPECT_EQ(runLensbake(project(dir, c.source, c.result, "H264", 160, 120), &messages), 1) << c.result.toStdString();
        ASSERT_EQ(messages.size(), 1) << c.result.toStdString();
        EXPECT_TRUE(messages[0].startsWith(c.says)) << messages[0].toStdString();
        EXPECT_EQ(test::ReadBytes(c.result), QByteArray("previous"));
    }
    EXPECT_EQ(QDir(dir).entryList({".*.part"}, QDir::Hidden | QDir::Files), QStringList{});
}

// An MP4 cut in half whose header still tells of all its frames: the render reads the half,
// and that is a failure which the window and the message tell in frames, not a result.
TEST(Lensbake, ASourceEndingBeforeItsFramesFailsAndKeepsThePreviousResult) {
    const QString dir = test::ScratchDir("lensbake-truncated");
    const QString whole = dir + "/whole.mp4", cut = dir + "/cut.mp4";
    ASSERT_EQ(ffmpegFails({"-f", "lavfi", "-i", "testsrc=s=160x120:r=24:d=10", "-f", "lavfi", "-i", "sine=d=10", "-c:v",
                           "libx264", "-preset", "veryfast", "-c:a", "aac", "-movflags", "+faststart", whole}),
              "");
    const QByteArray bytes = test::ReadBytes(whole);
    test::WriteBytes(cut, bytes.left(bytes.size() / 2));
    const QRegularExpression told(QString::fromUtf8("^Прочитано кадров: (\\d+) из 240\\b"));
    const QString result = dir + "/r.mp4";
    test::WriteBytes(result, "previous");
    QStringList messages;
    QRegularExpressionMatch match;
    for (const int parts : {1, 2}) {
        EXPECT_EQ(runLensbake(project(dir, cut, result, "H264", 160, 120), &messages, parts), 1) << parts;
        ASSERT_EQ(messages.size(), 1) << parts;
        match = told.match(messages[0]);
        ASSERT_TRUE(match.hasMatch()) << messages[0].toStdString();
        EXPECT_GT(match.captured(1).toInt(), 0);
        EXPECT_LT(match.captured(1).toInt(), 240);
        EXPECT_EQ(test::ReadBytes(result), QByteArray("previous"));
    }

    ProgressWindow window(project(dir, cut, result, "H264", 160, 120, {}, "w.lfq"));
    window.show();
    ASSERT_TRUE(test::WaitFor([&] { return !window.isVisible(); }, 120s));
    EXPECT_EQ(window.Outcome().status, RenderOutcome::Status::Failed);
    EXPECT_EQ(window.Frames->text(), QString::fromUtf8("Кадры: %1 из 240").arg(match.captured(1)));
    EXPECT_EQ(test::TakeMessages(), QStringList{messages[0]});
    EXPECT_EQ(test::ReadBytes(result), QByteArray("previous"));
    EXPECT_EQ(QDir(dir).entryList({".*.part"}, QDir::Hidden | QDir::Files), QStringList{});
}

TEST(Lensbake, ErrorsAreToldAndWriteNothing) {
    const QString video = rampVideo(2);
    const QString dir = test::ScratchDir("lensbake-errors");
    test::WriteBytes(dir + "/bad.lfq", "Lensfold Project File (Version 1.0) \r\n");
    const QString result = dir + "/r.avi";
    const struct { QString projectPath; const char *says; } cases[] = {
        {dir + "/none.lfq", "Файл проекта не найден"},
        {dir + "/bad.lfq", "Неверный формат файла проекта"},
        {project(dir, dir + "/gone.mp4", result, "DIVX", 160, 120, {}, "novideo.lfq"), "Видео файл не найден"},
        {project(dir, video, dir + "/no/such/r.avi", "DIVX", 160, 120, {}, "folder.lfq"), "Нельзя записать результат в папку"},
        {project(dir, video, dir + "/r.mpg", "MJPG", 160, 120, {}, "codec.lfq"), "Контейнер MPG не может содержать кодек MJPG"},
        {project(dir, video, result, "X264", 160, 120, {}, "fourcc.lfq"), "Неизвестный кодек FOURCC"},
        {project(dir, dir + "/bad.lfq", result, "DIVX", 160, 120, {}, "notvideo.lfq"), "Не удалось открыть видео"},
    };
    for (const auto &c : cases) {
        QStringList messages;
        EXPECT_EQ(runLensbake(c.projectPath, &messages), 1) << c.says;
        ASSERT_EQ(messages.size(), 1) << c.says;
        EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8(c.says))) << messages[0].toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(result));
    EXPECT_FALSE(QFileInfo::exists(dir + "/r.mpg"));
    EXPECT_EQ(QDir(dir).entryList({".*.part"}, QDir::Hidden | QDir::Files), QStringList{});
}

TEST(Lensbake, CancelInTheWindowKeepsThePreviousResult) {
    const QString video = test::Video({.width = 640, .height = 480, .fps = 25, .seconds = 20});
    const QString dir = test::ScratchDir("lensbake-cancel");
    const QString result = dir + "/r.mp4";
    test::WriteBytes(result, "previous");
    qputenv("LENSBAKE_PARTS", "3");  // the cancel stops every part
    ProgressWindow window(project(dir, video, result, "H264", 640, 480));
    window.show();
    ASSERT_TRUE(test::WaitFor([&] { return !window.Frames->text().startsWith(QString::fromUtf8("Кадры: 0 ")); }, 60s));
    EXPECT_TRUE(window.Frames->text().endsWith(QString::fromUtf8(" из 500"))) << window.Frames->text().toStdString();
    window.CancelButton->click();
    ASSERT_TRUE(test::WaitFor([&] { return !window.isVisible(); }, 60s));
    qunsetenv("LENSBAKE_PARTS");
    EXPECT_EQ(window.Outcome().status, RenderOutcome::Status::Cancelled);
    EXPECT_EQ(test::ReadBytes(result), QByteArray("previous"));
    EXPECT_EQ(QDir(dir).entryList({".*.part"}, QDir::Hidden | QDir::Files), QStringList{});
}

// The rendered file is opened without following a link under its name (another user's link in
// a shared folder would have the render overwrite the file it points to).
TEST(Lensbake, TheOutputFileIsNeverOpenedThroughALink) {
    const QString dir = test::ScratchDir("lensbake-link");
    const QString victim = dir + "/victim", linked = dir + "/.r.avi.part";
    test::WriteBytes(victim, "victim's own");
    ASSERT_TRUE(QFile::link(victim, linked));
    int error = 0;
    EXPECT_EQ(OpenOutputFile(QFile::encodeName(linked), error), nullptr);
    EXPECT_LT(error, 0);
    EXPECT_EQ(test::ReadBytes(victim), QByteArray("victim's own"));

    AVIOContext *pb = OpenOutputFile(QFile::encodeName(dir + "/plain"), error);
    ASSERT_NE(pb, nullptr);
    avio_write(pb, reinterpret_cast<const unsigned char *>("abcdef"), 6);
    avio_seek(pb, 0, SEEK_SET);
    avio_write(pb, reinterpret_cast<const unsigned char *>("X"), 1);
    EXPECT_EQ(CloseOutputFile(&pb), 0);
    EXPECT_EQ(pb, nullptr);
    EXPECT_EQ(test::ReadBytes(dir + "/plain"), QByteArray("Xbcdef"));
}

// A killed render leaves the previous result and its temporary file; the next run in the folder
// removes the temporaries of runs that are gone, and only those: not one of a render still at
// work, nor a file of another program.
TEST(Lensbake, KilledRenderLeavesThePreviousResultAndTheNextRunItsTemporary) {
    const QString video = test::Video({.width = 640, .height = 480, .fps = 25, .seconds = 20});
    const QString dir = test::ScratchDir("lensbake-kill");
    const QString result = dir + "/r.avi";
    test::WriteBytes(result, "previous");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Starts a render of the project and waits until its temporary beside the result has grown.
    const auto start = [&](QProcess &p, const QString &projectPath, const QString &resultName) {
        p.setProcessEnvironment(env);
        p.start(bin("Lensbake"), {projectPath});
        const QString pattern = QStringLiteral(".%1.*-%2-*.part").arg(resultName).arg(p.processId());
        QString part;
        EXPECT_TRUE(test::WaitFor([&] {
            const QStringList found = QDir(dir).entryList({pattern}, QDir::Hidden | QDir::Files);
            part = found.isEmpty() ? QString() : dir + "/" + found.front();
            return !part.isEmpty() && QFileInfo(part).size() > 10000;
        }, 60s));
        return part;
    };
    QProcess killed;
    const QString killedPart = start(killed, project(dir, video, result, "DIVX", 640, 480), "r.avi");
    ::kill(pid_t(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(10000));
    EXPECT_EQ(test::ReadBytes(result), QByteArray("previous"));
    ASSERT_TRUE(QFileInfo::exists(killedPart));

    // A process id no process has, one of a process that is not a render, and another program's
    // leftover of the same form.
    QProcess gone;
    gone.start("true");
    ASSERT_TRUE(gone.waitForFinished(10000));
    const QStringList others = {QStringLiteral(".x.mp4.%1.part").arg(gone.processId()),
                                QStringLiteral(".y.MKV.%1.part").arg(QCoreApplication::applicationPid())};
    const QString foreign = QStringLiteral(".r.avi.db.%1.part").arg(gone.processId());
    for (const QString &name : others + QStringList{foreign}) test::WriteBytes(dir + "/" + name, "left");

    QProcess working;
    const QString workingPart = start(working, project(dir, video, dir + "/s.mkv", "H264", 640, 480, {}, "s.lfq"), "s.mkv");
    EXPECT_FALSE(QFileInfo::exists(killedPart));
    for (const QString &name : others) EXPECT_FALSE(QFileInfo::exists(dir + "/" + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir + "/" + foreign));

    // A short render beside it leaves the running one's temporary alone (held where it is, so
    // that it cannot end meanwhile).
    ::kill(pid_t(working.processId()), SIGSTOP);
    const QString clip = test::Video({.width = 160, .height = 120, .fps = 25, .seconds = 1});
    EXPECT_EQ(runLensbake(project(dir, clip, dir + "/t.mp4", "H264", 160, 120, {}, "t.lfq")), 0);
    EXPECT_TRUE(QFileInfo::exists(workingPart));
    ::kill(pid_t(working.processId()), SIGKILL);
    ASSERT_TRUE(working.waitForFinished(10000));
}

}  // namespace
}  // namespace lensbake
