/*
 * Makes test videos with ffmpeg and caches them under a scratch root, keyed by every spec field
 * that changes the output. It also reads back the frame number that numbered videos carry,
 * compares pictures, and records message boxes and beeps in function-local statics that the
 * installed hooks fill and the Take functions drain. Event-loop helpers poll a condition or a
 * reading, processing Qt events between checks.
 */
#include "tests/support/test_videos.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/ui/Dialogs.h"

namespace test {
namespace {
// Taken from the environment, else a folder under the system temp path; it is created on every
// call, so callers can write into it at once.
QString scratchRoot() {
    QString root = qEnvironmentVariable("BUNDLE_TEST_TMP");
    if (root.isEmpty()) root = QDir::tempPath() + "/bundle-tests";
    QDir().mkpath(root);
    return root;
}
// Shared by the message hook and TakeMessages; made on first use.
QStringList &messages() {
    static QStringList list;
    return list;
}
int &beeps() {
    static int n = 0;
    return n;
}
// Confirmations answer Yes until AnswerConfirmations says otherwise.
bool &confirmAnswer() {
    static bool yes = true;
    return yes;
}
// Further options and filters in a file name: a short hash of them (empty for none).
QString OptionsKey(const VideoSpec &s) {
    // The '|' keeps options and filters apart in the hash, and only the first 10 hex digits of the
    // SHA-1 go into the name. Another order of the same options gives another key.
    if (s.encoderOptions.isEmpty() && s.filters.isEmpty()) return {};
    const QByteArray all = (s.encoderOptions.join(' ') + '|' + s.filters.join(',')).toUtf8();
    return "-o" + QCryptographicHash::hash(all, QCryptographicHash::Sha1).toHex().left(10);
}
}  // namespace

// Column bit floor(16*X/W) shows that bit of frame number N. With W=320 and X=100 that is bit 5,
// and frame 37 (100101 in binary) has it set, so luma 255. Chroma 128 leaves the picture grey.
QString NumberingFilter() { return QStringLiteral("geq=lum='255*mod(floor(N/pow(2,floor(16*X/W))),2)':cb=128:cr=128"); }

QString Video(const VideoSpec &s) {
    // The default spec gives "320x240-25fps-10s-g25-libx264-aac-v", so the file is
    // videos/320x240-25fps-10s-g25-libx264-aac-v.mp4.
    const QString key = QStringLiteral("%1x%2-%3fps-%4s-g%5-%6-%7-%8")
                            .arg(s.width).arg(s.height).arg(s.fps).arg(s.seconds).arg(s.keyframeInterval)
                            .arg(s.videoCodec, s.audioCodec.isEmpty() ? QStringLiteral("noaudio") : s.audioCodec)
                            .arg(s.withVideo ? "v" : "novideo") +
                        (s.numbered ? QStringLiteral("-numbered") : QString()) +
                        (s.rate.isEmpty() ? QString() : "-r" + QString(s.rate).replace('/', '_')) +
                        (s.bFrames >= 0 ? QStringLiteral("-bf%1").arg(s.bFrames) : QString()) +
                        (s.pixelAspect.isEmpty() ? QString() : "-sar" + QString(s.pixelAspect).replace('/', '_')) +
                        (s.structured ? QStringLiteral("-structured") : QString()) +
                        (s.pixelFormat.isEmpty() ? QString() : "-" + s.pixelFormat) + OptionsKey(s);
    const QString dir = scratchRoot() + "/videos";
    QDir().mkpath(dir);
    const QString path = dir + "/" + key + "." + s.container;
    // A cache hit runs no ffmpeg, which is why each field that changes the output must appear in
    // the key.
    if (QFile::exists(path)) return path;
    // Made under a private name and renamed, so parallel tests never see half a file.
    const QString part = path + QStringLiteral(".%1.part.").arg(QCoreApplication::applicationPid()) + s.container;
    QStringList args{"-v", "error", "-y"};
    const QString dur = QString::number(s.seconds);
    const QString rate = s.rate.isEmpty() ? QString::number(s.fps) : s.rate;
    // A numbered video starts from nullsrc because its filter draws every pixel. Structured uses
    // testsrc2 under a band, and the rest uses plain testsrc.
    if (s.withVideo)
        args << "-f" << "lavfi" << "-i"
             << QStringLiteral("%1=size=%2x%3:rate=%4:duration=%5")
                    .arg(s.structured ? "testsrc2" : s.numbered ? "nullsrc" : "testsrc")
                    .arg(s.width).arg(s.height).arg(rate, dur);
    if (!s.audioCodec.isEmpty())
        args << "-f" << "lavfi" << "-i" << QStringLiteral("sine=frequency=440:duration=%1").arg(dur);
    if (s.withVideo) {
        QStringList filters;
        // The band covers the rows from 3/8 to 5/8 of the height, which holds the middle row
        // FrameNumberIn reads. Each box is one pixel wider than a sixteenth so neighbours overlap.
        // Box bit is enabled by the same bit test as NumberingFilter.
        if (s.numbered && s.structured) {
            // Boxes, not an expression for every pixel: a large moving picture is made in
            // moments. A black band, then each set bit's column white over it.
            filters << "drawbox=x=0:y=ih*3/8:w=iw:h=ih/4:color=black:t=fill";
            for (int bit = 0; bit < 16; ++bit)
                filters << QStringLiteral("drawbox=x=iw*%1/16:y=ih*3/8:w=iw/16+1:h=ih/4:color=white:t=fill:"
                                          "enable='mod(floor(n/%2),2)'")
                               .arg(bit).arg(1 << bit);
        } else if (s.numbered) {
            filters << NumberingFilter();
        }
        // All filters form one chain, in order: numbering, pixel shape, then the spec's own.
        if (!s.pixelAspect.isEmpty()) filters << "setsar=" + s.pixelAspect;
        filters << s.filters;
        if (!filters.isEmpty()) args << "-vf" << filters.join(',');
        args << "-c:v" << s.videoCodec << "-g" << QString::number(s.keyframeInterval);
        if (s.bFrames >= 0) args << "-bf" << QString::number(s.bFrames);
        // Without a format given, libx264 is pinned to yuv420p.
        if (!s.pixelFormat.isEmpty()) args << "-pix_fmt" << s.pixelFormat;
        else if (s.videoCodec == "libx264") args << "-pix_fmt" << "yuv420p";
        if (s.videoCodec == "libx264") args << "-preset" << "veryfast";
        if (s.videoCodec == "mpeg4") args << "-q:v" << "5";
        args << s.encoderOptions;  // last, so that they win
    }
    if (!s.audioCodec.isEmpty()) args << "-c:a" << s.audioCodec;
    args << part;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", args);
    // After two minutes, or on a nonzero exit, the spec fails with ffmpeg's error output.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        throw std::runtime_error("ffmpeg failed: " + ffmpeg.readAllStandardError().toStdString());
    // Only a finished file takes the final name.
    QFile::rename(part, path);
    return path;
}

QString WithSoundPastPicture(const QString &silentVideo, const QString &container) {
    const QString path = silentVideo + ".sound-past-picture." + container;
    if (QFile::exists(path)) return path;
    const auto run = [](const QStringList &args) {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y"} + args);
        if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
            throw std::runtime_error("ffmpeg failed: " + ffmpeg.readAllStandardError().toStdString());
    };
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", silentVideo});
    probe.waitForFinished(30000);
    // Given a 10 s video, the sine runs 10.5 s and the picture spans 0.2 to 10.2 s, so sound ends
    // 0.3 s after it.
    const double seconds = probe.readAllStandardOutput().trimmed().toDouble();
    if (!(seconds > 0)) throw std::runtime_error("no duration for " + silentVideo.toStdString());
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // The process id keeps the temporary names of parallel runs apart.
    const QString sound = path + "." + pid + ".sound.m4a", part = path + "." + pid + ".part." + container;
    run({"-f", "lavfi", "-i", QStringLiteral("sine=duration=%1").arg(seconds + 0.5), "-c:a", "aac", sound});
    // -itsoffset applies to the input after it, the video, and both streams are copied without
    // re-encoding.
    run({"-itsoffset", "0.2", "-i", silentVideo, "-i", sound, "-map", "0:v", "-map", "1:a", "-c", "copy", part});
    QFile::remove(sound);
    QFile::rename(part, path);
    return path;
}

int FrameNumberIn(const unsigned char *bgr, int width, int height) {
    int n = 0;
    // Only the middle row is read, and in it the green byte of each column's centre. A value above
    // 128 counts as a set bit.
    const unsigned char *row = bgr + std::size_t(height / 2) * std::size_t(width) * 3;
    for (int bit = 0; bit < 16; ++bit) {
        // For width 320, bit 0 is read at x=10 and bit 15 at x=310.
        const int x = (2 * bit + 1) * width / 32;  // the middle of column bit
        if (row[3 * x + 1] > 128) n |= 1 << bit;
    }
    return n;
}

int FrameNumberIn(const QImage &picture) {
    std::vector<unsigned char> bgr;
    // The picture is repacked into the byte order the raw overload expects, then passed on.
    bgr.reserve(std::size_t(picture.width()) * std::size_t(picture.height()) * 3);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            bgr.insert(bgr.end(), {std::uint8_t(qBlue(pixel)), std::uint8_t(qGreen(pixel)), std::uint8_t(qRed(pixel))});
        }
    return FrameNumberIn(bgr.data(), picture.width(), picture.height());
}

double ColourDifference(const QImage &a, const QImage &b) {
    // Pictures that cannot be compared count as wholly different.
    if (a.size() != b.size() || a.isNull()) return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // One pixel (10,20,30) against (13,20,27) gives (3+0+3)/3 = 2.
    return sum / (3.0 * a.width() * a.height());
}

QString ScratchDir(const QString &name) {
    // The process id keeps parallel runs apart. Earlier contents under the same name are removed,
    // so a second call with that name empties the folder.
    const QString dir = scratchRoot() + "/" + name + QStringLiteral("-%1").arg(QCoreApplication::applicationPid());
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

bool PlaceStillpump(const QString &folder) {
    const QString built = qEnvironmentVariable("BUNDLE_BIN_DIR") + QStringLiteral("/Stillpump");
    // A symbolic link, not a copy. It fails when the built program is absent or the link cannot be
    // made.
    return QFile::exists(built) && QFile::link(built, folder + QStringLiteral("/Stillpump"));
}

QByteArray ReadBytes(const QString &path) {
    QFile f(path);
    // An unreadable file and an empty one give the same result.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void InstallMessageRecorder() {
    // Every message's text is recorded. Confirmations answer with the stored choice, and every
    // other kind gets Ok.
    SetMessageHook([](MessageKind kind, const QString &text) {
        messages().append(text);
        if (kind == MessageKind::Confirmation) return confirmAnswer() ? MessageAnswer::Yes : MessageAnswer::No;
        return MessageAnswer::Ok;
    });
    SetBeepHook([] { ++beeps(); });
}

QStringList TakeMessages() {
    // Take-and-clear, so each call sees only what came since the previous one.
    QStringList out = messages();
    messages().clear();
    return out;
}

int TakeBeeps() {
    const int n = beeps();
    beeps() = 0;
    return n;
}

void AnswerConfirmations(bool yes) { confirmAnswer() = yes; }

bool WaitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before any waiting, and again after each round of events. Once the
    // time runs out, false is returned without a last test.
    while (!condition()) {
        if (t.elapsed() > timeout.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

void Pump(std::chrono::milliseconds time) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < time.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

bool WaitUntilSteady(const std::function<std::vector<long long>()> &read, std::chrono::milliseconds settle,
                     std::chrono::milliseconds timeout) {
    QElapsedTimer total, still;
    total.start();
    still.start();
    std::vector<long long> last = read();
    // Each change in the readings restarts the still timer. Readings that change at 100 ms and
    // then hold with a 300 ms settle return true at about 400 ms.
    while (still.elapsed() < settle.count()) {
        if (total.elapsed() > timeout.count()) return false;
        // Readings are about 20 ms apart, so a change shorter than that can be missed.
        Pump(std::chrono::milliseconds(20));
        std::vector<long long> now = read();
        if (now != last) {
            last = std::move(now);
            still.restart();
        }
    }
    return true;
}

}  // namespace test
