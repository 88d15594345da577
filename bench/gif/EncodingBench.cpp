/*
 * Times this program's own GIF encoder against an ffmpeg palettegen/paletteuse pipeline on the
 * same square scene frames, then compares the quality of the two results. CompareEncoding takes
 * BGR frames from SceneFrames and writes them once as a headerless raw file for ffmpeg. Each round
 * then runs one encode of each kind. Both GIFs left by the last round are decoded and scored
 * against the source frames by MeanPsnr. Times are medians over the rounds, and every printed
 * ratio is ours divided by ffmpeg's.
 */
#include "bench/gif/EncodingBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "bench/gif/Film.h"
#include "platform/picture/AnimatedGif.h"
#include "tests/support/gif_frames.h"

namespace bench {
namespace {

constexpr int kSide = 200;
constexpr int kFrames = 10;
constexpr int kRounds = 7;

using Frames = std::vector<std::vector<std::uint8_t>>;

// The vector is taken by value, so sorting leaves the caller's copy alone; with kRounds = 7 the
// index is 3, the exact middle, and an empty vector must not be passed.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void EncodeOurs(const Frames &frames, const QString &path) {
    picture::AnimatedGif gif(kSide, kSide);
    gif.SetLoopCount(0);
    // Each frame is packed BGR with a row stride of 3 * kSide bytes, 600 for 200 pixels, and every
    // frame gets the same delay value of 25.
    for (const auto &f : frames) gif.AddFrame({f.data(), kSide, kSide, 3L * kSide}, 25);
    gif.SaveToFile(path);
}

bool EncodeFfmpeg(const QString &raw, const QString &path) {
    // The raw input has no header, so its pixel format, size and rate are all given here. The
    // split lets palettegen build one palette from all frames, and paletteuse then maps every
    // frame through it.
    return RunTool("ffmpeg", {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s",
                              QStringLiteral("%1x%1").arg(kSide), "-r", "4", "-i", raw, "-filter_complex",
                              "[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse", "-loop", "0", path});
}

// Mean PSNR of the decoded frames against the exact source frames.
double MeanPsnr(const QString &gifPath, const Frames &frames) {
    // A failed decode or a wrong frame count yields 0, which then shows in the printed PSNR and
    // ratio.
    const test::DecodedGif gif = test::DecodeGif(gifPath);
    if (!gif.ok || gif.frames.size() != frames.size()) {
        std::fprintf(stderr, "%s: %zu frames decoded\n", qPrintable(gifPath), gif.frames.size());
        return 0;
    }
    double sum = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        std::vector<std::uint8_t> rgb(frames[i].size());
        // The source frames are BGR and are compared as RGB, so bytes 0 and 2 of each pixel are
        // swapped before scoring.
        for (std::size_t k = 0; k < rgb.size(); k += 3) {
            rgb[k] = frames[i][k + 2];
            rgb[k + 1] = frames[i][k + 1];
            rgb[k + 2] = frames[i][k];
        }
        sum += test::Psnr(gif.frames[i].rgb.data(), rgb.data(), rgb.size());
    }
    return sum / double(frames.size());
}

}  // namespace

void CompareEncoding(const QString &film) {
    const Frames frames = SceneFrames(film, kFrames, kSide);
    const QString dir = QCoreApplication::applicationDirPath() + "/gif-work";
    QDir().mkpath(dir);
    const QString raw = dir + "/scene.bgr";
    QFile out(raw);
    out.open(QIODevice::WriteOnly);
    // This makes one contiguous file in which frame i starts at i * 200 * 200 * 3, that is i *
    // 120000 bytes, which matches the -s and -pix_fmt that EncodeFfmpeg passes.
    for (const auto &f : frames) out.write(reinterpret_cast<const char *>(f.data()), qint64(f.size()));
    out.close();

    // Alternating rounds, so that the changing load of a shared machine falls on both alike.
    std::vector<double> ours, theirs;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        EncodeOurs(frames, dir + "/ours.gif");
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        // A failed ffmpeg run ends the whole benchmark with status 1.
        if (!EncodeFfmpeg(raw, dir + "/ffmpeg.gif")) std::exit(1);
        theirs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // Each round overwrites both GIFs, so only the last round's files are scored.
    const double psnrOurs = MeanPsnr(dir + "/ours.gif", frames);
    const double psnrTheirs = MeanPsnr(dir + "/ffmpeg.gif", frames);
    const double msOurs = Median(ours), msTheirs = Median(theirs);

    std::printf("GIF of a %d-frame scene, %dx%d frames from %s (median of %d rounds)\n", kFrames, kSide, kSide,
                qPrintable(QFileInfo(film).fileName()), kRounds);
    std::printf("%-28s %10s %10s %8s\n", "", "ours", "ffmpeg", "ratio");
    // A ratio below 1 means ours is faster: 40 ms against 100 ms prints 0.40.
    std::printf("%-28s %10.1f %10.1f %8.2f  (goal <= 0.50)\n", "encoding time, ms", msOurs, msTheirs,
                msOurs / msTheirs);
    std::printf("%-28s %10.2f %10.2f %8.2f  (goal >= 1.00, ours >= 34 dB)\n", "mean PSNR, dB", psnrOurs,
                psnrTheirs, psnrOurs / psnrTheirs);
    std::printf("%-28s %10lld %10lld\n", "file size, bytes", QFileInfo(dir + "/ours.gif").size(),
                QFileInfo(dir + "/ffmpeg.gif").size());
}

}  // namespace bench
