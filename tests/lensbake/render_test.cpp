// Lensbake on small generated videos: the real program renders projects into every container
// and codec, its pictures show the zoom region that Lensfold's rule gives for each frame, its
// errors are told and write nothing, and a cancel or a kill leaves the previous result.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <cmath>
#include <csignal>

#include "outside/lensbake/ProgressWindow.h"
#include "outside/lensbake/Render.h"
#include "platform/codec/VideoRecoder.h"
#include "tests/support/test_videos.h"
#include "zoom/rules/ProjectReader.h"

namespace lensbake {
namespace {
using namespace std::chrono_literals;

QString bin(const QString &name) { return qEnvironmentVariable("BUNDLE_BIN_DIR") + "/" + name; }

// A 320 x 240 picture whose luma rises left to right and top to bottom (16 + x / 4 + 0.3 y at
// pixel x, y), so that any cut of it, scaled, is known exactly; a tone beside it.
QString rampVideo(int seconds) {
    const QString path = test::ScratchDir("lensbake-ramp") + QStringLiteral("/ramp%1.mp4").arg(seconds);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                            "nullsrc=s=320x240:r=25,format=yuv420p,geq=lum='16+X/4+Y*0.3':cb=128:cr=128", "-f",
                            "lavfi", "-i", "sine=frequency=440", "-t", QString::number(seconds), "-c:v", "libx264",
                            "-qp", "0", "-g", "25", "-c:a", "aac", path});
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

// Runs the real program on the project; its exit code and the messages it showed.
int runLensbake(const QString &projectPath, QStringList *messages = nullptr) {
    const QString log = QFileInfo(projectPath).absolutePath() + "/messages.log";
    QFile::remove(log);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BUNDLE_MESSAGE_LOG", log);
    env.insert("QT_QPA_PLATFORM", "offscreen");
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
        {"a.avi", "DIVX", "mpeg4", "DIVX", "aac"}, {"b.avi", "XVID", "mpeg4", "XVID", "aac"},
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
        if (QString(c.audio) == "mp2") EXPECT_EQ(audio.value(1), "128000");  // the program stream holds no AAC
    }
    EXPECT_EQ(QDir(dir).entryList({".*.part"}, QDir::Hidden | QDir::Files), QStringList{});
}

// The picture of every frame against the ramp cut at the region the shared rule gives.
TEST(Lensbake, PicturesShowTheZoomRegionOfEachFrame) {
    const QString video = rampVideo(2);
    const QString dir = test::ScratchDir("lensbake-pictures");
    const struct { const char *name; QStringList points; } projects[] = {
        {"moving", {"0:00:00\t10\t60\t30\t40\t0", "0:00:01\t40\t40\t70\t60\t2"}},
        {"one", {"0:00:01\t20\t100\t50\t50\t2"}},
        {"none", {"\t\t\t\t\t"}},
    };
    for (const auto &p : projects) {
        const QString result = dir + "/" + p.name + ".mkv";
        const QString path = project(dir, video, result, "MJPG", 160, 120, p.points, QString(p.name) + ".lfq");
        ASSERT_EQ(runLensbake(path), 0) << p.name;
        TStringList lines;
        lines.LoadFromFile(path);
        const lensfold::ProjectRows rows(lensfold::ProjectPointsOf(lines));
        lensfold::Zoom zoom;
        int row = 1;
        VideoRecoder rendered(result);
        PicturePlanes frame;
        double seconds = 0;
        for (int f = 0; rendered.ReadFrame(frame, seconds); ++f) {
            const lensfold::Region r = FrameRegion(rows, row, zoom, f, 25, 2, 320, 240);
            if (QString(p.name) != "moving") {
                EXPECT_EQ(r.width, 320) << p.name << " " << f;  // the whole frame
                EXPECT_EQ(r.left, 0);
            }
            if (f % 7 != 0) continue;
            double sum = 0, worst = 0;
            int n = 0;
            for (int y = 3; y < 117; ++y)
                for (int x = 3; x < 157; ++x) {
                    const double sx = r.left + (x + 0.5) * r.width / 160, sy = r.top + (y + 0.5) * r.height / 120;
                    const double expected = 16 + (sx - 0.5) / 4 + 0.3 * (sy - 0.5);
                    const double error = std::fabs(frame.data[0][y * frame.stride[0] + x] - expected);
                    sum += error, worst = std::max(worst, error), ++n;
                }
            EXPECT_LT(sum / n, 0.75) << p.name << " frame " << f;
            EXPECT_LT(worst, 4) << p.name << " frame " << f;
        }
    }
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
    ProgressWindow window(project(dir, video, result, "H264", 640, 480));
    window.show();
    window.Start();
    ASSERT_TRUE(test::WaitFor([&] { return !window.Frames->text().startsWith(QString::fromUtf8("Кадры: 0 ")); }, 60s));
    EXPECT_TRUE(window.Frames->text().endsWith(QString::fromUtf8(" из 500"))) << window.Frames->text().toStdString();
    window.CancelButton->click();
    ASSERT_TRUE(test::WaitFor([&] { return !window.isVisible(); }, 60s));
    EXPECT_EQ(window.Outcome().status, RenderOutcome::Status::Cancelled);
    EXPECT_EQ(test::ReadBytes(result), QByteArray("previous"));
    EXPECT_EQ(QDir(dir).entryList({".*.part"}, QDir::Hidden | QDir::Files), QStringList{});
}

TEST(Lensbake, KilledRenderLeavesThePreviousResult) {
    const QString video = test::Video({.width = 640, .height = 480, .fps = 25, .seconds = 20});
    const QString dir = test::ScratchDir("lensbake-kill");
    const QString result = dir + "/r.avi";
    test::WriteBytes(result, "previous");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(bin("Lensbake"), {project(dir, video, result, "DIVX", 640, 480)});
    ASSERT_TRUE(test::WaitFor(
        [&] {
            const QFileInfoList parts = QDir(dir).entryInfoList({".*.part"}, QDir::Hidden | QDir::Files);
            return !parts.isEmpty() && parts[0].size() > 10000;
        },
        60s));
    ::kill(pid_t(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(test::ReadBytes(result), QByteArray("previous"));
}

}  // namespace
}  // namespace lensbake
