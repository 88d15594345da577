/*
 * Makes and caches the benchmark's films next to the executable and cuts scene frames from them,
 * all by running ffmpeg. Film encodes a 12-second base once and makes longer films by looping that
 * base with stream copy, without re-encoding. Each new film is written to a .part file and renamed
 * only on success, so an interrupted run leaves nothing that a later exists check would accept.
 * SceneFrames reads raw BGR frames from ffmpeg's standard output.
 */
#include "bench/gif/Film.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cstdio>

namespace bench {

bool RunTool(const QString &program, const QStringList &arguments, int timeoutMs) {
    QProcess p;
    // The child's error output is forwarded to ours, so a failing tool's message appears directly.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return false;
    }
    return true;
}

namespace {
QString Beside(const QString &name) { return QCoreApplication::applicationDirPath() + "/" + name; }

// Twelve seconds of the expensive picture, made once; longer films repeat it without
// re-encoding, keyframe interval included.
QString BaseFilm() {
    const QString path = Beside("gif-film-1080p-g250-12s.mp4");
    if (QFile::exists(path)) return path;
    std::printf("making %s (a few minutes) ...\n", qPrintable(path));
    std::fflush(stdout);
    const QString graph =
        "gradients=s=1920x1080:r=25:speed=0.02:n=5:seed=7,format=yuv420p[g];"
        "mandelbrot=s=1920x1080:r=25:start_scale=2:end_scale=0.5[m];"
        "[g][m]blend=all_mode=softlight:all_opacity=0.45,noise=alls=5:allf=t";
    if (!RunTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", graph, "-t", "12", "-c:v", "libx264",
                            "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "250", "-keyint_min", "250",
                            "-sc_threshold", "0", path + ".part.mp4"}))
        std::exit(1);
    QFile::rename(path + ".part.mp4", path);
    return path;
}
}  // namespace

QString Film(int seconds) {
    const QString base = BaseFilm();
    if (seconds <= 12) return base;
    const QString path = Beside(QStringLiteral("gif-film-1080p-g250-%1s.mp4").arg(seconds));
    if (QFile::exists(path)) return path;
    // The loop count is seconds / 12 + 1, and -t then cuts the result. For 500 s the count is 42,
    // which covers at least 504 s of input.
    if (!RunTool("ffmpeg", {"-v", "error", "-y", "-stream_loop", QString::number(seconds / 12 + 1), "-i", base,
                            "-t", QString::number(seconds), "-c", "copy", path + ".part.mp4"}))
        std::exit(1);
    QFile::rename(path + ".part.mp4", path);
    return path;
}

std::vector<std::vector<std::uint8_t>> SceneFrames(const QString &film, int count, int side) {
    QProcess p;
    // select keeps every 25th frame, one a second at 25 fps, and crop takes the top-left ih x ih
    // square. Nearest-neighbour scaling then keeps source pixels unblended.
    p.start("ffmpeg", {"-v", "error", "-i", film, "-vf",
                       QStringLiteral("select=not(mod(n\\,25)),crop=ih:ih:0:0,scale=%1:%1:flags=neighbor").arg(side),
                       "-frames:v", QString::number(count), "-vsync", "0", "-f", "rawvideo", "-pix_fmt", "bgr24",
                       "-"});
    p.waitForFinished(600000);
    const QByteArray all = p.readAllStandardOutput();
    // For side 200, frames are cut from stdout in 120000-byte pieces, and a trailing partial piece
    // is dropped. Any count other than the one requested ends the program.
    const qsizetype frameBytes = qsizetype(side) * side * 3;
    std::vector<std::vector<std::uint8_t>> frames;
    for (qsizetype at = 0; at + frameBytes <= all.size(); at += frameBytes)
        frames.emplace_back(all.constData() + at, all.constData() + at + frameBytes);
    if (int(frames.size()) != count) {
        std::fprintf(stderr, "expected %d frames, got %zu\n", count, frames.size());
        std::exit(1);
    }
    return frames;
}

}  // namespace bench
