// Frame-reader benchmark: the frames of one scene (10 frames at 1 s steps, as the GIF export asks
// for them) through the real client and Stillpump, beside ffmpeg's command line extracting the
// same frames in one call, in the same run; then the start-up wait Stillpump adds to Episodra,
// and what an idle Stillpump costs.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "scenes/FrameReader.h"

namespace {

QString beside(const QString &name) { return QCoreApplication::applicationDirPath() + "/" + name; }

bool run(const QString &program, const QStringList &args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(1800000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// 60 s of a detailed, moving picture, one keyframe in 250 frames.
QString film(int width, int height) {
    const QString path = beside(QStringLiteral("stillpump-%1x%2-g250-60s.mp4").arg(width).arg(height));
    if (QFile::exists(path))
        return path;
    std::printf("making %s ...\n", qPrintable(path));
    std::fflush(stdout);
    const QString source = QStringLiteral("testsrc2=s=%1x%2:r=25,noise=alls=8:allf=t").arg(width).arg(height);
    if (!run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-t", "60", "-c:v", "libx264", "-preset",
                        "veryfast", "-pix_fmt", "yuv420p", "-g", "250", "-keyint_min", "250", "-sc_threshold", "0",
                        path + ".part.mp4"}))
        std::exit(1);
    QFile::rename(path + ".part.mp4", path);
    return path;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int shareCounter = 0;
QString newShare() { return QStringLiteral("BENCH_%1_%2").arg(getpid()).arg(++shareCounter); }

// The frames the GIF export asks for: trunc(rate x t) for t = start, start + 1, ...
std::vector<long long> sceneFrames(double start, double rate) {
    std::vector<long long> frames;
    for (int i = 0; i < 10; ++i)
        frames.push_back((long long)(rate * (start + i)));
    return frames;
}

double readScene(episodra::STILLPUMP &client, const QString &path, const std::vector<long long> &frames) {
    QElapsedTimer t;
    t.start();
    if (client.Opened)
        client.Close();
    if (!client.Open(path)) {
        std::fprintf(stderr, "open failed\n");
        std::exit(1);
    }
    client.SetFramesBuf(1);
    client.ResizeVideoBuf();
    for (long long n : frames) {
        client.Seek(n);
        client.Read();
        if (!client.GetData()) {
            std::fprintf(stderr, "no data\n");
            std::exit(1);
        }
    }
    return double(t.nsecsElapsed()) / 1e6;
}

double ffmpegScene(const QString &path, const std::vector<long long> &frames) {
    QStringList terms;
    for (long long n : frames)
        terms << QStringLiteral("eq(n\\,%1)").arg(n);
    QElapsedTimer t;
    t.start();
    if (!run("ffmpeg", {"-v", "error", "-y", "-i", path, "-vf", "select=" + terms.join('+'), "-vsync", "0",
                        "-frames:v", "10", "-f", "rawvideo", "-pix_fmt", "bgr24", beside("stillpump-ffmpeg.raw")}))
        std::exit(1);
    return double(t.nsecsElapsed()) / 1e6;
}

// CPU seconds a process has used so far.
double cpuSeconds(qint64 pid) {
    const QByteArray stat = [&] {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

qint64 stillpumpOf(const QString &share) {
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile f("/proc/" + pid + "/cmdline");
        if (f.open(QIODevice::ReadOnly) && f.readAll().endsWith("\0" + share.toLocal8Bit() + '\0'))
            return pid.toLongLong();
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString exe = QDir(QCoreApplication::applicationDirPath() + "/../bin").absoluteFilePath("Stillpump");

    // Start-up: the client's search for the mutex of a Stillpump it has just started.
    std::vector<double> starts;
    std::vector<std::unique_ptr<episodra::STILLPUMP>> clients;
    for (int i = 0; i < 3; ++i) {
        auto client = std::make_unique<episodra::STILLPUMP>();
        client->SetShareName(newShare());
        client->SetEXE(exe);
        QElapsedTimer t;
        t.start();
        client->Run();
        starts.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!client->CommandView) {
            std::fprintf(stderr, "Stillpump did not start (%s)\n", qPrintable(exe));
            return 1;
        }
        clients.push_back(std::move(client));
    }
    std::printf("start-up wait added to Episodra: %.0f ms (median of 3; goal below 600 ms)\n", median(starts));

    episodra::STILLPUMP &client = *clients.front();
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{640, 360}}) {
        const QString path = film(w, h);
        const std::vector<long long> frames = sceneFrames(43.4, 25);
        std::vector<double> ours, theirs;
        for (int round = 0; round < 3; ++round) {
            ours.push_back(readScene(client, path, frames));
            theirs.push_back(ffmpegScene(path, frames));
        }
        std::printf("%dx%d, scene at 43.4 s, 10 frames: Stillpump %.0f ms, ffmpeg %.0f ms, ratio %.2f x (goal <= 0.5)\n",
                    w, h, median(ours), median(theirs), median(ours) / median(theirs));
        std::fflush(stdout);
    }

    const qint64 pid = stillpumpOf(client.ShareName);
    if (pid) {
        // After a command Stillpump polls quickly for two seconds; idle begins after that.
        QThread::sleep(3);
        const double before = cpuSeconds(pid);
        QThread::sleep(5);
        std::printf("idle Stillpump: %.2f %% of a core (over 5 s)\n", 100 * (cpuSeconds(pid) - before) / 5);
    }
    for (auto &c : clients)
        c->Exit();
    return 0;
}
