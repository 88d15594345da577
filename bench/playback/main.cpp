// Playback benchmark: open, seek and frame-step latency and CPU use of the playback graph,
// each beside the same figure for the mpv player on the same file in the same run.
//   playback [file]   (default: a generated 1920x1080 H.264 file, one keyframe in 250 frames)
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <clocale>
#include <cstdio>
#include <array>
#include <functional>
#include <numeric>
#include <memory>

#include "bench/playback/GraphSubject.h"
#include "bench/playback/Measure.h"
#include "bench/playback/PlayerSubject.h"

namespace {
using namespace bench;

QString BenchVideo() {
    const QString path = QCoreApplication::applicationDirPath() + "/playback-1080p-g250.mp4";
    if (QFile::exists(path)) return path;
    std::printf("making %s ...\n", qPrintable(path));
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25:duration=20",
                            "-f", "lavfi", "-i", "sine=frequency=440:duration=20", "-c:v", "libx264", "-preset",
                            "veryfast", "-pix_fmt", "yuv420p", "-g", "250", "-keyint_min", "250", "-sc_threshold", "0",
                            "-c:a", "aac", path + ".part.mp4"});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        std::exit(1);
    }
    QFile::rename(path + ".part.mp4", path);
    return path;
}

struct Figures {
    double open = 0, reopen = 0, seek = 0, seekMax = 0, stepForward = 0, stepForwardMax = 0, stepBack = 0, cpu = 0;
};

using Samples = std::array<std::vector<double>, 2>;

// Rounds of the exact seeks and back steps: single runs of them differ by a third on a shared
// machine, more than what is measured.
constexpr int kRounds = 3;

// Medians of the ratio of each pair of samples taken one after the other: the load of the
// moment falls on both of a pair alike.
double PairedRatio(const Samples &s) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < s[0].size() && i < s[1].size(); ++i)
        if (s[1][i] > 0) ratios.push_back(s[0][i] / s[1][i]);
    return Median(ratios);
}

struct Measured {
    std::array<Figures, 2> figures;
    double seekRatio = 0, stepBackRatio = 0;
};

// Figures of the two subjects, sampled in turns (which one goes first alternating) so that the
// changing load of a shared machine falls on both alike.
Measured Measure(const std::array<Subject *, 2> &subjects, const QString &video) {
    int turn = 0;
    const auto turns = [&](int n, const std::function<double(Subject &, int)> &sample, Samples *into) {
        for (int i = 0; i < n; ++i, ++turn)
            for (int j = 0; j < 2; ++j) {
                const int k = (turn + j) % 2;
                (*into)[k].push_back(sample(*subjects[k], i));
            }
    };
    Samples opens, reopens, seeks, forward, back, cpu;
    turns(5, [&](Subject &s, int) { return s.Open(video); }, &opens);
    turns(5, [&](Subject &s, int) { return s.Reopen(video); }, &reopens);
    // Targets inside frames, far from the keyframes at 0 s and 10 s.
    const double targets[] = {2.02, 5.5, 8.98, 12.3, 17.7, 9.5, 3.3, 15.1, 6.66, 19.0};
    for (int round = 0; round < kRounds; ++round) {
        turns(10, [&](Subject &s, int i) { return s.Seek(targets[i]); }, &seeks);
        for (Subject *s : subjects) s->Seek(7.0);  // frame 175 of its keyframe group
        if (round == 0) turns(15, [](Subject &s, int) { return s.StepForward(); }, &forward);
        turns(8, [](Subject &s, int) { return s.StepBack(); }, &back);
    }
    for (Subject *s : subjects) s->Seek(1.0);
    turns(3, [](Subject &s, int) { return s.CpuPerSecond(2.0); }, &cpu);

    Measured m;
    for (int k = 0; k < 2; ++k) {
        Figures &f = m.figures[k];
        f.open = Median(opens[k]);
        f.reopen = Median(reopens[k]);
        f.seek = Median(seeks[k]);
        f.seekMax = *std::max_element(seeks[k].begin(), seeks[k].end());
        f.stepForward = Median(forward[k]);
        f.stepForwardMax = *std::max_element(forward[k].begin(), forward[k].end());
        f.stepBack = Median(back[k]);
        f.cpu = std::accumulate(cpu[k].begin(), cpu[k].end(), 0.0) / double(cpu[k].size());
    }
    m.seekRatio = PairedRatio(seeks);
    m.stepBackRatio = PairedRatio(back);
    return m;
}

void Row(const char *what, double ours, double theirs, const char *unit) {
    std::printf("%-34s %10.2f %10.2f %8.2f  %s\n", what, ours, theirs, theirs > 0 ? ours / theirs : 0.0, unit);
}
}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("BUNDLE_AUDIO", "null");  // the player runs with no audio output too
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QString video = argc > 1 ? QString::fromLocal8Bit(argv[1]) : BenchVideo();
    std::printf("file: %s\n", qPrintable(video));
    std::printf("opens: a fresh graph, and a fresh mpv process (connected, idle), for every open;\n"
                "the two are measured in turns, each figure a median (CPU: a mean of three runs)\n");
    try {
        GraphSubject graph;
        PlayerSubject player;
        const Measured measured = Measure({&graph, &player}, video);
        const auto &[ours, theirs] = measured.figures;
        const double create = graph.CreateMs();
        GraphSubject drawn(QSize(960, 540));
        drawn.Open(video);
        drawn.Seek(1.0);
        const double drawnCpu = drawn.CpuPerSecond(6.0);

        std::printf("\n%-34s %10s %10s %8s\n", "", "graph", "mpv", "ratio");
        Row("open to first frame (median)", ours.open, theirs.open, "ms");
        Row("file again into the open player", ours.reopen, theirs.reopen, "ms");
        Row("exact seek, paused (median)", ours.seek, theirs.seek, "ms");
        Row("exact seek, paused (slowest)", ours.seekMax, theirs.seekMax, "ms");
        Row("frame step forward (median)", ours.stepForward, theirs.stepForward, "ms");
        Row("frame step forward (slowest)", ours.stepForwardMax, theirs.stepForwardMax, "ms");
        Row("frame step back (median)", ours.stepBack, theirs.stepBack, "ms");
        Row("CPU per second of playback", ours.cpu, theirs.cpu, "s/s");
        std::printf("median ratio of the pairs: exact seek %.2f, frame step back %.2f (%d rounds)\n",
                    measured.seekRatio, measured.stepBackRatio, kRounds);
        std::printf("\ngraph creation before the open: %.2f ms\n", create);
        std::printf("CPU per second, graph drawn at 960x540: %.2f s/s (mpv draws nothing here)\n", drawnCpu);
        std::printf("goals: open and CPU ratio <= 1.2; frame step forward median <= 10 ms: %s\n",
                    ours.open <= 1.2 * theirs.open && ours.cpu <= 1.2 * theirs.cpu && ours.stepForward <= 10 ? "met"
                                                                                                           : "NOT met");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "playback: %s\n", e.what());
        return 1;
    }
    return 0;
}
