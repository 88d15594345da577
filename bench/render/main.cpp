// Renders a 1080p film (20 s, 25 fps, keyframes every 250 frames, with sound) to 1280 x 720
// H.264: by Lensbake with a moving, sub-pixel zoom, by the ffmpeg command line
// cropping a fixed region and scaling it, at the same preset and quality, and by Lensbake on a
// fixed region of that size (the moving picture costs the encoder more). Each is run three times,
// alternating, and the fastest run of each counts; the machine is shared, so only the ratios,
// measured in the same run, mean anything.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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
    double best[3] = {1e9, 1e9, 1e9};
    for (int round = 0; round < 3; ++round) {
        best[0] = std::min(best[0], seconds(ours));
        best[1] = std::min(best[1], seconds(theirs));
        best[2] = std::min(best[2], seconds(oursFixed));
    }
    std::printf("Lensbake (moving sub-pixel zoom): %.1f fps\n", kFrames / best[0]);
    std::printf("ffmpeg crop+scale (fixed region): %.1f fps\n", kFrames / best[1]);
    std::printf("ratio Lensbake / ffmpeg: %.2f x (goal: at least 1.0)\n", best[1] / best[0]);
    std::printf("Lensbake on ffmpeg's fixed region: %.1f fps, %.2f x ffmpeg\n", kFrames / best[2], best[1] / best[2]);
    return 0;
}
