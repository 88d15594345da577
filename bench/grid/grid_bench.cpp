// The grid's CPU seconds per second of playback and its peak memory, for 2 x 2 to 6 x 6 on
// generated 720p and 1080p H.264 films, beside the same figures for one command-line mpv per
// cell (each looping its own segment, in its cell's place), measured in the same run.
//
// A second of playback is a second of film that every cell (or every peer) has moved on, so a
// player that falls behind real time is not counted as cheaper for it.
//
//   grid [--sizes 2-6] [--measure 8]       (under xvfb-run when there is no display)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

#include "grid/CellLayout.h"
#include "grid_child.h"
#include "peer_watch.h"
#include "process_stats.h"

namespace {
// Long enough that a 6 x 6 segment lasts several seconds, as a film's would.
constexpr double kFilmSeconds = 240;
// The step check: ten loops of 6 x 6 on a film of one-second segments.
constexpr double kShortFilmSeconds = 36;
constexpr double kWarmUpSeconds = 3;
constexpr double kFilmFps = 25;
constexpr int kPeerStartPatienceMs = 120000;

struct Film {
    const char *name;
    int width, height;
    int kbps;
    QString path;
};

struct Cost {
    double cpu = 0;       // the players' own CPU seconds in the window
    double xCpu = 0;      // the X server's, drawing for them
    double advanced = 0;  // media seconds each player moved on in the window
    double window = 0;    // wall seconds
    double peakMiB = 0;
    double pictures = 0;     // pictures shown by all the cells in the window
    double longestStill = 0;  // seconds: the longest time one cell's picture stood still
    double PicturesPerCellSecond(int cells) const { return window > 0 && cells > 0 ? pictures / cells / window : 0; }
    double PerPlaybackSecond(bool withX) const { return advanced > 0 ? (cpu + (withX ? xCpu : 0)) / advanced : 0; }
    double RealTime() const { return window > 0 ? advanced / window : 0; }
};

void sleepSeconds(double s) { QThread::msleep(static_cast<unsigned long>(s * 1000)); }

QString makeFilm(const QString &dir, const Film &f, double seconds) {
    const QString path =
        QStringLiteral("%1/grid-%2x%3-%4k-%5s.mp4").arg(dir).arg(f.width).arg(f.height).arg(f.kbps).arg(seconds);
    if (QFile::exists(path)) return path;
    std::printf("making %s ...\n", qPrintable(path));
    std::fflush(stdout);
    const QString part = path + ".part.mp4";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                            QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4,noise=alls=12:allf=t")
                                .arg(f.width).arg(f.height).arg(kFilmFps).arg(seconds),
                            "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                            // A film's usual bit rate: the noise keeps the encoder using all of it.
                            "-c:v", "libx264", "-preset", "veryfast", "-b:v", QStringLiteral("%1k").arg(f.kbps),
                            "-maxrate", QStringLiteral("%1k").arg(f.kbps), "-bufsize", QStringLiteral("%1k").arg(2 * f.kbps),
                            "-g", "50", "-pix_fmt", "yuv420p",
                            "-c:a", "aac", "-shortest", part});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        std::exit(1);
    }
    QFile::rename(part, path);
    return path;
}

// Reads the child's lines until one starts with the prefix; also keeps the last "adv" values.
QString readLineStartingWith(QProcess &p, const char *prefix, int timeoutMs, double *advance = nullptr,
                             double *pictures = nullptr) {
    QElapsedTimer t;
    t.start();
    do {
        while (p.canReadLine()) {
            const QString line = QString::fromUtf8(p.readLine()).trimmed();
            if (advance && line.startsWith(QLatin1String("adv "))) {
                const QStringList f = line.split(' ');
                *advance = f.value(1).toDouble();
                if (pictures) *pictures = f.value(2).toDouble();
            }
            if (prefix && line.startsWith(QLatin1String(prefix))) return line;
        }
        if (p.state() == QProcess::NotRunning) return {};
        if (prefix) p.waitForReadyRead(200);
    } while (prefix && t.elapsed() < timeoutMs);
    return {};
}

struct GridRun {
    Cost cost;
    int panelWidth = 0, panelHeight = 0;
    double openSeconds = 0;
    double shownSeconds = 0;  // until every cell showed its first picture
    QString result, closed;
};

GridRun measureGrid(int n, const QString &film, double measure, double runSeconds = 0) {
    GridRun run;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BUNDLE_AUDIO", "null");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--child", QString::number(n), film,
                 QString::number(runSeconds > 0 ? runSeconds : kWarmUpSeconds + measure + 1),
                 QString::number(kWarmUpSeconds)});
    const QStringList ready = readLineStartingWith(child, "ready", 180000).split(' ');
    if (ready.size() != 4) {
        std::fprintf(stderr, "the grid did not open: %s\n", child.readAllStandardError().constData());
        child.kill();
        child.waitForFinished();
        return run;
    }
    run.panelWidth = ready[1].toInt();
    run.panelHeight = ready[2].toInt();
    run.openSeconds = ready[3].toDouble();
    run.shownSeconds = readLineStartingWith(child, "shown", 60000).split(' ').value(1).toDouble();
    const pid_t pid = static_cast<pid_t>(child.processId()), x = bench::XServerPid();
    sleepSeconds(kWarmUpSeconds);
    double adv0 = 0, adv1 = 0, pictures0 = 0, pictures1 = 0;
    child.waitForReadyRead(0);
    readLineStartingWith(child, nullptr, 0, &adv0, &pictures0);
    const double cpu0 = bench::CpuSeconds(pid), x0 = x ? bench::CpuSeconds(x) : 0;
    QElapsedTimer window;
    window.start();
    sleepSeconds(measure);
    const double cpu1 = bench::CpuSeconds(pid), x1 = x ? bench::CpuSeconds(x) : 0;
    run.cost.window = window.elapsed() / 1000.0;
    child.waitForReadyRead(0);
    readLineStartingWith(child, nullptr, 0, &adv1, &pictures1);
    run.cost.peakMiB = bench::PeakMemoryMiB(pid);
    run.cost.cpu = cpu1 - cpu0;
    run.cost.xCpu = x1 - x0;
    run.cost.advanced = adv1 - adv0;
    run.cost.pictures = pictures1 - pictures0;
    run.result = readLineStartingWith(child, "result", 60000);
    run.cost.longestStill = run.result.split(' ').value(4).toDouble();
    {
        const QStringList closed = readLineStartingWith(child, "closed", 60000).split(' ');
        run.closed = closed.value(1) + "/" + closed.value(2);
    }
    child.waitForFinished(30000);
    return run;
}

Cost measurePeers(int n, const Film &film, int panelWidth, int panelHeight, double measure) {
    Cost cost;
    int vw = film.width, vh = film.height;
    const int items = n * n;
    const double segment = std::trunc(kFilmSeconds) / items;
    const auto cells = tessaly::ComputeCellLayout(panelWidth, panelHeight, n, n, items, vw, vh);
    std::vector<std::unique_ptr<QProcess>> peers;
    std::vector<std::string> sockets;
    for (int i = 0; i < items; ++i) {
        const tessaly::CellRect &r = cells[i];
        const double start = i * segment;
        sockets.push_back(
            QStringLiteral("%1/grid-bench-%2-%3.sock").arg(QDir::tempPath()).arg(getpid()).arg(i).toStdString());
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start("mpv", {"--no-config", "--really-quiet", "--ao=null", "--vo=x11", "--no-border", "--no-osc",
                         "--keep-open=yes", "--input-vo-keyboard=no",
                         QStringLiteral("--input-ipc-server=%1").arg(QString::fromStdString(sockets.back())),
                         QStringLiteral("--geometry=%1x%2+%3+%4").arg(r.width).arg(r.height).arg(r.left).arg(r.top + 60),
                         QStringLiteral("--start=%1").arg(start, 0, 'f', 3),
                         QStringLiteral("--ab-loop-a=%1").arg(start, 0, 'f', 3),
                         QStringLiteral("--ab-loop-b=%1").arg(start + segment, 0, 'f', 3), film.path});
        peers.push_back(std::move(p));
    }
    for (auto &p : peers) p->waitForStarted();
    const pid_t x = bench::XServerPid();
    // 36 players starting together on a busy machine take seconds before they all play: the
    // warm-up counts from the moment the last one has moved.
    bench::PeerWatch watch(sockets, segment);
    QElapsedTimer starting;
    starting.start();
    while (!watch.AllPlaying() && starting.elapsed() < kPeerStartPatienceMs) watch.Pump(100);
    if (!watch.AllPlaying()) std::fprintf(stderr, "not every player started within %d s\n", kPeerStartPatienceMs / 1000);
    watch.Pump(static_cast<int>(kWarmUpSeconds * 1000));
    auto sum = [&](auto read) {
        double total = 0;
        for (auto &p : peers) total += std::max(0.0, read(static_cast<pid_t>(p->processId())));
        return total;
    };
    watch.StartCounting();
    const double cpu0 = sum(bench::CpuSeconds), x0 = x ? bench::CpuSeconds(x) : 0;
    QElapsedTimer window;
    window.start();
    watch.Pump(static_cast<int>(measure * 1000));
    const double cpu1 = sum(bench::CpuSeconds), x1 = x ? bench::CpuSeconds(x) : 0;
    cost.window = window.elapsed() / 1000.0;
    cost.peakMiB = sum(bench::PeakMemoryMiB);
    cost.cpu = cpu1 - cpu0;
    cost.xCpu = x1 - x0;
    cost.advanced = watch.Advanced();
    // Pictures shown: the frames of the film each player moved over, less those it dropped.
    cost.pictures = std::max(0.0, cost.advanced * items * kFilmFps - watch.Dropped());
    cost.longestStill = watch.LongestStill();
    for (auto &p : peers) p->terminate();
    for (auto &p : peers)
        if (!p->waitForFinished(5000)) p->kill();
    for (const std::string &s : sockets) QFile::remove(QString::fromStdString(s));
    return cost;
}

double ratio(double a, double b) { return b > 0 ? a / b : 0; }
}  // namespace

int main(int argc, char **argv) {
    if (argc >= 6 && QLatin1String(argv[1]) == QLatin1String("--child"))
        return bench::RunGridChild(argc, argv, std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]), std::atof(argv[4]),
                                   std::atof(argv[5]));

    if (!std::getenv("DISPLAY")) {
        // The grid draws: run the whole comparison on one virtual screen.
        std::vector<char *> args{const_cast<char *>("xvfb-run"), const_cast<char *>("-a"), const_cast<char *>("-s"),
                                 const_cast<char *>("-screen 0 1920x1200x24")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::perror("xvfb-run");
        return 1;
    }

    QCoreApplication app(argc, argv);
    int first = 2, last = 6;
    double measure = 8;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QLatin1String(argv[i]) == QLatin1String("--sizes")) std::sscanf(argv[i + 1], "%d-%d", &first, &last);
        if (QLatin1String(argv[i]) == QLatin1String("--measure")) measure = std::atof(argv[i + 1]);
    }
    const QString dir = QCoreApplication::applicationDirPath() + "/grid-data";
    QDir().mkpath(dir);
    Film films[] = {{"720p", 1280, 720, 4000, {}}, {"1080p", 1920, 1080, 8000, {}}};
    for (Film &f : films) f.path = makeFilm(dir, f, kFilmSeconds);

    std::printf("\nCPU: CPU seconds per second of playback (the players' own; then with the X server's drawing).\n"
                "Real time: seconds of film played per wall second, loops included. Memory: peak resident MiB (the peers'\n"
                "summed). Pictures: pictures shown per second per cell. Still: the longest time one cell's picture stood\n"
                "still (loops included). Open: seconds until the grid's open returned / until every cell showed its first\n"
                "picture. Closed: MiB the grid's process keeps once the grid is closed and its engines are gone / MiB it\n"
                "held before the grid was opened.\n");
    std::printf("%-6s %-4s | %5s %5s %5s | %5s %5s %5s | %5s %5s | %5s %5s %5s | %5s %5s | %5s %5s | %9s %9s | %s\n", "film",
                "grid", "CPU", "mpv", "ratio", "CPU+X", "mpv+X", "ratio", "real", "mpv", "MiB", "mpv", "ratio", "pict",
                "mpv", "still", "mpv", "open", "closed", "loops spread");
    for (const Film &film : films) {
        for (int n = first; n <= last; ++n) {
            const GridRun ours = measureGrid(n, film.path, measure);
            if (ours.panelWidth == 0) continue;
            const Cost peers = measurePeers(n, film, ours.panelWidth, ours.panelHeight, measure);
            const QStringList r = ours.result.split(' ');
            const Cost &o = ours.cost;
            std::printf("%-6s %dx%d  | %5.2f %5.2f %5.2f | %5.2f %5.2f %5.2f | %5.2f %5.2f | %5.0f %5.0f %5.2f | %5.1f %5.1f | "
                        "%5.2f %5.2f | %4.2f/%4.2f %9s | %s %s\n",
                        film.name, n, n, o.PerPlaybackSecond(false), peers.PerPlaybackSecond(false),
                        ratio(o.PerPlaybackSecond(false), peers.PerPlaybackSecond(false)), o.PerPlaybackSecond(true),
                        peers.PerPlaybackSecond(true), ratio(o.PerPlaybackSecond(true), peers.PerPlaybackSecond(true)),
                        o.RealTime(), peers.RealTime(), o.peakMiB, peers.peakMiB, ratio(o.peakMiB, peers.peakMiB),
                        o.PicturesPerCellSecond(n * n), peers.PicturesPerCellSecond(n * n), o.longestStill,
                        peers.longestStill, ours.openSeconds, ours.shownSeconds, qPrintable(ours.closed), qPrintable(r.value(2)),
                        qPrintable(r.value(3)));
            std::fflush(stdout);
        }
    }

    // A 6 x 6 grid of one-second segments: real time with a loop every second, and whether the
    // cells stay in step after ten loops and more.
    for (const Film &film : films) {
        if (last < 6) break;
        Film shortFilm = film;
        shortFilm.path = makeFilm(dir, shortFilm, kShortFilmSeconds);
        const double runSeconds = kWarmUpSeconds + 12 + 1;
        const GridRun steps = measureGrid(6, shortFilm.path, 12, runSeconds);
        const QStringList r = steps.result.split(' ');
        std::printf("%s 6x6 on a %g s film (1 s segments): %s loops in %g s, real time %s, cells within %s s of each "
                    "other afterwards, pictures per cell %.1f/s, longest still picture %s s\n",
                    film.name, kShortFilmSeconds, qPrintable(r.value(2)), runSeconds, qPrintable(r.value(1)),
                    qPrintable(r.value(3)), steps.cost.PicturesPerCellSecond(36), qPrintable(r.value(4)));
        std::fflush(stdout);
    }
    return 0;
}
