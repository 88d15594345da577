// Every program's windows, made by the program's own start under its named style, show the
// form font in every control: a style sheet rule must not put a control back on the
// application's font.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QTest>
#include <QUuid>

#include "grid/MainWindow.h"
#include "grid/ProgramWindows.h"
#include "platform/ui/Styles.h"
#include "platform/ui/WindowLook.h"
#include "scenes/DatabaseExportWindow.h"
#include "scenes/GifExportWindow.h"
#include "scenes/Globals.h"
#include "scenes/MainWindow.h"
#include "scenes/SceneDialog.h"
#include "scenes/SceneTable.h"
#include "scenes/ProgramWindows.h"
#include "tabs/MainWindow.h"
#include "tabs/ProgramWindows.h"
#include "tests/support/test_videos.h"
#include "zoom/Globals.h"
#include "zoom/MainWindow.h"
#include "zoom/PointsWindow.h"
#include "zoom/ProgramWindows.h"

namespace {

// Set either points or pixels; a field left at zero is not checked.
struct ExpectedFont {
    int points = 0;  // or
    int pixels = 0;
};

// The window and each control whose window it is (another window it owns is checked on its own).
void expectWindowFont(QWidget *window, ExpectedFont expected) {
    // The expected family is whatever InstalledFontFamily gives for "Tahoma", not the literal
    // name.
    const QString family = InstalledFontFamily(QStringLiteral("Tahoma"));
    // Showing the window and waiting until it is exposed lets style sheets take effect before
    // fonts are read.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // findChildren searches recursively, and the window itself is added at the front so it is
    // checked too.
    QList<QWidget *> controls = window->findChildren<QWidget *>();
    controls.prepend(window);
    int checked = 0;
    for (QWidget *w : controls) {
        // Skips controls that belong to another top-level window, such as an owned dialog; that
        // window is checked by its own call.
        if (w->window() != window) continue;
        // Polishing applies the style sheet now, so font() returns the font the control will
        // actually show.
        w->ensurePolished();
        const QFont font = w->font();
        const QString where = QStringLiteral("%1 %2 in %3")
                                  .arg(QLatin1String(w->metaObject()->className()), w->objectName(),
                                       window->windowTitle());
        EXPECT_EQ(font.family(), family) << where.toStdString();
        if (expected.points) {
            EXPECT_EQ(font.pointSize(), expected.points) << where.toStdString();
        }
        if (expected.pixels) {
            // QFontInfo gives the pixel size the font resolves to, which works even when the font
            // was set in points.
            EXPECT_EQ(QFontInfo(font).pixelSize(), expected.pixels) << where.toStdString();
        }
        ++checked;
    }
    // Requiring more than three checked widgets catches a window whose controls were never created
    // or were all skipped.
    EXPECT_GT(checked, 3) << window->windowTitle().toStdString();
}

class WindowLook : public ::testing::Test {
protected:
    // Messages left over from earlier tests are collected before this test starts.
    void SetUp() override { test::TakeMessages(); }
    void TearDown() override {
        TStyleManager::TrySetStyle(QStringLiteral("Windows"));
        test::TakeMessages();
    }
};

TEST_F(WindowLook, EpisodraWindowsUnderItsStyle) {
    episodra::TForm1 *main = episodra::CreateWindows();
    // The program's own start-up selects its style, so the name is checked before any font.
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Smokey Quartz Kamri");
    // The main window is checked in pixels, while the other windows are checked in points.
    expectWindowFont(main, {.pixels = 11});
    expectWindowFont(episodra::Form2, {.points = 8});
    expectWindowFont(episodra::Form3, {.points = 8});
    expectWindowFont(episodra::Form4, {.points = 8});
    expectWindowFont(episodra::Form5, {.points = 8});
    episodra::DestroyWindows();
}

TEST_F(WindowLook, LensfoldMainAndPointsWindows) {
    lensfold::TForm1 *main = lensfold::CreateWindows();
    expectWindowFont(main, {.points = 8});
    expectWindowFont(lensfold::Form2, {.points = 8});
    lensfold::DestroyWindows();
}

TEST_F(WindowLook, FlipdeckWindowUnderItsStyle) {
    const QString folder = test::ScratchDir(QStringLiteral("flipdeck-look"));
    // Ten characters of a fresh UUID keep this instance name apart from other runs and from the
    // About box test.
    const QString instance = QStringLiteral("look") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    flipdeck::TForm1 *main = flipdeck::CreateWindows({instance}, folder);
    ASSERT_NE(main, nullptr);
    // Flipdeck's start-up switches to its own style, just as Episodra's and Tessaly's do.
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Lavender Classico");
    expectWindowFont(main, {.points = 8});
    flipdeck::DestroyWindows();
}

TEST_F(WindowLook, TessalyWindowUnderItsStyle) {
    tessaly::TForm1 *main = tessaly::CreateWindows();
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Cyan Dusk");
    expectWindowFont(main, {.points = 8});
    tessaly::DestroyWindows();
}
}  // namespace
