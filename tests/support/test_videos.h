#pragma once
// Test fixtures shared by every test: generated videos, a scratch folder, recorded messages.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <vector>

namespace test {

struct VideoSpec {
    int width = 320;
    int height = 240;
    int fps = 25;
    double seconds = 10;
    int keyframeInterval = 25;       // frames
    QString container = "mp4";       // mp4, avi, mkv, ts
    QString videoCodec = "libx264";  // libx264, mpeg4
    QString audioCodec = "aac";      // aac, mp3, pcm_s16le; "" for none
    bool withVideo = true;
    // Each frame shows its own number as 16 black or white columns (bit i in column i, the
    // lowest bit at the left), for tests that must know which frame they got.
    bool numbered = false;
    QString rate{};    // a frame rate such as "30000/1001" in place of fps
    int bFrames = -1;  // B-frames between references; -1 for the encoder's default
    QString pixelAspect{};  // the pixels' shape such as "64/45"; "" for square pixels
    // A numbered film's number as a band across the middle quarter of a moving picture with
    // colours, edges and fine detail (ffmpeg's testsrc2) instead of the whole frame: errors of
    // colour or geometry show beside the number.
    bool structured = false;
    QString pixelFormat{};         // the encoded pixels, such as "yuv420p10le"; "" for the default
    QStringList encoderOptions{};  // further options for the encoder, such as {"-flags", "+ildct+ilme"}
    QStringList filters{};         // further filters after the picture's own, such as "setfield=bff"
};

// The path of a video made by ffmpeg for the spec (made once, cached in the scratch folder).
QString Video(const VideoSpec &spec = {});

// A silent video's picture 0.2 s after a sound that runs on 0.3 s past the picture's end, in
// the container (the streams copied; made once, cached beside the video).
QString WithSoundPastPicture(const QString &silentVideo, const QString &container);

// The ffmpeg filter that makes each frame show its own number (see VideoSpec::numbered).
QString NumberingFilter();

// The number a numbered video's frame shows, read from its rows of blue, green, red bytes.
int FrameNumberIn(const unsigned char *bgr, int width, int height);

// The number a numbered video's picture shows (the middle of its rows read as FrameNumberIn does).
int FrameNumberIn(const QImage &picture);
// The mean difference of two pictures' colour channels, 0 (the same) to 255 (or of another size).
double ColourDifference(const QImage &a, const QImage &b);

// A fresh empty folder for one test.
QString ScratchDir(const QString &name);
// Links the built Stillpump into a folder that stands for Episodra's program folder, as the
// build does beside the tests: the windows' start finds its frame reader there instead of
// waiting for one that never comes. False when there is none to link.
bool PlaceStillpump(const QString &folder);

// A file's bytes (empty when it cannot be read), and a file made of the given bytes.
QByteArray ReadBytes(const QString &path);
void WriteBytes(const QString &path, const QByteArray &bytes);

// Messages shown since the last call (message boxes are recorded, never shown).
QStringList TakeMessages();
// Number of beeps since the last call.
int TakeBeeps();
void InstallMessageRecorder();
// The next confirmation boxes answer with this (true = Yes/OK).
void AnswerConfirmations(bool yes);

// Runs the event loop until the condition holds or the time runs out; returns the condition.
bool WaitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout);
// Runs the event loop for the given time.
void Pump(std::chrono::milliseconds time);
// Runs the event loop until what `read` gives has not changed for `settle` (a paused or stopped
// playback whose engine has caught up), or the time runs out; true when it stood still. A
// command to the engine takes effect later than it returns, the more so on a loaded machine:
// this waits for its effect instead of guessing how long it takes.
bool WaitUntilSteady(const std::function<std::vector<long long>()> &read,
                     std::chrono::milliseconds settle = std::chrono::milliseconds(300),
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
inline bool WaitUntilSteady(const std::function<long long()> &read,
                            std::chrono::milliseconds settle = std::chrono::milliseconds(300),
                            std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return WaitUntilSteady([&] { return std::vector<long long>{read()}; }, settle, timeout);
}

}  // namespace test

// Readable QString values in test failures.
#include <ostream>
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
