// Renders a 1080p film (20 s, 25 fps, keyframes every 250 frames, with sound) to 1280 x 720
// H.264, all at x264's medium preset and default quality, in two pairs that each do one job:
// - a moving zoom: Lensbake with its moving, sub-pixel zoom, and the ffmpeg command line
//   scaling every frame by the zoom of its time (scale with eval=frame) and cutting the moving
//   region out of that (crop), through the same key points, linearly;
// - a fixed region: ffmpeg cropping one region and scaling it, and Lensbake on a region of
//   that size almost where ffmpeg's lies (a still region costs the encoder less than a moving
//   picture, about two thirds).
// Each is run so many times (--rounds, 3 by default), alternating, and the fastest run of each
// counts; the machine is shared, so only the ratios, measured in the same run, mean anything,
// and the load beside them is told.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <functional>

namespace {

constexpr int kFrames = 500;

bool run(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return false;
    }
    return true;
}

QString load() {
    QFile f("/proc/loadavg");
    if (!f.open(QIODevice::ReadOnly)) return "?";
    return QString::fromLatin1(f.readAll()).section(' ', 0, 2);
}

// The zoom of the moving project at time t, as an ffmpeg expression of t: the key points' size
// and centre (fractions of the frame) joined linearly, the whole frame at the start.
QString along(const double (&values)[5]) {
    const double times[5] = {0, 4, 8, 12, 18};
    QString e = QString::number(values[4]);
    for (int i = 3; i >= 0; --i)
        e = QStringLiteral("if(lt(t,%1),%2+(%3)*(t-%4),%5)")
                .arg(times[i + 1])
                .arg(values[i])
                .arg((values[i + 1] - values[i]) / (times[i + 1] - times[i]))
                .arg(times[i])
                .arg(e);
    return e;
}

double seconds(const std::function<bool()> &job) {
    QElapsedTimer t;
    t.start();
    if (!job()) std::exit(1);
    return t.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString here = QCoreApplication::applicationDirPath();
    const QString lensbake = QDir(here + "/../bin").absoluteFilePath("Lensbake");
    const QString work = here + "/render-data";
    QDir().mkpath(work);
    const QString film = work + "/film1080.mp4";
    if (!QFileInfo::exists(film)) {
        std::printf("making the 1080p film...\n");
        if (!run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25", "-f", "lavfi",
                            "-i", "sine=frequency=440", "-t", "20", "-c:v", "libx264", "-preset", "veryfast", "-g",
                            "250", "-c:a", "aac", film}))
            return 1;
    }
    // A zoom that moves through the whole film: in, across, out again, with every effect.
    QByteArray project("\xEF\xBB\xBF");
    for (const QString &l : QStringList{"Lensfold Project File (Version 1.0)", film, work + "/lensbake.mp4", "", "H264",
                                        "2", "1280", "720", "0:00:04\t100\t60\t40\t40\t0", "0:00:08\t200\t45\t65\t55\t2",
                                        "0:00:12\t300\t80\t45\t60\t1", "0:00:18\t450\t50\t55\t45\t3"})
        project += l.toUtf8() + "\r\n";
    QFile f(work + "/moving.lfq");
    if (!f.open(QIODevice::WriteOnly) || f.write(project) != project.size()) return 1;
    f.close();
    // A render of a fixed region of ffmpeg's size, almost where its crop lies: tells the cost of
    // encoding a moving picture apart from the cost of the work around the encoder.
    QByteArray fixed("\xEF\xBB\xBF");
    for (const QString &l : QStringList{"Lensfold Project File (Version 1.0)", film, work + "/fixed.mp4", "", "H264", "2",
                                        "1280", "720", "0:00:00\t0\t60\t40\t39\t0"})
        fixed += l.toUtf8() + "\r\n";
    QFile g(work + "/fixed.lfq");
    if (!g.open(QIODevice::WriteOnly) || g.write(fixed) != fixed.size()) return 1;
    g.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    auto ours = [&] { return run(lensbake, {work + "/moving.lfq"}, env); };
    auto oursFixed = [&] { return run(lensbake, {work + "/fixed.lfq"}, env); };
    auto theirs = [&] {
        return run("ffmpeg", {"-v", "error", "-y", "-i", film, "-vf", "crop=1152:648:200:100,scale=1280:720", "-c:v",
                              "libx264", "-preset", "medium", "-crf", "23", "-c:a", "copy", work + "/ffmpeg.mp4"});
    };
    // The moving project's points: size, centre x and y at 0, 4, 8, 12 and 18 s.
    const QString size = along({1.0, 0.6, 0.45, 0.8, 0.5}), x = along({0.5, 0.4, 0.65, 0.45, 0.55}),
                  y = along({0.5, 0.4, 0.55, 0.6, 0.45});
    // The frame scaled so that the zoom region becomes 1280 x 720, then the region cut out.
    const QString movingFilter =
        QStringLiteral("scale=w='trunc(1280/(%1)/2)*2':h='trunc(720/(%1)/2)*2':eval=frame,"
                       "crop=1280:720:x='clip((%2)*1280/(%1)-640,0,1280/(%1)-1280)':"
                       "y='clip((%3)*720/(%1)-360,0,720/(%1)-720)'")
            .arg(size, x, y);
    auto theirsMoving = [&] {
        return run("ffmpeg", {"-v", "error", "-y", "-i", film, "-vf", movingFilter, "-c:v", "libx264", "-preset",
                              "medium", "-crf", "23", "-c:a", "copy", work + "/ffmpeg-moving.mp4"});
    };
    int rounds = 3;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf("--rounds"); i >= 0 && i + 1 < args.size()) rounds = std::max(1, args[i + 1].toInt());
    std::printf("%d cores, load %s at the start\n", QThread::idealThreadCount(), qPrintable(load()));
    double best[4] = {1e9, 1e9, 1e9, 1e9};
    for (int round = 0; round < rounds; ++round) {
        best[0] = std::min(best[0], seconds(ours));
        best[1] = std::min(best[1], seconds(theirsMoving));
        best[2] = std::min(best[2], seconds(theirs));
        best[3] = std::min(best[3], seconds(oursFixed));
    }
    std::printf("load %s at the end\n", qPrintable(load()));
    std::printf("moving zoom:  Lensbake %.1f s (%.1f fps), ffmpeg scale+crop by frame %.1f s (%.1f fps): "
                "%.2f x ffmpeg (goal: at least 2.0)\n",
                best[0], kFrames / best[0], best[1], kFrames / best[1], best[1] / best[0]);
    std::printf("fixed region: Lensbake %.1f s (%.1f fps), ffmpeg crop+scale %.1f s (%.1f fps): "
                "%.2f x ffmpeg (goal: at least 1.0)\n",
                best[3], kFrames / best[3], best[2], kFrames / best[2], best[2] / best[3]);
    std::printf("Lensbake's moving zoom against ffmpeg's fixed crop: %.2f x\n", best[2] / best[0]);
    return 0;
}
