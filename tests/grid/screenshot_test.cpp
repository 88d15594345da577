// What the user sees of a playing 3 x 3 grid: a picture in every cell rectangle, black between.
#include <QDir>
#include <QImage>
#include <QSet>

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
}  // namespace

TEST_F(GridWindow, PlayingGridShowsAPictureInEveryCell) {
    form->resize(960, 640);
    OpenGrid(test::Video({.width = 640, .height = 360, .seconds = 12}));
    ASSERT_TRUE(OPENED);
    Poll(1200ms);
    const QImage shot = ScreenShot(form->Panel1);
    const QString out = qEnvironmentVariable("BUNDLE_TEST_TMP", QDir::tempPath()) + "/tessaly-grid-3x3.png";
    shot.save(out);
    const double scale = shot.width() / static_cast<double>(form->Panel1->width());
    auto scaled = [scale](QRect r) {
        return QRect(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale);
    };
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
