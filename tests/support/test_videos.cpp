#include "tests/support/test_videos.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <stdexcept>

#include "platform/ui/Dialogs.h"

namespace test {
namespace {
QString scratchRoot() {
    QString root = qEnvironmentVariable("BUNDLE_TEST_TMP");
    if (root.isEmpty()) root = QDir::tempPath() + "/bundle-tests";
    QDir().mkpath(root);
    return root;
}
QStringList &messages() {
    static QStringList list;
    return list;
}
int &beeps() {
    static int n = 0;
    return n;
}
bool &confirmAnswer() {
    static bool yes = true;
    return yes;
}
}  // namespace

QString NumberingFilter() { return QStringLiteral("geq=lum='255*mod(floor(N/pow(2,floor(16*X/W))),2)':cb=128:cr=128"); }

QString Video(const VideoSpec &s) {
    const QString key = QStringLiteral("%1x%2-%3fps-%4s-g%5-%6-%7-%8")
                            .arg(s.width).arg(s.height).arg(s.fps).arg(s.seconds).arg(s.keyframeInterval)
                            .arg(s.videoCodec, s.audioCodec.isEmpty() ? QStringLiteral("noaudio") : s.audioCodec)
                            .arg(s.withVideo ? "v" : "novideo") +
                        (s.numbered ? QStringLiteral("-numbered") : QString()) +
                        (s.rate.isEmpty() ? QString() : "-r" + QString(s.rate).replace('/', '_')) +
                        (s.bFrames >= 0 ? QStringLiteral("-bf%1").arg(s.bFrames) : QString()) +
                        (s.pixelAspect.isEmpty() ? QString() : "-sar" + QString(s.pixelAspect).replace('/', '_'));
    const QString dir = scratchRoot() + "/videos";
    QDir().mkpath(dir);
    const QString path = dir + "/" + key + "." + s.container;
    if (QFile::exists(path)) return path;
    // Made under a private name and renamed, so parallel tests never see half a file.
    const QString part = path + QStringLiteral(".%1.part.").arg(QCoreApplication::applicationPid()) + s.container;
    QStringList args{"-v", "error", "-y"};
    const QString dur = QString::number(s.seconds);
    const QString rate = s.rate.isEmpty() ? QString::number(s.fps) : s.rate;
    if (s.withVideo)
        args << "-f" << "lavfi" << "-i"
             << QStringLiteral("%1=size=%2x%3:rate=%4:duration=%5")
                    .arg(s.numbered ? "nullsrc" : "testsrc").arg(s.width).arg(s.height).arg(rate, dur);
    if (!s.audioCodec.isEmpty())
        args << "-f" << "lavfi" << "-i" << QStringLiteral("sine=frequency=440:duration=%1").arg(dur);
    if (s.withVideo) {
        QStringList filters;
        if (s.numbered) filters << NumberingFilter();
        if (!s.pixelAspect.isEmpty()) filters << "setsar=" + s.pixelAspect;
        if (!filters.isEmpty()) args << "-vf" << filters.join(',');
        args << "-c:v" << s.videoCodec << "-g" << QString::number(s.keyframeInterval);
        if (s.bFrames >= 0) args << "-bf" << QString::number(s.bFrames);
        if (s.videoCodec == "libx264") args << "-pix_fmt" << "yuv420p" << "-preset" << "veryfast";
        if (s.videoCodec == "mpeg4") args << "-q:v" << "5";
    }
    if (!s.audioCodec.isEmpty()) args << "-c:a" << s.audioCodec;
    args << part;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", args);
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        throw std::runtime_error("ffmpeg failed: " + ffmpeg.readAllStandardError().toStdString());
    QFile::rename(part, path);
    return path;
}

int FrameNumberIn(const unsigned char *bgr, int width, int height) {
    int n = 0;
    const unsigned char *row = bgr + std::size_t(height / 2) * std::size_t(width) * 3;
    for (int bit = 0; bit < 16; ++bit) {
        const int x = (2 * bit + 1) * width / 32;  // the middle of column bit
        if (row[3 * x + 1] > 128) n |= 1 << bit;
    }
    return n;
}

QString ScratchDir(const QString &name) {
    const QString dir = scratchRoot() + "/" + name + QStringLiteral("-%1").arg(QCoreApplication::applicationPid());
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

bool PlaceStillpump(const QString &folder) {
    const QString built = qEnvironmentVariable("BUNDLE_BIN_DIR") + QStringLiteral("/Stillpump");
    return QFile::exists(built) && QFile::link(built, folder + QStringLiteral("/Stillpump"));
}

QByteArray ReadBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void InstallMessageRecorder() {
    SetMessageHook([](MessageKind kind, const QString &text) {
        messages().append(text);
        if (kind == MessageKind::Confirmation) return confirmAnswer() ? MessageAnswer::Yes : MessageAnswer::No;
        return MessageAnswer::Ok;
    });
    SetBeepHook([] { ++beeps(); });
}

QStringList TakeMessages() {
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
    while (still.elapsed() < settle.count()) {
        if (total.elapsed() > timeout.count()) return false;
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
