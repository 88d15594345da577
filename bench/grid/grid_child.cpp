#include "grid_child.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "grid/Globals.h"
#include "grid/MainWindow.h"
#include "platform/media/EngineReaper.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/PlaybackHelpers.h"
#include "platform/ui/Application.h"
#include "platform/ui/Styles.h"
#include "process_stats.h"

namespace bench {

namespace {
double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

double cellSeconds(int i) {
    LONGLONG p = 0;
    if (tessaly::g_pSeek[i]) tessaly::g_pSeek[i]->GetCurrentPosition(&p);
    return p / 1e7;
}

double cellClockSeconds(int i) { return media::ClockPosition(tessaly::g_pSeek[i]) / 1e7; }

// How far cell i's picture lags its clock, seconds.
double cellBehind(int i) {
    auto *graph = static_cast<media::FilterGraph *>(tessaly::pGraph[i]);
    return graph ? (graph->ClockPosition() - media::CurrentPosition(tessaly::g_pSeek[i])) / 1e7 : 0;
}

std::uint64_t picturesDrawn(int i) {
    auto *graph = static_cast<media::FilterGraph *>(tessaly::pGraph[i]);
    return graph ? graph->PicturesDrawn() : 0;
}

// Every cell's pictures, sampled often: how many were drawn, and the longest time one cell's
// picture stood still (a loop that seeks shows up there).
class PictureWatch {
public:
    void Sample(qint64 nowMs, bool counting) {
        const int items = tessaly::ITEMS;
        graphs_.resize(items, nullptr);
        counts_.resize(items, 0);
        since_.resize(items, nowMs);
        for (int i = 0; i < items; ++i) {
            const std::uint64_t count = picturesDrawn(i);
            if (graphs_[i] != tessaly::pGraph[i]) {
                // Another playback moved into the cell: its pictures are new ones.
                graphs_[i] = tessaly::pGraph[i];
                counts_[i] = count;
                since_[i] = nowMs;
                continue;
            }
            if (count == counts_[i]) {
                if (counting) longestStillMs_ = std::max(longestStillMs_, nowMs - since_[i]);
                continue;
            }
            if (counting) frames_ += count - counts_[i];
            counts_[i] = count;
            since_[i] = nowMs;
        }
    }
    std::uint64_t Frames() const { return frames_; }
    qint64 LongestStillMs() const { return longestStillMs_; }

private:
    std::vector<void *> graphs_;
    std::vector<std::uint64_t> counts_;
    std::vector<qint64> since_;
    std::uint64_t frames_ = 0;
    qint64 longestStillMs_ = 0;
};
}  // namespace

int RunGridChild(int argc, char **argv, int n, const QString &file, double seconds, double warmUpSeconds) {
    media::ShareAllocatorArenas();  // as the program does
    TApplication app(argc, argv);
    TStyleManager::TrySetStyle(QStringLiteral("Cyan Dusk"));
    app.SetTitle(QStringLiteral("Tessaly"));
    tessaly::TForm1 form;
    form.resize(qEnvironmentVariableIntValue("GRID_WIDTH") > 0 ? qEnvironmentVariableIntValue("GRID_WIDTH") : 1600,
                qEnvironmentVariableIntValue("GRID_HEIGHT") > 0 ? qEnvironmentVariableIntValue("GRID_HEIGHT") : 1000);
    // The whole window on the screen: a window centred at its design size and then made bigger
    // would reach past the screen's edge, where nothing it draws is shown.
    form.move(0, 0);
    form.show();
    QAction *sizes[] = {form.N2x21, form.N3x31, form.N4x41, form.N5x51, form.N6x61};
    sizes[n - 2]->trigger();
    form.SetActivePage(1);
    QCoreApplication::processEvents();
    tessaly::PlayFile = file;
    const double before = ResidentMiB(getpid());
    const double cpuBefore = CpuSeconds(getpid());
    // How long the window's thread was kept from its events at a time: the longest gap between
    // the beats of a timer, less the beat itself (a menu or a button waits that long).
    constexpr double kBeat = 0.02;
    double lastBeat = monotonicSeconds(), mostBlocked = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const double now = monotonicSeconds();
        mostBlocked = std::max(mostBlocked, now - lastBeat - kBeat);
        lastBeat = now;
    });
    beat.start(static_cast<int>(kBeat * 1000));
    QElapsedTimer opening;
    opening.start();
    form.Open2Click(nullptr);
    const double openSeconds = opening.elapsed() / 1000.0;
    if (!tessaly::OPENED) {
        std::printf("failed\n");
        return 1;
    }
    std::printf("ready %d %d %.3f\n", form.Panel1->width(), form.Panel1->height(), openSeconds);
    // Where each cell's picture is on the screen, and its segment's start.
    std::printf("cells %.6f", tessaly::DurationSec / tessaly::ITEMS);
    for (int i = 0; i < tessaly::ITEMS; ++i) {
        const QPoint at = form.Panel1->mapToGlobal(QPoint(tessaly::_Left[i], tessaly::_Top[i]));
        std::printf(" %d,%d,%d,%d,%.6f", at.x(), at.y(), tessaly::_Width[i], tessaly::_Height[i], tessaly::POSITION[i]);
    }
    std::printf("\n");
    std::fflush(stdout);
    // The open returns with every cell built; each shows its first picture once its engine has
    // carried out what it was asked (a seek, if the cell was not opened at its place).
    auto settled = [] {
        for (int i = 0; i < tessaly::ITEMS; ++i) {
            auto *graph = static_cast<media::FilterGraph *>(tessaly::pGraph[i]);
            if (graph && !graph->EngineSettled()) return false;
        }
        return true;
    };
    while (!settled() && opening.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // With the CPU seconds the open took: on a shared machine the wall time says as much of
    // the other work as of the open.
    std::printf("shown %.3f %.3f\n", opening.elapsed() / 1000.0, CpuSeconds(getpid()) - cpuBefore);
    std::fflush(stdout);
    const double blockedOpening = mostBlocked;
    mostBlocked = 0;

    const int last = tessaly::ITEMS - 1;
    const double segment = tessaly::DurationSec / tessaly::ITEMS;
    // The film played is read from the pictures every cell shows, not from their clocks: the
    // loops gone by, each a segment, and how far into its segment the mean cell's picture is.
    // A cell whose picture lags its clock counts as far as it shows.
    double previousClock = cellClockSeconds(last);
    std::vector<IGraphBuilder *> lastGraphs(tessaly::pGraph, tessaly::pGraph + tessaly::ITEMS);
    int loops = 0;
    auto played = [&] {
        double into = 0;
        for (int i = 0; i < tessaly::ITEMS; ++i) into += cellSeconds(i) - tessaly::POSITION[i];
        return loops * segment + into / tessaly::ITEMS;
    };
    const double playedAtStart = played();
    double advanced = 0;
    QElapsedTimer wall;
    wall.start();
    PictureWatch pictures;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout,
                     [&] { pictures.Sample(wall.elapsed(), wall.elapsed() >= warmUpSeconds * 1000); });
    watcher.start(10);
    // The cells' pictures against their clocks while the grid plays: the mean and the most.
    double behindSum = 0, mostBehind = 0;
    int behindSamples = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (wall.elapsed() >= warmUpSeconds * 1000)
            for (int i = 0; i < tessaly::ITEMS; ++i) {
                const double behind = cellBehind(i);
                behindSum += behind;
                mostBehind = std::max(mostBehind, behind);
                ++behindSamples;
            }
        // A loop hands every cell's playback on to the next cell, or, where the cells are not
        // handed on, takes the last cell's clock back by a segment; nothing else does either.
        // (A hand-on late on a busy machine takes the clock back by less, and one a whole
        // segment late hands the cells on twice at once.)
        const double clock = cellClockSeconds(last);
        if (tessaly::pGraph[last] != lastGraphs[last]) {
            int handedOn = 1;
            for (int j = 0; j < last; ++j)
                if (lastGraphs[j] == tessaly::pGraph[last]) handedOn = last - j;
            loops += handedOn;
        } else if (clock < previousClock - segment / 2) {
            ++loops;
        }
        lastGraphs.assign(tessaly::pGraph, tessaly::pGraph + tessaly::ITEMS);
        previousClock = clock;
        advanced = played() - playedAtStart;
        std::printf("adv %.3f %llu %.3f\n", advanced, static_cast<unsigned long long>(pictures.Frames()),
                    wall.elapsed() / 1000.0);
        std::fflush(stdout);
        if (wall.elapsed() >= seconds * 1000) {
            // The grid's pictures are watched while it plays, not while the program ends.
            watcher.stop();
            app.quit();
        }
    });
    sampler.start(200);
    // The grid's clock, where its cells should be: how far the last cell's clock is into its
    // segment, with the moment it was read (the screen's readings are set against it).
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] {
        const double phase = cellClockSeconds(last) - tessaly::POSITION[last];
        std::printf("clk %.4f %.4f\n", monotonicSeconds(), phase);
        std::fflush(stdout);
    });
    clock.start(50);
    app.exec();
    const double elapsed = wall.elapsed() / 1000.0;

    const double blockedPlaying = mostBlocked;
    std::printf("paused %.4f\n", monotonicSeconds());
    std::fflush(stdout);
    form.Pause1Click(nullptr);
    // Paused, each cell shows the picture where its clock stopped, which on a starved machine
    // takes its decoder a while: the cells are read once every engine says it stands there.
    QElapsedTimer settle;
    settle.start();
    while (!settled() && settle.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!settled()) std::fprintf(stderr, "the paused cells did not settle within a minute\n");
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < tessaly::ITEMS; ++i) {
        const double into = cellSeconds(i) - tessaly::POSITION[i];
        lo = std::min(lo, into);
        hi = std::max(hi, into);
    }
    std::printf("window %.3f %.3f\n", blockedOpening, blockedPlaying);
    std::printf("result %.3f %d %.3f %.3f %.3f %.3f\n", advanced / std::max(elapsed, 0.001), loops, hi - lo,
                pictures.LongestStillMs() / 1000.0, behindSamples > 0 ? behindSum / behindSamples : 0, mostBehind);
    std::fflush(stdout);
    form.Stop1Click(nullptr);
    // What stays with the process once the grid is closed and its engines are gone.
    QElapsedTimer gone;
    gone.start();
    while (media::EnginesBeingDisposed() > 0 && gone.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double goneSeconds = gone.elapsed() / 1000.0;
    while (gone.elapsed() < goneSeconds * 1000 + 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("closed %.0f %.0f %.2f\n", ResidentMiB(getpid()), before, goneSeconds);
    std::fflush(stdout);
    return 0;
}

}  // namespace bench
