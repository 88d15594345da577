// A small picture's scaler: what the window shows of a decoded picture, halved by blocks first
// where the picture is many times the window's size.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/leanplayer/PictureScaler.h"

namespace {
struct FrameFree {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

// A planar 4:2:0 picture whose samples the functions give, by position in their own plane.
Frame Picture(int width, int height, std::function<int(int, int)> y, std::function<int(int, int)> u,
              std::function<int(int, int)> v, AVColorSpace colours = AVCOL_SPC_UNSPECIFIED) {
    Frame f(av_frame_alloc());
    f->width = width;
    f->height = height;
    f->format = AV_PIX_FMT_YUV420P;
    f->colorspace = colours;
    EXPECT_EQ(av_frame_get_buffer(f.get(), 0), 0);
    const std::function<int(int, int)> *planes[] = {&y, &u, &v};
    for (int p = 0; p < 3; ++p) {
        const int w = p ? (width + 1) / 2 : width, h = p ? (height + 1) / 2 : height;
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x) f->data[p][row * f->linesize[p] + x] = std::uint8_t((*planes[p])(x, row));
    }
    return f;
}

std::function<int(int, int)> Flat(int value) {
    return [value](int, int) { return value; };
}

// The same picture scaled in one pass by the FFmpeg scaler's area average.
QImage DirectlyScaled(const AVFrame *f, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    SwsContext *context = sws_getContext(f->width, f->height, AVPixelFormat(f->format), size.width(), size.height(),
                                         AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr);
    sws_setColorspaceDetails(context, sws_getCoefficients(SWS_CS_ITU709), 0, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                             1 << 16, 1 << 16);
    std::uint8_t *planes[] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(context, f->data, f->linesize, 0, f->height, planes, strides);
    sws_freeContext(context);
    return image;
}
}  // namespace

TEST(PictureScaler, ShowsThePictureAtTheWindowsSizeInItsOwnColours) {
    struct Case {
        const char *what;
        int width, height;
        QSize window;
        int y, u, v;  // a flat picture
        QRgb expected;
    } cases[] = {
        {"HD red (709), halved twice", 1280, 720, {262, 147}, 63, 102, 240, qRgb(255, 0, 0)},
        {"HD green (709), halved once", 1920, 1080, {700, 394}, 173, 42, 26, qRgb(0, 255, 0)},
        {"SD red (601), not halved", 640, 360, {400, 225}, 81, 90, 240, qRgb(255, 0, 0)},
        {"an odd size, halved", 642, 362, {151, 85}, 41, 240, 110, qRgb(0, 0, 255)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Frame f = Picture(c.width, c.height, Flat(c.y), Flat(c.u), Flat(c.v));
        media::PictureScaler scaler;
        QImage shown;
        ASSERT_TRUE(scaler.Draw(f.get(), c.window, shown));
        ASSERT_EQ(shown.size(), c.window);
        for (const QPoint at : {QPoint(0, 0), QPoint(c.window.width() / 2, c.window.height() / 2),
                                QPoint(c.window.width() - 1, c.window.height() - 1)}) {
            const QRgb got = shown.pixel(at);
            EXPECT_LE(std::abs(qRed(got) - qRed(c.expected)), 8) << at.x() << "," << at.y();
            EXPECT_LE(std::abs(qGreen(got) - qGreen(c.expected)), 8) << at.x() << "," << at.y();
            EXPECT_LE(std::abs(qBlue(got) - qBlue(c.expected)), 8) << at.x() << "," << at.y();
        }
    }
}

TEST(PictureScaler, HalvingFirstLooksAsTheAreaMeanInOnePass) {
    // Gradients in every plane, and a sharp edge across the middle: any plane, row or column
    // put in the wrong place shows as a difference.
    const Frame f = Picture(
        1280, 720, [](int x, int y) { return x < 640 ? 16 + (x + y) / 10 : 235 - y / 4; },
        [](int x, int) { return 64 + x / 5; }, [](int, int y) { return 200 - y / 3; }, AVCOL_SPC_BT709);
    auto difference = [](QRgb a, QRgb b) {
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
    };
    // An odd width is drawn from the next even one: its columns may stand up to half a pixel
    // from the one-pass scaler's, so the sharp edge is looked for within a column of its place.
    for (const QSize window : {QSize(262, 147), QSize(310, 174), QSize(160, 90), QSize(261, 146), QSize(427, 240)}) {
        SCOPED_TRACE(window.width());
        media::PictureScaler scaler;
        QImage shown;
        ASSERT_TRUE(scaler.Draw(f.get(), window, shown));
        ASSERT_EQ(shown.size(), window);
        const QImage reference = DirectlyScaled(f.get(), window);
        const int reach = window.width() % 2;
        int worst = 0;
        long long total = 0;
        for (int y = 0; y < window.height(); ++y)
            for (int x = 0; x < window.width(); ++x) {
                total += difference(shown.pixel(x, y), reference.pixel(x, y));
                int nearest = 255;
                for (int near = std::max(0, x - reach); near <= std::min(window.width() - 1, x + reach); ++near)
                    nearest = std::min(nearest, difference(shown.pixel(x, y), reference.pixel(near, y)));
                worst = std::max(worst, nearest);
            }
        EXPECT_LT(double(total) / (window.width() * window.height()), 3.0) << "mean difference";
        EXPECT_LE(worst, 48) << "largest difference (at the sharp edge)";
    }
    // The same scaler draws a new size as asked.
    media::PictureScaler scaler;
    QImage shown;
    ASSERT_TRUE(scaler.Draw(f.get(), {262, 147}, shown));
    ASSERT_TRUE(scaler.Draw(f.get(), {131, 73}, shown));
    EXPECT_EQ(shown.size(), QSize(131, 73));
}

TEST(PictureScaler, EachBlockOfThePictureBecomesItsMean) {
    // Blocks of uneven means, each block's samples above and below its mean in turn: halved or
    // quartered, the picture must look as the picture of the means alone at the window's size,
    // sample for sample (a block or a run of them summed wrong or put in the wrong place differs).
    auto mean = [](int bx, int by, unsigned salt) {
        return int(40 + (unsigned(bx) * 73u + unsigned(by) * 151u + salt) * 2654435761u % 171u);
    };
    struct Case {
        int width, height, block;
    };
    for (const Case c : {Case{1920, 1080, 4}, Case{1280, 720, 4}, Case{1280, 720, 2}, Case{1928, 1084, 4}}) {
        SCOPED_TRACE(c.width);
        const QSize window(c.width / c.block, c.height / c.block);
        auto uneven = [&](unsigned salt) {
            return [=](int x, int y) { return mean(x / c.block, y / c.block, salt) + ((x + y) % 2 ? 9 : -9); };
        };
        auto means = [&](unsigned salt) { return [=](int x, int y) { return mean(x, y, salt); }; };
        const Frame picture = Picture(c.width, c.height, uneven(0), uneven(5), uneven(11), AVCOL_SPC_BT709);
        const Frame reduced = Picture(window.width(), window.height(), means(0), means(5), means(11), AVCOL_SPC_BT709);
        media::PictureScaler scaler;
        QImage shown, expected;
        ASSERT_TRUE(scaler.Draw(picture.get(), window, shown));
        ASSERT_TRUE(media::PictureScaler().Draw(reduced.get(), window, expected));
        int differing = 0;
        for (int y = 0; y < window.height(); ++y)
            for (int x = 0; x < window.width(); ++x) differing += shown.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}
