// Lensbake's window on a real X server with a window manager, which places a window that does
// not ask for a place of its own where it likes (openbox: the top-left corner): the window
// stands in the middle of the screen. Runs under its own virtual X server (xvfb-run -a).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "outside/lensbake/ProgressWindow.h"
#include "tests/support/test_videos.h"
#include "tests/support/window_manager.h"

extern "C" const char *__lsan_default_suppressions() { return "leak:libdbus-1\nleak:libfontconfig\n"; }

namespace lensbake {
namespace {
using namespace std::chrono_literals;

TEST(LensbakeWindow, OpensInTheMiddleOfTheScreen) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QProcess *manager = test::StartWindowManager();
    ASSERT_NE(manager, nullptr) << "openbox is needed for this test";
    {
        // A render that lasts some seconds; it is cancelled once the place is seen.
        const QString dir = test::ScratchDir("lensbake-window");
        QByteArray project("\xEF\xBB\xBF");
        for (const QString &l : QStringList{"Lensfold Project File (Version 1.0)",
                                            test::Video({.width = 640, .height = 480, .fps = 25, .seconds = 20}),
                                            dir + "/r.mp4", "", "H264", "2", "640", "480"})
            project += l.toUtf8() + "\r\n";
        test::WriteBytes(dir + "/p.lfq", project);
        ProgressWindow window(dir + "/p.lfq");
        window.show();
        ASSERT_TRUE(test::WaitFor([&] { return window.frameGeometry() != window.geometry(); }, 20s));
        test::Pump(300ms);  // the window manager's last word on the place
        const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
        EXPECT_LE((window.frameGeometry().center() - middle).manhattanLength(), 12)
            << window.frameGeometry().x() << "," << window.frameGeometry().y();
        window.CancelButton->click();
        ASSERT_TRUE(test::WaitFor([&] { return !window.isVisible(); }, 60s));
    }
    test::StopWindowManager(manager);
}

}  // namespace
}  // namespace lensbake
