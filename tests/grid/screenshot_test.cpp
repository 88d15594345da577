// What the user sees of a playing 3 x 3 grid: a picture in every cell rectangle, black between.
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <cmath>
#include <cstring>

#include "grid_fixture.h"

using namespace tessaly;
using gridtest::GridWindow;
using namespace std::chrono_literals;

namespace {
bool IsBlack(QRgb c) { return qRed(c) < 24 && qGreen(c) < 24 && qBlue(c) < 24; }

// Distinct colours (to 3 bits a channel) in a rectangle: a test picture has many, a blank
// window one.
int Colours(const QImage &img, const QRect &r) {
    QSet<int> seen;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) {
            const QRgb c = img.pixel(x, y);
            seen.insert((qRed(c) >> 5) << 6 | (qGreen(c) >> 5) << 3 | (qBlue(c) >> 5));
        }
    return static_cast<int>(seen.size());
}

double LitShare(const QImage &img, const QRect &r) {
    int lit = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2, ++all)
            if (!IsBlack(img.pixel(x, y))) ++lit;
    return all ? static_cast<double>(lit) / all : 0;
}
// The widget as a screen shows it: the colour bytes only, whatever the alpha byte holds.
QImage ScreenShot(QWidget *w) {
    const QImage grabbed = w->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return QImage(grabbed.constBits(), grabbed.width(), grabbed.height(), grabbed.bytesPerLine(), QImage::Format_RGB32)
        .copy();
}
// What the window last sent to the screen (not a fresh paint of its widgets).
QImage OnScreen(QWidget *window) {
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB888);
}
}  // namespace

TEST_F(GridWindow, AfterALoopThePausedGridShowsEveryCellsOwnPictureOnTheScreen) {
    // 3 x 3 of a 9 s film whose frames show their numbers: 1 s segments.
    constexpr int kFps = 25;
    form->resize(960, 640);
    OpenGrid(test::Video({.seconds = 9, .audioCodec = "", .numbered = true}));
    ASSERT_TRUE(OPENED);
    const int last = ITEMS - 1;
    double previous = 0;
    bool looped = false;
    for (int tick = 0; tick < 100 && !looped; ++tick) {
        test::Pump(100ms);
        form->Timer1Timer(nullptr);
        const double into = CellClockSeconds(last) - POSITION[last];
        looped = into < previous;
        previous = into;
    }
    ASSERT_TRUE(looped);
    form->Pause1Click(nullptr);
    ASSERT_TRUE(CellsSettled());
    // Each cell's rectangle on the screen ends up with the picture its own playback stands on,
    // one of its own segment's.
    std::vector<int> shown(ITEMS, -1);
    auto screenShowsEveryCellsPicture = [&] {
        const QImage screen = OnScreen(form.get());
        const double scale = screen.width() / static_cast<double>(form->width());
        bool all = true;
        for (int i = 0; i < ITEMS; ++i) {
            const QPoint at = form->Panel1->mapTo(form.get(), QPoint(_Left[i], _Top[i]));
            const QImage cell = screen.copy(QRect(at.x() * scale, at.y() * scale, _Width[i] * scale, _Height[i] * scale));
            std::vector<unsigned char> rows(std::size_t(cell.width()) * cell.height() * 3);
            for (int y = 0; y < cell.height(); ++y)
                std::memcpy(rows.data() + std::size_t(y) * cell.width() * 3, cell.constScanLine(y), cell.width() * 3);
            shown[i] = test::FrameNumberIn(rows.data(), cell.width(), cell.height());
            all = all && shown[i] == static_cast<int>(std::lround(CellSeconds(i) * kFps));
        }
        return all;
    };
    EXPECT_TRUE(test::WaitFor(screenShowsEveryCellsPicture, 10s));
    for (int i = 0; i < ITEMS; ++i) {
        EXPECT_GE(shown[i], std::lround(POSITION[i] * kFps)) << "cell " << i << " shows a picture before its segment";
        EXPECT_LE(shown[i], std::lround((POSITION[i] + DurationSec / ITEMS) * kFps)) << "cell " << i << " shows a picture after its segment";
    }
}

TEST_F(GridWindow, PlayingGridShowsAPictureInEveryCell) {
    form->resize(960, 640);
    OpenGrid(test::Video({.width = 640, .height = 360, .seconds = 12}));
    ASSERT_TRUE(OPENED);
    Poll(1200ms);
    QImage shot = ScreenShot(form->Panel1);
    const double scale = shot.width() / static_cast<double>(form->Panel1->width());
    auto scaled = [scale](QRect r) {
        return QRect(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale);
    };
    // On a loaded machine a cell's first picture may come later: it is waited for.
    test::WaitFor(
        [&] {
            shot = ScreenShot(form->Panel1);
            for (int i = 0; i < ITEMS; ++i)
                if (LitShare(shot, scaled(QRect(_Left[i], _Top[i], _Width[i], _Height[i]).adjusted(2, 2, -2, -2))) <= 0.5)
                    return false;
            return true;
        },
        20s);
    const QString out = qEnvironmentVariable("BUNDLE_TEST_TMP", QDir::tempPath()) + "/tessaly-grid-3x3.png";
    shot.save(out);
    for (int i = 0; i < ITEMS; ++i) {
        const QRect cell = scaled(QRect(_Left[i], _Top[i], _Width[i], _Height[i]).adjusted(2, 2, -2, -2));
        EXPECT_GT(LitShare(shot, cell), 0.5) << "cell " << i << " is dark; see " << out.toStdString();
        EXPECT_GE(Colours(shot, cell), 6) << "cell " << i << " shows no picture; see " << out.toStdString();
    }
    // The letterbox above the first row's pictures and the gap between columns stay black.
    EXPECT_EQ(LitShare(shot, scaled(QRect(_Left[0], 0, _Width[0], std::max(1, _Top[0] - 1)))), 0.0);
    EXPECT_EQ(LitShare(shot, scaled(QRect(_Left[0] + _Width[0] + 1, _Top[0], 1, _Height[0]))), 0.0);
}

TEST_F(GridWindow, SingleViewShowsThePictureCentredInItsPage) {
    form->resize(800, 760);
    OpenGrid(test::Video({.width = 640, .height = 360, .seconds = 12}));
    ASSERT_TRUE(OPENED);
    form->Pause1Click(nullptr);
    form->SetActivePage(2);
    CurrentSec = 5;
    form->Openone1Click(nullptr);
    form->FormResize(nullptr);
    Poll(800ms);
    const QImage shot = ScreenShot(form.get());
    const QString out = qEnvironmentVariable("BUNDLE_TEST_TMP", QDir::tempPath()) + "/tessaly-single-view.png";
    shot.save(out);
    const double scale = shot.width() / static_cast<double>(form->width());
    auto onForm = [&](QWidget *w, QRect r) {
        const QPoint at = w->mapTo(form.get(), r.topLeft());
        return QRect(at.x() * scale, at.y() * scale, r.width() * scale, r.height() * scale);
    };
    const QRect picture = form->Panel3->rect().adjusted(2, 2, -2, -2);
    EXPECT_GE(Colours(shot, onForm(form->Panel3, picture)), 6) << "no picture; see " << out.toStdString();
    ASSERT_GT(form->Panel3->y(), 2) << "a 16:9 film in a taller page leaves bands above and below";
    EXPECT_EQ(LitShare(shot, onForm(form->Panel6, QRect(0, 0, form->Panel6->width(), form->Panel3->y() - 1))), 0.0);
}
