// The preview frame on a real X server without a compositor: a screenshot of the desktop shows
// the red outline over the playing picture, the picture inside it, and a click inside the
// outline lands on the picture. Runs under its own virtual X server (xvfb-run -a).
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <iostream>

#include "tests/zoom/lensfold_fixture.h"
#include "zoom/PreviewGeometry.h"

// The X11 platform's session-bus and font libraries keep allocations for the life of the
// process; they are not ours to free.
extern "C" const char *__lsan_default_suppressions() { return "leak:libdbus-1\nleak:libfontconfig\n"; }

namespace lensfold {
namespace {
using namespace std::chrono_literals;

bool isRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }

int channelDistance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

using PreviewScreenshot = LensfoldWindows;

TEST_F(PreviewScreenshot, RedOutlineOverThePictureLetsClicksThrough) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    Form1->move(40, 40);
    Form1->resize(800, 520);
    openPlaying(test::Video({.width = 640, .height = 360, .fps = 25, .seconds = 10, .audioCodec = ""}), 10'000'000);
    Form1->Pause1Click(nullptr);
    Form1->Timer2Timer(nullptr);  // the aspect fit now, not in the middle of the checks
    SCALE = 50, XX = 30, YY = 40;  // the empty table leaves the zoom as it stands
    test::Pump(600ms);             // ticks place the frame; the picture settles
    ASSERT_TRUE(Form3->isVisible());

    const QRect frame = Form3->geometry();
    const QPoint panel = Form1->Panel2->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(frame.width(), int(Form1->Panel2->width() * 0.01 * 50));
    EXPECT_TRUE(QRect(panel, Form1->Panel2->size()).contains(frame));

    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString shot = test::ScratchDir("preview-screenshot") + "/desktop.png";
    screen.save(shot);
    std::cout << "screenshot: " << shot.toStdString() << std::endl;

    const QPoint mid = frame.center();
    // The outline, two pixels wide, on all four sides.
    for (const QPoint &p : {QPoint(frame.left(), mid.y()), QPoint(frame.left() + 1, mid.y()),
                            QPoint(frame.right(), mid.y()), QPoint(mid.x(), frame.top()),
                            QPoint(mid.x(), frame.bottom() - 1)})
        EXPECT_TRUE(isRed(screen.pixel(p))) << p.x() << "," << p.y();

    // Inside it the screen shows the picture, exactly as the video window draws it.
    const QImage picture = LensfoldWindows::picture()->grab().toImage();
    const QPoint pictureOrigin = LensfoldWindows::picture()->mapToGlobal(QPoint(0, 0));
    int same = 0, checked = 0;
    for (int y = frame.top() + 4; y < frame.bottom() - 4; y += 7)
        for (int x = frame.left() + 4; x < frame.right() - 4; x += 7) {
            ++checked;
            if (channelDistance(screen.pixel(x, y), picture.pixel(QPoint(x, y) - pictureOrigin)) < 24) ++same;
        }
    EXPECT_GT(same, checked * 9 / 10) << same << " of " << checked;

    // The window system puts a point inside the outline on the picture, the outline on the frame.
    EXPECT_EQ(QApplication::widgetAt(mid), LensfoldWindows::picture());
    EXPECT_EQ(QApplication::widgetAt(QPoint(frame.left(), mid.y())), Form3);

    // The frame follows the main window when it moves.
    Form1->move(120, 90);
    ASSERT_TRUE(test::WaitFor([&] { return Form1->Panel2->mapToGlobal(QPoint(0, 0)) != panel; }, 10s));
    const auto expected = [] {
        return PlaceSelection(Form1->Panel2->width(), Form1->Panel2->height())
            ->translated(Form1->Panel2->mapToGlobal(QPoint(0, 0)));
    };
    EXPECT_TRUE(test::WaitFor([&] { return Form3->geometry() == expected(); }, 10s));
    EXPECT_EQ(Form3->geometry(), expected());
}

}  // namespace
}  // namespace lensfold
