// The animated GIF writer, checked by decoding its files back with giflib's reader (and Qt's,
// as a second common reader).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/picture/AnimatedGif.h"
#include "platform/text/Exceptions.h"
#include "tests/support/gif_frames.h"
#include "tests/support/test_videos.h"

using picture::AnimatedGif;
using picture::BgrPixels;

namespace {

// A picture like a filmed one: soft gradients with fine detail over them, different per frame.
std::vector<std::uint8_t> FilmLikeFrame(int w, int h, int n) {
    // Builds a w by h picture as packed bytes in blue, green, red order, row after row, each
    // channel clamped to 0..255. Blue rises down the picture, green rises across it, and red falls
    // along the diagonal. The detail term adds a ripple of up to ±18, and n shifts both the
    // ripple's phase and the green level, so each n gives a different picture. For example, at
    // x=0, y=0, n=0 the ripple is 18·sin(0)·cos(0)=0 and the pixel is (40, 60, 200).
    std::vector<std::uint8_t> bgr(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double detail = 18 * std::sin(x * 0.9 + n) * std::cos(y * 0.7);
            std::uint8_t *p = &bgr[(std::size_t(y) * w + x) * 3];
            // Without the clamp, the ripple plus a large n could push a channel outside 0..255
            // before the cast to a byte.
            p[0] = std::uint8_t(std::clamp(40 + 180.0 * y / h + detail, 0.0, 255.0));
            // The 5·n term lifts green with each frame number, so frames far apart in n differ
            // even where the ripple matches.
            p[1] = std::uint8_t(std::clamp(60 + 150.0 * x / w - detail + 5 * n, 0.0, 255.0));
            p[2] = std::uint8_t(std::clamp(200 - 120.0 * (x + y) / (w + h) + detail, 0.0, 255.0));
        }
    return bgr;
}

// Rows are packed with no padding, so the stride is 3·w bytes. 3L makes the product a long before
// it is stored.
BgrPixels Pixels(const std::vector<std::uint8_t> &bgr, int w, int h) { return {bgr.data(), w, h, 3L * w}; }

// Swaps the first and third byte of each triple, so a source can be compared with the decoder's
// red, green, blue pixels. The input size must be a multiple of 3.
std::vector<std::uint8_t> ToRgb(const std::vector<std::uint8_t> &bgr) {
    std::vector<std::uint8_t> rgb(bgr.size());
    for (std::size_t i = 0; i < bgr.size(); i += 3) {
        rgb[i] = bgr[i + 2];
        rgb[i + 1] = bgr[i + 1];
        rgb[i + 2] = bgr[i];
    }
    return rgb;
}

QStringList FilesIn(const QString &dir) {
    // Hidden files are listed too, so a leftover dot-file from a failed save would show up in the
    // comparisons below.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(GifWriter, AnimationDecodesBackWithLoopDelaysAndCloseColours) {
    const QString dir = test::ScratchDir("gif-animation");
    const QString path = dir + "/scene.gif";
    AnimatedGif gif(200, 200);
    // A loop count of 0 is stored as 0 (checked below), and Qt reads it as endless.
    gif.SetLoopCount(0);
    std::vector<std::vector<std::uint8_t>> sources;
    for (int n = 0; n < 3; ++n) {
        // n·40 spreads the frames far apart in ripple phase and green level, so each decoded frame
        // can be told apart from the others by PSNR.
        sources.push_back(FilmLikeFrame(200, 200, n * 40));
        gif.AddFrame(Pixels(sources.back(), 200, 200), 25);
    }
    gif.SaveToFile(path);

    const test::DecodedGif decoded = test::DecodeGif(path);
    ASSERT_TRUE(decoded.ok) << decoded.error.toStdString();
    EXPECT_EQ(decoded.width, 200);
    EXPECT_EQ(decoded.height, 200);
    ASSERT_EQ(decoded.frames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const test::GifFrame &f = decoded.frames[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(f.delay, 25);
        // Only the first frame carries the loop extension.
        EXPECT_EQ(f.loopExtension, i == 0);
        EXPECT_EQ(f.transparentIndex, -1);
        EXPECT_EQ(std::tuple(f.left, f.top, f.width, f.height), std::tuple(0, 0, 200, 200));
        // Each frame is its own picture, close to its source and far from the others.
        const double own = test::Psnr(f.rgb.data(), ToRgb(sources[i]).data(), f.rgb.size());
        // Above 30 dB counts as close to its own source. Every other source must score at least 5
        // dB lower, so frames were not swapped or merged.
        EXPECT_GT(own, 30.0);
        for (std::size_t k = 0; k < 3; ++k)
            if (k != i) {
                EXPECT_LT(test::Psnr(f.rgb.data(), ToRgb(sources[k]).data(), f.rgb.size()), own - 5) << k;
            }
    }
    EXPECT_EQ(decoded.frames[0].loopCount, 0);

    QImageReader qt(path);
    EXPECT_EQ(qt.imageCount(), 3);
    // The file's count of 0 appears here as Qt's -1.
    EXPECT_EQ(qt.loopCount(), -1);  // Qt's way of saying "repeat without end"
    EXPECT_EQ(qt.read().size(), QSize(200, 200));
}

TEST(GifWriter, SingleFrameWithTransparentColour) {
    const QString path = test::ScratchDir("gif-single") + "/still.gif";
    std::vector<std::uint8_t> bgr = FilmLikeFrame(40, 30, 0);
    // Pure green is (0, 255, 0) in these bytes. No other pixel can reach 255 green: with n=0 and
    // w=40, green is at most 60 + 150·39/40 + 18 ≈ 224. So only the top row can match the
    // transparent colour.
    for (int x = 0; x < 40; ++x) {  // the top row in the colour that means "no pixel"
        bgr[x * 3] = 0;
        bgr[x * 3 + 1] = 255;
        bgr[x * 3 + 2] = 0;
    }
    AnimatedGif gif(40, 30);
    // The empty braces give the delay, which comes back as 0.
    gif.AddFrame(Pixels(bgr, 40, 30), {}, picture::PaletteColour{0, 255, 0});
    gif.SaveToFile(path);

    const test::DecodedGif decoded = test::DecodeGif(path);
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.frames.size(), 1u);
    EXPECT_FALSE(decoded.frames[0].loopExtension);
    EXPECT_EQ(decoded.frames[0].delay, 0);
    ASSERT_GE(decoded.frames[0].transparentIndex, 0);
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    // Row 0 must decode fully transparent and row 1 fully opaque.
    for (int x = 0; x < 40; ++x) EXPECT_EQ(qAlpha(image.pixel(x, 0)), 0) << x;
    for (int x = 0; x < 40; ++x) EXPECT_EQ(qAlpha(image.pixel(x, 1)), 255) << x;
}

// A save with no frames added still writes one frame, of colour index 0, marked transparent.
TEST(GifWriter, NoFramesGivesOneTransparentFrame) {
    const QString path = test::ScratchDir("gif-empty") + "/_.gif";
    AnimatedGif gif(200, 200);
    gif.SetLoopCount(0);
    gif.SaveToFile(path);
    const test::DecodedGif decoded = test::DecodeGif(path);
    ASSERT_TRUE(decoded.ok) << decoded.error.toStdString();
    EXPECT_EQ(decoded.width, 200);
    ASSERT_EQ(decoded.frames.size(), 1u);
    EXPECT_EQ(decoded.frames[0].transparentIndex, 0);
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.size(), QSize(200, 200));
    EXPECT_EQ(qAlpha(image.pixel(100, 100)), 0);
}

TEST(GifWriter, FileHasTheUsualPermissions) {
    const QString path = test::ScratchDir("gif-mode") + "/mode.gif";
    // Under umask 022 the usual mode is 0644, which the check below expects exactly.
    const mode_t old = ::umask(022);
    AnimatedGif gif(8, 8);
    const std::vector<std::uint8_t> bgr = FilmLikeFrame(8, 8, 0);
    gif.AddFrame(Pixels(bgr, 8, 8), 25);
    gif.SaveToFile(path);
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(GifWriter, FailedWriteKeepsThePreviousFileAndLeavesNoPart) {
    const QString dir = test::ScratchDir("gif-full");
    const QString path = dir + "/scene.gif";
    // Known contents, so the test can show that a failed save leaves the old file byte for byte.
    test::WriteBytes(path, "previous");

    AnimatedGif gif(200, 200);
    for (int n = 0; n < 4; ++n) {
        const std::vector<std::uint8_t> bgr = FilmLikeFrame(200, 200, n);
        gif.AddFrame(Pixels(bgr, 200, 200), 25);
    }
    // A file size limit stands in for a full disk: writes beyond it fail with an error.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // By default, going over RLIMIT_FSIZE sends SIGXFSZ, which ends the process. Ignoring the
    // signal makes the write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 4096 bytes is far below four 200 by 200 frames, so the save cannot finish.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        gif.SaveToFile(path);
    } catch (const EFCreateError &e) {
        threw = true;
        // The error message must name the path being saved.
        EXPECT_TRUE(e.Message.contains(path));
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    EXPECT_EQ(test::ReadBytes(path), QByteArray("previous"));
    // Only the target remains: no partial or temporary file is left next to it.
    EXPECT_EQ(FilesIn(dir), QStringList{"scene.gif"});

    // Into a folder that does not exist: the platform's error, nothing made.
    EXPECT_THROW(gif.SaveToFile(dir + "/missing/scene.gif"), EFCreateError);
    // Replacing works once the write can complete.
    gif.SaveToFile(path);
    // The same gif object can be saved again after the failures and still holds its four frames.
    EXPECT_EQ(test::DecodeGif(path).frames.size(), 4u);
    EXPECT_EQ(FilesIn(dir), QStringList{"scene.gif"});
}

TEST(GifWriter, RejectsSizesTheFormatCannotHold) {
    // 65536 is one past the largest value the format's 16-bit width field can hold. Zero and
    // negative sizes are refused too.
    for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-1, 5}, {65536, 1}}) {
        EXPECT_THROW(AnimatedGif(w, h), Exception) << w << "x" << h;
    }
    AnimatedGif gif(10, 10);
    const std::vector<std::uint8_t> bgr = FilmLikeFrame(11, 10, 0);
    // A frame 11 pixels wide does not fit the 10-pixel-wide animation.
    EXPECT_THROW(gif.AddFrame(Pixels(bgr, 11, 10)), Exception);
}
