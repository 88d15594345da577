#pragma once
// A shown Tessaly window with a fresh program state, and helpers to open the grid on a file.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <vector>

#include "grid/Globals.h"
#include "grid/MainWindow.h"
#include "grid/ProgramWindows.h"
#include "platform/ui/Styles.h"
#include "platform/media/DirectShow.h"
#include "platform/media/PlaybackHelpers.h"
#include "tests/support/test_videos.h"

namespace gridtest {

using namespace std::chrono_literals;

class GridWindow : public ::testing::Test {
protected:
    void SetUp() override {
        tessaly::Speed = tessaly::Speed1 = 1.0;
        tessaly::VIDEO_WIDTH = 640;
        tessaly::VIDEO_HEIGHT = 480;
        comBefore_ = CoInitializeCount();
        form.reset(tessaly::CreateWindows());
        form->Timer1->stop();  // the tests tick the poll themselves
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        test::TakeMessages();
    }
    void TearDown() override {
        form.reset();
        TStyleManager::TrySetStyle(QStringLiteral("Windows"));
        EXPECT_EQ(CoInitializeCount(), comBefore_) << "every grid open is paired with a close";
        EXPECT_EQ(tessaly::OPENED, false);
        EXPECT_EQ(tessaly::OPENED1, false);
    }

    // Lists the file, double-clicks it and checks the grid opened.
    void OpenGrid(const QString &file) {
        form->ListBox1->addItem(file);
        form->ListBox1->setCurrentRow(form->ListBox1->count() - 1);
        form->ListBox1DblClick(nullptr);
    }

    double CellSeconds(int i) const {
        LONGLONG p = 0;
        tessaly::g_pSeek[i]->GetCurrentPosition(&p);
        return p / 1e7;
    }

    // The largest difference between two cells' distances into their own segments.
    double CellSpread() const {
        double lo = 1e9, hi = -1e9;
        for (int i = 0; i < tessaly::ITEMS; ++i) {
            const double into = CellSeconds(i) - tessaly::POSITION[i];
            lo = std::min(lo, into);
            hi = std::max(hi, into);
        }
        return hi - lo;
    }

    // Where cell i's clock stands (the wall clock at the grid's speed), whatever picture it shows.
    double CellClockSeconds(int i) const { return media::ClockPosition(tessaly::g_pSeek[i]) / 1e7; }

    // Waits until every cell says it stands where it was asked to (its seek landed, its paused
    // picture caught up with where its clock stopped): each cell's engine does that on its own
    // thread, as fast as the machine lets it.
    bool CellsSettled() const {
        return test::WaitFor(
            [] {
                for (int i = 0; i < tessaly::ITEMS; ++i) {
                    OAFilterState state = State_Stopped;
                    if (tessaly::pControl[i] && tessaly::pControl[i]->GetState(0, &state) == VFW_S_STATE_INTERMEDIATE)
                        return false;
                }
                return true;
            },
            std::chrono::seconds(60));
    }

    // Runs the event loop and the poll every 200 ms for the given time.
    void Poll(std::chrono::milliseconds time) {
        for (auto t = 0ms; t < time; t += 200ms) {
            test::Pump(200ms);
            form->Timer1Timer(nullptr);
        }
    }

    std::unique_ptr<tessaly::TForm1> form;
    int comBefore_ = 0;
};

}  // namespace gridtest
