// Lensfold on a real X server with a window manager (openbox, started here) and no compositor:
// a screenshot of the desktop shows the red outline over the playing picture and the picture
// inside it, the pointer passes through the outline to the picture, a dialog or a menu over the
// outline hides it, and the points window docks by its frame. Runs under its own virtual X
// server (xvfb-run -a).
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <iostream>

#include "tests/support/window_manager.h"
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

QImage desktop(const QString &name) {
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString shot = test::ScratchDir("preview-screenshot-" + name) + "/desktop.png";
    screen.save(shot);
    std::cout << "screenshot: " << shot.toStdString() << std::endl;
    return screen;
}

int redPixelsIn(const QImage &screen, const QRect &area) {
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) red += isRed(screen.pixel(x, y));
    return red;
}

class Desktop : public LensfoldWindows {
public:
    static void SetUpTestSuite() {
        windowManager = test::StartWindowManager();
        ASSERT_NE(windowManager, nullptr) << "openbox is needed for this test";
    }
    static void TearDownTestSuite() { test::StopWindowManager(windowManager); }

protected:
    void SetUp() override {
        LensfoldWindows::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        // The window manager has framed the main window.
        ASSERT_TRUE(test::WaitFor([] { return Form1->frameGeometry() != Form1->geometry(); }, 20s));
    }
    // The outline in screen coordinates.
    static QRect outline() { return QRect(Form3->mapToGlobal(QPoint(0, 0)), Form3->size()); }
    static QProcess *windowManager;
};
QProcess *Desktop::windowManager = nullptr;

TEST_F(Desktop, RedOutlineOverThePictureLetsThePointerThrough) {
    Form1->move(40, 40);
    Form1->resize(800, 520);
    openPlaying(test::Video({.width = 640, .height = 360, .fps = 25, .seconds = 10, .audioCodec = ""}), 10'000'000);
    Form1->Pause1Click(nullptr);
    Form1->Timer2Timer(nullptr);  // the aspect fit now, not in the middle of the checks
    SCALE = 50, XX = 30, YY = 40;  // the empty table leaves the zoom as it stands
    test::Pump(600ms);             // ticks place the frame; the picture settles
    ASSERT_TRUE(Form3->isVisible());

    const QRect frame = outline();
    const QPoint panel = Form1->Panel2->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(frame.width(), int(Form1->Panel2->width() * 0.01 * 50));
    EXPECT_TRUE(QRect(panel, Form1->Panel2->size()).contains(frame));

    const QImage screen = desktop("outline");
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

    // The pointer finds the picture inside the outline and on the outline itself.
    EXPECT_EQ(QApplication::widgetAt(mid), LensfoldWindows::picture());
    EXPECT_EQ(QApplication::widgetAt(QPoint(frame.left(), mid.y())), LensfoldWindows::picture());

    // The frame goes with the panel when the window moves.
    Form1->move(120, 90);
    ASSERT_TRUE(test::WaitFor([&] { return Form1->Panel2->mapToGlobal(QPoint(0, 0)) != panel; }, 10s));
    test::Pump(200ms);
    EXPECT_EQ(Form3->geometry(), *PlaceSelection(Form1->Panel2->width(), Form1->Panel2->height()));
    EXPECT_EQ(outline().topLeft() - Form1->Panel2->mapToGlobal(QPoint(0, 0)), Form3->geometry().topLeft());
}

// A dialog of the program and a menu stand above the outline: none of its red shows on them.
TEST_F(Desktop, DialogsAndMenusHideTheOutline) {
    Form1->move(40, 40);
    Form1->resize(800, 520);
    openPlaying(test::Video({.width = 640, .height = 360, .fps = 25, .seconds = 10, .audioCodec = ""}), 10'000'000);
    Form1->Pause1Click(nullptr);
    Form1->Timer2Timer(nullptr);
    SCALE = 90, XX = 50, YY = 50;
    test::Pump(600ms);
    ASSERT_TRUE(Form3->isVisible());
    const QRect frame = outline();

    Form4->move(frame.left() - 30, frame.top() + 40);
    Form4->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form4));
    test::Pump(600ms);  // ticks place the outline again while the dialog is up
    QRect dialog = Form4->frameGeometry();
    ASSERT_TRUE(dialog.intersects(frame));
    EXPECT_EQ(redPixelsIn(desktop("dialog"), dialog.intersected(QGuiApplication::primaryScreen()->geometry())), 0);
    Form4->hide();

    QMenu menu;
    for (int i = 0; i < 12; ++i) menu.addAction(QStringLiteral("Пункт %1").arg(i));
    menu.popup(QPoint(frame.left() - 20, frame.top() + 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    test::Pump(600ms);
    const QRect shown = menu.geometry();
    ASSERT_TRUE(shown.intersects(frame));
    EXPECT_EQ(redPixelsIn(desktop("menu"), shown), 0);
    menu.close();
}

// The points window docks once, 10 px right of the main window and its frame 50 px below the
// main window's frame, as the window manager frames both.
TEST_F(Desktop, PointsWindowDocksByItsFrame) {
    Form1->move(60, 50);
    ASSERT_TRUE(test::WaitFor([] { return Form1->frameGeometry().topLeft() == QPoint(60, 50); }, 10s));
    Form2->Timer1Timer(nullptr);
    Form2->show();
    ASSERT_TRUE(test::WaitFor([] { return Form2->frameGeometry() != Form2->geometry(); }, 20s));
    test::Pump(300ms);  // the window manager's last word on the place
    const QRect main = Form1->frameGeometry();
    EXPECT_EQ(Form2->frameGeometry().topLeft(), QPoint(main.left() + main.width() + 10, main.top() + 50));
}

}  // namespace
}  // namespace lensfold
