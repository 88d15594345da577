// The grid's CPU seconds per second of playback and its peak memory, for 2 x 2 to 6 x 6 on
// generated 720p and 1080p H.264 films, beside the same figures for one command-line mpv per
// cell (each looping its own segment, in its cell's place), measured in the same run.
//
// A second of playback is a second of film that every cell (or every peer) has moved on, so a
// player that falls behind real time is not counted as cheaper for it. The grid's film played
// is read from the pictures every cell shows (the loops gone by and how far into its segment the
// mean cell's picture is), its real time as the slope of that against the wall clock.
//
//   grid [--sizes 2-6] [--measure 8] [--film 720p|1080p] [--parts table,steps,held,busy] [--cells]
//                                      (under xvfb-run when there is no display)
//
// Then the 6 x 6 grid once more held to four cores (taskset) and once beside eight busy
// processes: a grid that cannot decode every picture must still keep real time and step, with
// fewer pictures ("degraded": the pictures each cell passed over, per second).
//
// Where the time goes (perf record -e cpu-clock on the grid's process; on a virtual machine
// without hardware counters `perf stat -e instructions true` says "not supported", the
// software clock event still samples). 6 x 6, 720p, 8 cores at 2.1 GHz shared with other
// builds (load 35-40):
// - Steady playback: libavcodec 84 % (the H.264 decoder: one thread a cell, no loop filter),
//   the rest the 4 x 4 block means, the final scaler, the kernel and the C library, a few %
//   each. The main thread (drawing, the 200 ms poll, the loop's hand-on) is 0.2 ms of CPU a
//   picture shown, 6 % of the process: the cells' threads decide how many pictures are shown.
// - Opening (the 36 cells' loads, 1080p, one after another on one thread, CPU seconds): the
//   decoders' frame pools fresh from the allocator (av_buffer_allocz under
//   avcodec_default_get_buffer2) were faulted in 4 KiB at a time and cleared, 40-45 % of the
//   open's CPU on this virtual machine (10-13 s, 6.8-8.2 s since the pictures' memory is
//   mapped zero and on huge pages; 720p 4.9-7.1 s, now 3.6-4.8 s). What is left: decoding from
//   each cell's key frame (1.96 s apart in these films) to its segment's start, 27 pictures a
//   cell, nearly all P pictures that cannot be left out; the H.264 decoder's own tables
//   (motion vectors and the like, cleared by it, a twentieth); opening the film and counting
//   its frames, 2 % (the count is shared by the cells now). The main thread has nothing to do
//   while the engines load (perf's samples by thread and time), and the 37 loads run side by
//   side, more than there are cores until the last few.
// - Scheduling: the kernel shares the processor between sessions (autogroups) before it
//   shares it between threads. On a machine shared with other sessions' work the grid's 36
//   threads together get one session's share, whatever their number: run the bench in a
//   session of its own (setsid) to give it one, and read its figures with the load beside.
// - Per picture shown the CPU counts every picture decoded. A cell decides before decoding,
//   from what its pictures and key frames have taken of late (wall time, waits for the
//   processor included), which pictures can be on time, and decodes only those: a picture
//   that nothing refers to and would come late is not decoded, the pictures before a key frame
//   it would otherwise reach late are passed over, and once behind it goes on to the first key
//   frame it can decode in time. Before, a starved cell decoded the key frame its clock had
//   passed and the reference pictures on from it, and drew few of them. 6 x 6, 8 cores at
//   2.1 GHz shared with other sessions (load 15-90, which moves these figures by half): on the
//   1080p film of 1 s segments 3.3 pictures a cell a second before, 6.4-17.3 after (held to 4
//   cores 4.1 before, 5.2-6.0 after; beside eight busy processes 1.8 after); per
//   picture shown on the 240 s 1080p film 11.0 ms of CPU before (0.37 x the players') and
//   8.8-10.5 after (0.29-0.42 x), at 720p 4.4 ms before (0.38 x), 4.2-5.7 after (0.32-0.33 x).
//   Real time read from the pictures 0.98-1.03, cells within 0.04-0.15 s once paused.
// - The main thread on a starved machine: 8 cores at 2.1 GHz, the grid held to 4 of them beside
//   eight busy processes of other sessions there (load 30-35; the grid's session then gets a
//   ninth of each of its cores), the main thread ran 2-15 ms
//   a second and waited 0.1-1.3 s a second for the processor (/proc/<pid>/task/<pid>/schedstat),
//   so loops came up to 1.6 s late. What looked like lost time (0.53-0.85 real time) was the
//   bench missing such loops (the last cell's clock went back by less than half a segment);
//   what was lost was step: the 36 pauses (and runs, seeks, speeds) one after another were
//   spread over the main thread's waits, each cell stopping its clock when its call came (cells
//   1.9-3.8 s apart once paused), and a loop a whole
//   segment late left the cells in the segments after theirs. The cells now act at one moment
//   (media::OneMoment), a cell paused late goes back to the picture of that moment, and a late
//   loop hands on once for every segment gone by (and a pause makes a loop that is due first):
//   1080p, 1 s segments, 20 loops in 20 s, real time 0.99-1.01, cells within 0.02-0.08 s once
//   paused, pictures 3.9-4.2 s behind their clocks on the mean. Lowering the decoders' priority
//   (nice 5 or 10) did not shorten the main thread's waits much, and spread the cells further.
//   What is left there: a cell sought at a loop decodes its way exactly, from the film's first
//   key frame to where the others stand, which took up to 10 s, so its picture stood that far
//   behind its clock (18 s at most).
// - What is left: a starved cell stands on a picture until the key frame it can make, so its
//   pictures lag its clock by up to a group of pictures and the time to decode a key frame
//   (0.25-0.6 s on the mean, 2-3.7 s at most in the runs above). Decoding ahead into a queue of
//   pictures while a cell waits would show more of each group, for a picture's memory each.
//
// What the screen shows ("screen" lines): the films carry each frame's number as a band of 16
// black or white columns across the picture's middle; the bench reads one row of pixels across
// every cell from the X server 50 times a second (what a recording of the screen would see, at
// a cost the X server hardly notices) and sets each cell's number against the grid's clock
// (the last cell's, read every 50 ms by the window and run on at real time between readings;
// moments around a loop made between two readings are left out). The mpv players are read the
// same way in their windows. "Real time" there is the slope of the film the pictures moved on,
// loops counted from the pictures, against the wall clock. "window" lines: the window's thread
// (the process's main thread) from /proc/<pid>/task/<pid>/stat and schedstat, the longest gap
// between the beats of a 20 ms timer on it, and the last change any cell showed after the pause.
// 6 x 6, 720p, the bench held to cores 0-3 of the 8 (2.1 GHz; the other four building and
// testing, load 25-45), so that the 36 decoders alone keep those four cores busy:
// - The window's thread took 54-67 ms of CPU a second, 0.07-0.15 ms a picture shown: drawing
//   and polling are not what starves it. It waited 390-540 ms a second for the processor, with
//   and without eight busy processes beside it, each of its wake-ups queued behind the decoders.
//   It woke for every picture of every cell, and now wakes at most once a display frame for all
//   of them (media::RepaintBatch): beside the busy processes 67 ms of CPU and 535 ms of waits a
//   second before (load 28), 53-54 ms and 387-417 ms after (load 43). Kept from its events 0.04-0.21 s
//   at most while playing; every cell stood still within one reading (20 ms) of the pause; the
//   open keeps it 0.1-0.5 s at most at a time (clicks and keys wait until the graphs are built),
//   0.8 s for a 1080p grid beside the busy processes. At 1080p there: 42 ms of CPU and 270 ms of
//   waits a second; 4.5 pictures a cell a second on the screen, 0.68 s behind the clock on the
//   mean and 2.4 s at most.
// - Rows: on the screen the rows stood 0.07-0.11 s (held to 4 cores) and 0.23-0.37 s (beside
//   eight busy processes) behind the clock on the mean, no row group apart from the others:
//   what sets a cell back is its own wait for a key frame (a healthy cell shows its picture
//   0.04-0.05 s after its time, half a frame and the drawing; one waiting stands up to the
//   films' 2 s between key frames), not the drawing.
// - Outside the segment: on 1 s segments beside eight busy processes a quarter to a third of
//   the readings (at 1080p 42 %) were of the segment before the cell's own, up to 2.2 s old, in
//   35 of 36 cells: a late playback handed on at a loop kept showing its old picture in the next
//   cell until it caught up. Each playback handed on is now told where its new segment starts:
//   it takes the old picture off (black) and draws nothing from before that start. 720p, 1 s
//   segments, held to cores 0-3 of the 8 (2.45 GHz, load 9-13): readings of the segment before
//   9.7 % (35 cells, up to 2.00 s old) before, 0.1 % (11 cells, one frame old: the last picture
//   of the segment before, at the loop) after; behind the clock 0.14 s mean and 2.08 s most
//   before, 0.05 and 0.50 after; 18.9 pictures a cell a second before, 22.2 after. Beside eight
//   busy processes (load 20-29): 17.9 % (35 cells, up to 2.04 s) before, 1.9 % (35 cells, at
//   most two frames old) after; behind 0.22 s mean and 2.07 s most before, 0.06 and 0.50 after;
//   14.3 pictures a cell a second before, 17.1 after. What a late cell showed of the segment
//   before it now shows as black, waiting for its key frame: 14.5 % of the readings there were
//   black (0.0 % before), and one cell stood black or still for 4.65 s.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

#include "grid/CellLayout.h"
#include "platform/decoding/LineFit.h"
#include "grid_child.h"
#include "peer_watch.h"
#include "process_stats.h"
#include "screen_cells.h"
#include "screen_figures.h"

namespace {
// Long enough that a 6 x 6 segment lasts several seconds, as a film's would.
constexpr double kFilmSeconds = 240;
// The step check: ten loops of 6 x 6 on a film of one-second segments.
constexpr double kShortFilmSeconds = 36;
constexpr double kWarmUpSeconds = 3;
constexpr double kFilmFps = 25;
constexpr int kPeerStartPatienceMs = 120000;
// The screen is read 50 times a second: every picture of a 25-a-second film that stands its
// time is seen at least once.
constexpr int kScreenPeriodMs = 20;
// Each cell's figures, not only the summary (--cells).
bool g_everyCell = false;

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
    double mainCpu = -1;      // the grid's main thread (drawing, the poll, the loop), CPU seconds
    // CPU seconds per picture shown, the players' own.
    double PerPicture() const { return pictures > 0 ? cpu / pictures : 0; }
    // Pictures of the film each cell passed over without showing them, per wall second.
    double DroppedPerCellSecond(int cells) const {
        return std::max(0.0, RealTime() * kFilmFps - PicturesPerCellSecond(cells));
    }
    double PicturesPerCellSecond(int cells) const { return window > 0 && cells > 0 ? pictures / cells / window : 0; }
    double PerPlaybackSecond(bool withX) const { return advanced > 0 ? (cpu + (withX ? xCpu : 0)) / advanced : 0; }
    // The slope of the film played against the wall clock over the window where it was sampled
    // (a cell standing on a picture while it waits for a key frame at either end of the window
    // would otherwise decide it), else the film played over the window's length.
    double filmPerWallSecond = -1;
    double RealTime() const { return filmPerWallSecond >= 0 ? filmPerWallSecond : window > 0 ? advanced / window : 0; }
    // What the screen showed in the cells over the window.
    bench::ScreenFigures screen;
};

void sleepSeconds(double s) { QThread::msleep(static_cast<unsigned long>(s * 1000)); }

QString makeFilm(const QString &dir, const Film &f, double seconds) {
    const QString path = QStringLiteral("%1/grid-%2x%3-%4k-%5s-numbered.mp4")
                             .arg(dir).arg(f.width).arg(f.height).arg(f.kbps).arg(seconds);
    if (QFile::exists(path)) return path;
    std::printf("making %s ...\n", qPrintable(path));
    std::fflush(stdout);
    const QString part = path + ".part.mp4";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                            // Each frame's number is burnt in, for reading what the screen shows.
                            QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4,noise=alls=12:allf=t,%5")
                                .arg(f.width).arg(f.height).arg(kFilmFps).arg(seconds)
                                .arg(QString::fromStdString(bench::BarcodeFilter())),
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

// What the child reported while it played: the last "adv" values, each "adv" line's wall
// second and film played, and each "clk" line's monotonic second and clock phase.
struct ChildReports {
    double advance = 0, pictures = 0;
    std::vector<std::pair<double, double>> samples, clocks;
};

// Reads the child's lines until one starts with the prefix, keeping what it reported.
QString readLineStartingWith(QProcess &p, const char *prefix, int timeoutMs, ChildReports *reports = nullptr) {
    QElapsedTimer t;
    t.start();
    do {
        while (p.canReadLine()) {
            const QString line = QString::fromUtf8(p.readLine()).trimmed();
            if (reports && line.startsWith(QLatin1String("adv "))) {
                const QStringList f = line.split(' ');
                reports->advance = f.value(1).toDouble();
                reports->pictures = f.value(2).toDouble();
                reports->samples.emplace_back(f.value(3).toDouble(), reports->advance);
            }
            if (reports && line.startsWith(QLatin1String("clk "))) {
                const QStringList f = line.split(' ');
                reports->clocks.emplace_back(f.value(1).toDouble(), f.value(2).toDouble());
            }
            if (prefix && line.startsWith(QLatin1String(prefix))) return line;
        }
        if (p.state() == QProcess::NotRunning) return {};
        if (prefix) p.waitForReadyRead(200);
    } while (prefix && t.elapsed() < timeoutMs);
    return {};
}

// With GRID_SCREEN_DUMP set, what the screen showed ("s <second> <frame>...") and the grid's
// clock ("c <second> <phase>") are added to that file after a line "run", for a closer look
// than the figures give.
void dumpScreen(const std::vector<bench::ScreenSample> &samples, const std::vector<std::pair<double, double>> &clocks) {
    const QString path = qEnvironmentVariable("GRID_SCREEN_DUMP");
    if (path.isEmpty()) return;
    QFile f(path);
    if (!f.open(QIODevice::Append | QIODevice::Text)) return;
    QTextStream out(&f);
    out << "run\n";
    out.setRealNumberPrecision(4);
    out.setRealNumberNotation(QTextStream::FixedNotation);
    for (const auto &[t, phase] : clocks) out << "c " << t << ' ' << phase << '\n';
    for (const bench::ScreenSample &s : samples) {
        out << "s " << s.seconds;
        for (int n : s.frames) out << ' ' << n;
        out << '\n';
    }
}

// A pause a user sees at once: every cell stands still within this.
constexpr double kPauseSeen = 0.25;

struct GridRun {
    Cost cost;
    double mainWait = 0;  // seconds the main thread waited for the processor in the window
    double blockedOpening = 0, blockedPlaying = 0;  // the longest the window kept from its events
    double pauseShown = 0;              // seconds from the pause until the last cell stood still
    int cellsChangingAfterPause = 0;    // cells that still changed kPauseSeen after it
    int panelWidth = 0, panelHeight = 0;
    double openSeconds = 0;
    double shownSeconds = 0;  // until every cell showed its first picture
    QString result, closed;
};

// `wrapper` runs the grid's process under another command that then becomes it (taskset).
GridRun measureGrid(int n, const QString &film, double measure, double runSeconds = 0, QStringList wrapper = {}) {
    GridRun run;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BUNDLE_AUDIO", "null");
    child.setProcessEnvironment(env);
    const QStringList args{"--child", QString::number(n), film,
                           QString::number(runSeconds > 0 ? runSeconds : kWarmUpSeconds + measure + 1),
                           QString::number(kWarmUpSeconds)};
    if (wrapper.isEmpty()) {
        child.start(QCoreApplication::applicationFilePath(), args);
    } else {
        const QString program = wrapper.takeFirst();
        child.start(program, wrapper + QStringList{QCoreApplication::applicationFilePath()} + args);
    }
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
    std::vector<bench::ScreenRect> rects;
    bench::CellSegments segments;
    segments.columns = n;
    segments.fps = kFilmFps;
    {
        const QStringList cells = readLineStartingWith(child, "cells", 10000).split(' ');
        segments.length = cells.value(1).toDouble();
        for (int i = 2; i < cells.size(); ++i) {
            const QStringList c = cells[i].split(',');
            rects.push_back({c.value(0).toInt(), c.value(1).toInt(), c.value(2).toInt(), c.value(3).toInt()});
            segments.starts.push_back(c.value(4).toDouble());
        }
    }
    run.shownSeconds = readLineStartingWith(child, "shown", 60000).split(' ').value(1).toDouble();
    const pid_t pid = static_cast<pid_t>(child.processId()), x = bench::XServerPid();
    sleepSeconds(kWarmUpSeconds);
    ChildReports before, reports;
    child.waitForReadyRead(0);
    readLineStartingWith(child, nullptr, 0, &before);
    bench::ScreenCells screen(rects);
    if (!screen.Start(kScreenPeriodMs)) std::fprintf(stderr, "the screen cannot be read\n");
    const double cpu0 = bench::CpuSeconds(pid), x0 = x ? bench::CpuSeconds(x) : 0;
    const double main0 = bench::ThreadCpuSeconds(pid, pid), mainWait0 = bench::ThreadWaitSeconds(pid, pid);
    QElapsedTimer window;
    window.start();
    sleepSeconds(measure);
    const double cpu1 = bench::CpuSeconds(pid), x1 = x ? bench::CpuSeconds(x) : 0;
    run.cost.mainCpu = bench::ThreadCpuSeconds(pid, pid) - main0;
    run.mainWait = bench::ThreadWaitSeconds(pid, pid) - mainWait0;
    run.cost.window = window.elapsed() / 1000.0;
    child.waitForReadyRead(0);
    readLineStartingWith(child, nullptr, 0, &reports);
    const double adv0 = before.advance, adv1 = reports.advance, pictures0 = before.pictures,
                 pictures1 = reports.pictures;
    run.cost.peakMiB = bench::PeakMemoryMiB(pid);
    // The screen is read on until the paused cells have settled: what it showed while the grid
    // played, and how long the cells went on changing after the pause.
    const double pausedAt = readLineStartingWith(child, "paused", 60000, &reports).split(' ').value(1).toDouble();
    {
        const QStringList blocked = readLineStartingWith(child, "window", 120000).split(' ');
        run.blockedOpening = blocked.value(1).toDouble();
        run.blockedPlaying = blocked.value(2).toDouble();
    }
    run.result = readLineStartingWith(child, "result", 60000);
    screen.Stop();
    std::vector<bench::ScreenSample> playing, paused;
    for (const bench::ScreenSample &sample : screen.Samples())
        (sample.seconds < pausedAt ? playing : paused).push_back(sample);
    run.cost.filmPerWallSecond = decoding::FittedSlope(reports.samples);
    run.cost.screen = bench::ComputeScreenFigures(playing, segments,
                                                  [&](double t) { return bench::PhaseAt(reports.clocks, t); });
    if (!playing.empty()) paused.insert(paused.begin(), playing.back());
    run.pauseShown = bench::ChangingAfter(paused, pausedAt, kPauseSeen, &run.cellsChangingAfterPause);
    dumpScreen(screen.Samples(), reports.clocks);
    run.cost.cpu = cpu1 - cpu0;
    run.cost.xCpu = x1 - x0;
    run.cost.advanced = adv1 - adv0;
    run.cost.pictures = pictures1 - pictures0;
    run.cost.longestStill = run.result.split(' ').value(4).toDouble();
    {
        const QStringList closed = readLineStartingWith(child, "closed", 60000).split(' ');
        run.closed = closed.value(1) + "/" + closed.value(2);
    }
    child.waitForFinished(30000);
    return run;
}

// The players' windows stand this far below the screen's top, about where the grid's panel is.
constexpr int kPeersBelow = 60;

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
                         QStringLiteral("--geometry=%1x%2+%3+%4").arg(r.width).arg(r.height).arg(r.left).arg(r.top + kPeersBelow),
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
    std::vector<bench::ScreenRect> rects;
    bench::CellSegments segments{{}, segment, kFilmFps, n};
    for (int i = 0; i < items; ++i) {
        rects.push_back({cells[i].left, cells[i].top + kPeersBelow, cells[i].width, cells[i].height});
        segments.starts.push_back(i * segment);
    }
    bench::ScreenCells screen(rects);
    if (!screen.Start(kScreenPeriodMs)) std::fprintf(stderr, "the screen cannot be read\n");
    const double cpu0 = sum(bench::CpuSeconds), x0 = x ? bench::CpuSeconds(x) : 0;
    QElapsedTimer window;
    window.start();
    watch.Pump(static_cast<int>(measure * 1000));
    const double cpu1 = sum(bench::CpuSeconds), x1 = x ? bench::CpuSeconds(x) : 0;
    screen.Stop();
    cost.screen = bench::ComputeScreenFigures(screen.Samples(), segments);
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

QString loadAverage() {
    QFile f("/proc/loadavg");
    if (!f.open(QIODevice::ReadOnly)) return "?";
    return QString::fromLatin1(f.readAll()).section(' ', 0, 2);
}

// What the screen showed in the cells, read from the frame numbers burnt into the film.
void printScreen(const char *who, const bench::ScreenFigures &f) {
    if (f.cells == 0) {
        std::printf("       screen, %s: not read\n", who);
        return;
    }
    std::vector<double> fewest = f.picturesPerSecond;
    std::printf("       screen, %s: pictures %.1f/s a cell (fewest %.1f), ", who, f.MeanPictures(),
                *std::min_element(fewest.begin(), fewest.end()));
    if (!f.behindMean.empty())
        std::printf("behind the clock %.2f s on the mean (cell most %.2f), %.2f s at most, ", f.Mean(f.behindMean),
                    f.Max(f.behindMean), f.Max(f.behindMost));
    std::printf("outside the segment %.1f %% of readings in %d cells (oldest %.2f s before it), longest still %.2f s "
                "(median cell %.2f), ",
                100 * f.Mean(f.outsideShare), f.CellsOutside(), f.mostBeforeSegment, f.Max(f.longestStill),
                f.Median(f.longestStill));
    if (f.spreadMean >= 0) std::printf("cells apart %.2f s mean, %.2f s most, ", f.spreadMean, f.spreadMost);
    std::printf("real time %.3f, unreadable %.1f %%\n", f.realTime, 100 * f.unreadable);
    if (!f.rowsBehind.empty()) {
        std::printf("       screen, %s: rows behind the clock (s):", who);
        for (double r : f.rowsBehind) std::printf(" %.3f", r);
        std::printf("\n");
    }
    if (!g_everyCell) return;
    for (int i = 0; i < f.cells; ++i) {
        std::printf("         cell %2d: %5.1f pictures/s, still %.2f s, outside %.1f %%", i, f.picturesPerSecond[i],
                    f.longestStill[i], 100 * f.outsideShare[i]);
        if (!f.behindMean.empty()) std::printf(", behind %.2f s mean, %.2f s most", f.behindMean[i], f.behindMost[i]);
        std::printf("\n");
    }
}

// The window's thread: its share of a core and its waits while the grid played, the longest it
// was kept from its events, and how soon a pause was seen in every cell.
void printWindow(const GridRun &run) {
    const double w = run.cost.window > 0 ? run.cost.window : 1;
    std::printf("       window: main thread %.0f ms CPU a second, waited %.0f ms a second for the processor; kept "
                "from its events %.2f s at most while opening, %.2f s while playing; every cell stood still %.2f s "
                "after the pause (%d cells changed later than %.2f s)\n",
                1000 * run.cost.mainCpu / w, 1000 * run.mainWait / w, run.blockedOpening, run.blockedPlaying,
                run.pauseShown, run.cellsChangingAfterPause, kPauseSeen);
}

void printPerPicture(const Cost &grid, const Cost &peers, int cells) {
    std::printf("       per picture shown: grid %.2f ms CPU (its main thread %.2f ms), mpv %.2f ms, ratio %.2f\n",
                1000 * grid.PerPicture(), grid.pictures > 0 ? 1000 * grid.mainCpu / grid.pictures : 0,
                1000 * peers.PerPicture(), ratio(grid.PerPicture(), peers.PerPicture()));
    std::printf("       degraded: pictures dropped per cell per second: grid %.1f, mpv %.1f (of %.0f)\n",
                grid.DroppedPerCellSecond(cells), peers.DroppedPerCellSecond(cells), kFilmFps);
}

// The 6 x 6 grid of one-second segments on the film: real time, loops, step.
void measureSteps(const QString &dir, const Film &film, const QStringList &wrapper) {
    Film shortFilm = film;
    shortFilm.path = makeFilm(dir, shortFilm, kShortFilmSeconds);
    const double runSeconds = kWarmUpSeconds + 12 + 1;
    const GridRun steps = measureGrid(6, shortFilm.path, 12, runSeconds, wrapper);
    const QStringList r = steps.result.split(' ');
    std::printf("%s 6x6 on a %g s film (1 s segments): %s loops in %g s, real time %.3f, cells within %s s of each "
                "other afterwards, pictures per cell %.1f/s, longest still picture %s s, pictures behind their "
                "clocks %s s (mean), %s s (most)\n",
                film.name, kShortFilmSeconds, qPrintable(r.value(2)), runSeconds, steps.cost.RealTime(),
                qPrintable(r.value(3)), steps.cost.PicturesPerCellSecond(36), qPrintable(r.value(4)),
                qPrintable(r.value(5)), qPrintable(r.value(6)));
    std::printf("       degraded: pictures dropped per cell per second: grid %.1f (of %.0f); main thread %.2f ms a picture\n",
                steps.cost.DroppedPerCellSecond(36), kFilmFps,
                steps.cost.pictures > 0 ? 1000 * steps.cost.mainCpu / steps.cost.pictures : 0);
    printScreen("grid", steps.cost.screen);
    printWindow(steps);
    std::fflush(stdout);
}

// The 6 x 6 grid on the long film and on the film of one-second segments, on a machine that
// cannot decode every picture.
void measureStarved(const QString &dir, const Film &film, const QStringList &wrapper) {
    const GridRun ours = measureGrid(6, film.path, 12, 0, wrapper);
    const QStringList r = ours.result.split(' ');
    const Cost &o = ours.cost;
    std::printf("%s 6x6: real time %.2f, pictures per cell %.1f/s, cells within %s s after %s loops, longest still "
                "%.2f s, %.2f ms CPU a picture (main thread %.2f ms), open %.2f/%.2f s\n",
                film.name, o.RealTime(), o.PicturesPerCellSecond(36), qPrintable(r.value(3)), qPrintable(r.value(2)),
                o.longestStill, 1000 * o.PerPicture(), o.pictures > 0 ? 1000 * o.mainCpu / o.pictures : 0,
                ours.openSeconds, ours.shownSeconds);
    std::printf("       degraded: pictures dropped per cell per second: grid %.1f (of %.0f)\n",
                o.DroppedPerCellSecond(36), kFilmFps);
    printScreen("grid", o.screen);
    printWindow(ours);
    measureSteps(dir, film, wrapper);
}
}  // namespace

int main(int argc, char **argv) {
    if (argc >= 2 && QLatin1String(argv[1]) == QLatin1String("--busy")) {
        // A process that keeps one core busy until it is killed.
        for (volatile unsigned long spin = 0;; spin = spin + 1) {
        }
    }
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
    // --film 720p or 1080p plays only that film; --parts table,steps,held,busy only those runs.
    QString onlyFilm, parts = "table,steps,held,busy";
    for (int i = 1; i < argc; ++i) {
        g_everyCell = g_everyCell || QLatin1String(argv[i]) == QLatin1String("--cells");
        if (i + 1 < argc && QLatin1String(argv[i]) == QLatin1String("--film")) onlyFilm = argv[i + 1];
        if (i + 1 < argc && QLatin1String(argv[i]) == QLatin1String("--parts")) parts = argv[i + 1];
    }
    const QStringList runs = parts.split(',');
    const QString dir = QCoreApplication::applicationDirPath() + "/grid-data";
    QDir().mkpath(dir);
    std::vector<Film> films;
    for (const Film &f : {Film{"720p", 1280, 720, 4000, {}}, Film{"1080p", 1920, 1080, 8000, {}}})
        if (onlyFilm.isEmpty() || onlyFilm == QLatin1String(f.name)) films.push_back(f);
    for (Film &f : films) f.path = makeFilm(dir, f, kFilmSeconds);
    std::printf("\nmachine: %d cores usable of %ld, %.2f GHz, load %s\n", bench::UsableCores(),
                sysconf(_SC_NPROCESSORS_ONLN), bench::ClockGHz(), qPrintable(loadAverage()));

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
        for (int n = first; n <= last && runs.contains("table"); ++n) {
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
            printPerPicture(o, peers, n * n);
            printScreen("grid", o.screen);
            printWindow(ours);
            printScreen("mpv", peers.screen);
            std::fflush(stdout);
        }
    }

    // A 6 x 6 grid of one-second segments: real time with a loop every second, and whether the
    // cells stay in step after ten loops and more.
    if (last < 6) return 0;
    if (runs.contains("steps"))
        for (const Film &film : films) measureSteps(dir, film, {});

    // A grid that cannot decode every picture: held to four cores, and beside eight processes
    // that keep eight cores busy. Both must keep real time and step, with fewer pictures.
    if (runs.contains("held")) {
        std::printf("\nheld to 4 cores (taskset -c 0-3):\n");
        for (const Film &film : films) measureStarved(dir, film, {"taskset", "-c", "0-3"});
    }
    if (runs.contains("busy")) {
        std::printf("\nbeside eight busy processes:\n");
        std::vector<std::unique_ptr<QProcess>> busy;
        for (int i = 0; i < 8; ++i) {
            busy.push_back(std::make_unique<QProcess>());
            busy.back()->start(QCoreApplication::applicationFilePath(), {"--busy"});
        }
        for (auto &b : busy) b->waitForStarted();
        std::printf("load %s\n", qPrintable(loadAverage()));
        for (const Film &film : films) measureStarved(dir, film, {});
        for (auto &b : busy) {
            b->kill();
            b->waitForFinished();
        }
    }
    return 0;
}
