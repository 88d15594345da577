// The grid on the real engine: opening, failing, looping together, seeking, sizes, pages.
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QSlider>
#include <algorithm>
#include <thread>
#include <vector>

#include "grid/GridCells.h"

#include "grid_fixture.h"
#include "platform/media/OneMoment.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TStatusBar.h"

using namespace tessaly;
using gridtest::GridWindow;
using namespace std::chrono_literals;

namespace {
int VideoWindowsIn(QWidget *panel) {
    int n = 0;
    for (int i = 0; i < ITEMS; ++i)
        if (pVidWin[i] && pVidWin[i]->Widget() && pVidWin[i]->Widget()->parentWidget() == panel) ++n;
    return n;
}
}  // namespace

TEST_F(GridWindow, OpeningPlaysEveryCellFromItsSegmentStart) {
    const QString file = test::Video({.width = 320, .height = 240, .seconds = 18});
    bool answered = false;
    QTimer::singleShot(0, form.get(), [&] { answered = !OPENED; });
    QElapsedTimer opening;
    opening.start();
    OpenGrid(file);
    EXPECT_TRUE(answered) << "the window's own events waited for the whole open";
    ASSERT_TRUE(OPENED);
    EXPECT_FALSE(PAUSED);
    EXPECT_EQ(PlayFile, file);
    EXPECT_EQ(form->PageControl1->currentIndex(), 1);
    EXPECT_EQ(CoInitializeCount(), comBefore_ + 1);
    EXPECT_EQ(DurationSec, 18.0);
    EXPECT_EQ(form->StatusBar1->PanelText(2), QStringLiteral("Видео: 320x240@25.000"));
    EXPECT_EQ(form->StatusBar1->PanelText(3), QStringLiteral("Продолжительность: 0:00:18 (18 сек)"));
    EXPECT_EQ(VIDEO_WIDTH, 320);
    EXPECT_EQ(VideoWindowsIn(form->Panel1), 9);
    // However long the open took, no cell can have played longer than it has been open.
    for (int i = 0; i < 9; ++i) {
        EXPECT_DOUBLE_EQ(POSITION[i], i * 2.0);
        EXPECT_GE(CellSeconds(i), POSITION[i] - 0.05) << "cell " << i;
        const double clock = CellClockSeconds(i);
        EXPECT_LT(clock, POSITION[i] + opening.elapsed() / 1000.0 + 0.1) << "cell " << i << " did not start at its segment";
        long l, t, w, h;
        pVidWin[i]->GetWindowPosition(&l, &t, &w, &h);
        EXPECT_EQ(QRect(l, t, w, h), QRect(_Left[i], _Top[i], _Width[i], _Height[i])) << "cell " << i;
    }
    // Built one after another, the cells still play in step.
    EXPECT_TRUE(test::WaitFor([&] { return CellSeconds(0) > POSITION[0] + 0.4; }, 10s));
    form->Pause1Click(nullptr);
    EXPECT_TRUE(PAUSED);
    ASSERT_TRUE(CellsSettled());
    EXPECT_LT(CellSpread(), 0.12);
    const double paused = CellSeconds(8);
    test::Pump(400ms);
    EXPECT_NEAR(CellSeconds(8), paused, 0.05);
    form->Play1Click(nullptr);
    EXPECT_FALSE(PAUSED);
    form->Stop1Click(nullptr);
    EXPECT_EQ(CoInitializeCount(), comBefore_);
    EXPECT_EQ(form->StatusBar1->PanelText(3), QString());
    EXPECT_TRUE(test::TakeMessages().isEmpty());
}

TEST_F(GridWindow, CellsStayTogetherOverTenLoops) {
    // 3 x 3 of a 9 s film at double speed: 1 s segments, a loop every half second.
    OpenGrid(test::Video({.width = 320, .height = 240, .seconds = 9}));
    ASSERT_TRUE(OPENED);
    form->TrackBar2->setValue(2);
    std::vector<IGraphBuilder *> before(pGraph, pGraph + ITEMS);
    int loops = 0;
    double previous = 0;
    for (int tick = 0; tick < 120 && loops < 10; ++tick) {
        test::Pump(200ms);
        form->Timer1Timer(nullptr);
        // A loop takes the last cell's clock back to its segment's start, whatever it shows.
        const double into = CellClockSeconds(8) - POSITION[8];
        if (into < previous) {
            if (++loops == 1) {
                // Each cell's playback went on into the next cell, where it stood already.
                for (int i = 0; i + 1 < ITEMS; ++i) EXPECT_EQ(pGraph[i + 1], before[i]) << "cell " << i + 1;
                EXPECT_TRUE(std::find(before.begin(), before.end(), pGraph[0]) == before.end());
            }
        }
        previous = into;
        // Every cell's clock keeps to its segment (a few frames of slack at double speed for a
        // loop that comes a poll late). Its picture never runs ahead of the clock, and lags it
        // by a group of pictures at most (passed over to the next key frame on a loaded
        // machine), not further.
        for (int i = 0; i < ITEMS; ++i) {
            const double clock = CellClockSeconds(i);
            EXPECT_GE(clock - POSITION[i], -0.25) << "cell " << i << " keeps the segment before its own";
            EXPECT_LE(clock - POSITION[i], 1.25) << "cell " << i << " keeps the segment after its own";
            EXPECT_LE(CellSeconds(i), clock + 0.05) << "cell " << i << " shows a picture before its time";
            EXPECT_GE(CellSeconds(i), clock - 1.25) << "cell " << i << " fell behind its clock";
        }
    }
    EXPECT_GE(loops, 10);
    test::Pump(250ms);
    form->Pause1Click(nullptr);
    ASSERT_TRUE(CellsSettled());
    EXPECT_LT(CellSpread(), 0.2) << "cells drifted apart";
}

TEST_F(GridWindow, AHandOnASegmentLateHandsTheCellsOnForEverySegmentGoneBy) {
    // 3 x 3 of a 9 s film: 1 s segments. The window gets the processor only one and a half
    // segments after the loop was due (a machine far too busy): by then every cell has played
    // past the segment it was given, into the one after. The loop hands them on twice, and
    // each stands in its own segment again, in step with the others; also where what the
    // window comes to first is a pause.
    const QString film = test::Video({.width = 160, .height = 120, .seconds = 9});
    for (const bool pausing : {false, true}) {
        SCOPED_TRACE(pausing ? "paused" : "polled");
        OpenGrid(film);
        ASSERT_TRUE(OPENED);
        ASSERT_TRUE(test::WaitFor([&] { return CellClockSeconds(0) > POSITION[0] + 0.1; }, 20s));
        // Held here, the window takes no event; the cells play on their own threads.
        while (CellClockSeconds(0) < POSITION[0] + 2.5) std::this_thread::sleep_for(5ms);
        if (pausing)
            form->Pause1Click(nullptr);
        else
            form->Timer1Timer(nullptr);
        std::vector<double> into;
        const media::OneMoment now;  // every clock read at once, however slow the reads
        for (int i = 0; i < ITEMS; ++i) {
            into.push_back(CellClockSeconds(i) - POSITION[i]);
            EXPECT_GE(into.back(), 0.0) << "cell " << i << " plays the segment before its own";
            EXPECT_LT(into.back(), 1.0) << "cell " << i << " plays the segment after its own";
        }
        EXPECT_LT(*std::max_element(into.begin(), into.end()) - *std::min_element(into.begin(), into.end()), 0.1)
            << "cells out of step";
        form->Stop1Click(nullptr);
    }
}

TEST_F(GridWindow, SegmentsShorterThanASecondLoopEachCellInItsOwn) {
    // 3 s at 6 x 6: segments of a twelfth of a second, two frames each. A hand-on from cell to
    // cell cannot keep up with that; each cell goes back to its own segment's start instead.
    form->N6x61->trigger();
    OpenGrid(test::Video({.width = 160, .height = 120, .seconds = 3}));
    ASSERT_TRUE(OPENED);
    const double segment = DurationSec / ITEMS;
    int restarts = 0;
    double previous = 0;
    for (int tick = 0; tick < 150 && restarts < 5; ++tick) {
        test::Pump(100ms);
        form->Timer1Timer(nullptr);
        const double now = CellClockSeconds(ITEMS - 1);
        if (now < previous) ++restarts;
        previous = now;
        // Give or take a few frames of a loaded machine, never a cell past the film's end, nor
        // a picture ahead of its clock.
        for (int i = 0; i < ITEMS; ++i) {
            EXPECT_GE(CellSeconds(i) - POSITION[i], -0.15) << "cell " << i << " shows the segment before its own";
            EXPECT_LE(CellClockSeconds(i) - POSITION[i], segment + 0.3) << "cell " << i << " runs on out of its segment";
            EXPECT_LE(CellSeconds(i), CellClockSeconds(i) + 0.05) << "cell " << i << " shows a picture before its time";
        }
        if (HasFailure()) break;
    }
    EXPECT_GE(restarts, 5) << "the cells stopped looping";
}

TEST_F(GridWindow, CellsShowTheFilmsDisplayShapeWhereItsPixelsAreNotSquare) {
    // 360 x 288 stored, pixels 64:45 wide: shown 512 x 288, as 16:9.
    OpenGrid(test::Video({.width = 360, .height = 288, .seconds = 6, .pixelAspect = "64/45"}));
    ASSERT_TRUE(OPENED);
    EXPECT_EQ(VIDEO_WIDTH, 512);
    EXPECT_EQ(VIDEO_HEIGHT, 288);
    for (int i = 0; i < ITEMS; ++i)
        EXPECT_NEAR(double(_Width[i]) / _Height[i], 16.0 / 9, 0.05) << "cell " << i;
}

TEST_F(GridWindow, GridWideSeekWhileRunningStartsEveryCellTogether) {
    // One key frame for the whole film: the later a cell's segment, the longer its exact seek.
    OpenGrid(test::Video({.width = 1280, .height = 720, .seconds = 18, .keyframeInterval = 450}));
    ASSERT_TRUE(OPENED);
    test::Pump(500ms);
    form->Rewind1Click(nullptr);
    EXPECT_TRUE(test::WaitFor([&] { return CellSeconds(0) > POSITION[0] + 0.4; }, 10s))
        << "the cells run again after landing";
    EXPECT_FALSE(PAUSED);
    form->Pause1Click(nullptr);
    ASSERT_TRUE(CellsSettled());
    EXPECT_LT(CellSpread(), 0.12) << "cells that landed early ran ahead";
}

TEST_F(GridWindow, PollShowsProgressOnTheGridPageOnly) {
    OpenGrid(test::Video({.width = 320, .height = 240, .seconds = 18}));
    ASSERT_TRUE(OPENED);
    EXPECT_TRUE(test::WaitFor(
        [&] {
            form->Timer1Timer(nullptr);
            return form->ProgressBar1->value() > 0;
        },
        10s));
    const QString text = form->StatusBar1->PanelText(1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Табличное воспроизведение: "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith('%'));
    form->SetActivePage(0);
    form->Timer1Timer(nullptr);
    EXPECT_EQ(form->StatusBar1->PanelText(1), QString());
}

TEST_F(GridWindow, ClickOnTheBarPutsEveryCellAtTheSameShareOfItsSegment) {
    OpenGrid(test::Video({.width = 320, .height = 240, .seconds = 18}));
    ASSERT_TRUE(OPENED);
    form->Pause1Click(nullptr);
    const int width = form->ProgressBar1->width();
    form->ProgressBar1MouseDown(Qt::LeftButton, width / 2, 5);
    EXPECT_EQ(form->ProgressBar1->value(), 1000 * (width / 2) / width);
    ASSERT_TRUE(CellsSettled());
    const double off = static_cast<double>(width / 2) / width * 2.0;
    for (int i = 0; i < ITEMS; ++i) EXPECT_NEAR(CellSeconds(i), POSITION[i] + off, 0.05) << "cell " << i;
    form->Rewind1Click(nullptr);
    ASSERT_TRUE(CellsSettled());
    for (int i = 0; i < ITEMS; ++i) EXPECT_NEAR(CellSeconds(i), POSITION[i], 0.05) << "cell " << i;
}

TEST_F(GridWindow, AFileThatCannotPlayLeavesTheGridClosedAndReleased) {
    const QString dir = test::ScratchDir("grid-bad");
    const QString bad = dir + "/not-a-video.mp4";
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is text, not a film");
    f.close();
    OpenGrid(bad);
    EXPECT_FALSE(OPENED);
    EXPECT_EQ(test::TakeMessages(), QStringList{"hdshow: unable to render"});
    EXPECT_EQ(CoInitializeCount(), comBefore_);
    for (int i = 0; i < MAX_ITEMS; ++i) EXPECT_EQ(pGraph[i], nullptr);
    EXPECT_TRUE(form->Panel1->findChildren<QWidget *>().isEmpty()) << "a picture of a failed cell was left";
}

TEST_F(GridWindow, ACellFailingAfterTheFirstReleasesEveryCellBuiltBeforeIt) {
    // The film disappears as soon as the first cell is built: that cell plays on from its open
    // file, the next cell's build finds nothing to render.
    const QString film = test::ScratchDir("grid-vanishing") + "/film.mp4";
    QFile::remove(film);
    ASSERT_TRUE(QFile::copy(test::Video({.width = 320, .height = 240, .seconds = 18}), film));
    bool removed = false;
    SetCellBuiltHook([&](int cell) {
        if (cell == 0) removed = QFile::remove(film);
    });
    OpenGrid(film);
    SetCellBuiltHook({});
    ASSERT_TRUE(removed);
    EXPECT_FALSE(OPENED);
    EXPECT_EQ(test::TakeMessages(), QStringList{"hdshow: unable to render"});
    EXPECT_EQ(CoInitializeCount(), comBefore_);
    for (int i = 0; i < MAX_ITEMS; ++i) EXPECT_EQ(pGraph[i], nullptr) << "cell " << i;
    EXPECT_TRUE(form->Panel1->findChildren<QWidget *>().isEmpty()) << "a picture of a released cell was left";
    // The first cell did open: the panels still describe the film.
    EXPECT_EQ(form->StatusBar1->PanelText(2), QStringLiteral("Видео: 320x240@25.000"));
    EXPECT_EQ(form->StatusBar1->PanelText(3), QStringLiteral("Продолжительность: 0:00:18 (18 сек)"));
    form->Timer1Timer(nullptr);  // a poll of the closed grid touches no released cell
}

TEST_F(GridWindow, ShortAndSilentFilmsPlayWithoutDividingByZero) {
    // Shorter than a second: every cell plays the whole film and they restart together.
    OpenGrid(test::Video({.width = 160, .height = 120, .seconds = 0.6}));
    ASSERT_TRUE(OPENED);
    EXPECT_EQ(DurationSec, 0.0);
    for (int i = 0; i < ITEMS; ++i) EXPECT_EQ(POSITION[i], 0.0);
    int restarts = 0;
    double previous = 0;
    for (int tick = 0; tick < 40 && restarts < 2; ++tick) {
        test::Pump(200ms);
        form->Timer1Timer(nullptr);
        const double now = CellSeconds(ITEMS - 1);
        if (now < previous) ++restarts;
        previous = now;
    }
    EXPECT_GE(restarts, 2) << "the cells stopped at the end of the film";
    EXPECT_EQ(form->ProgressBar1->value(), 0);
    form->Stop1Click(nullptr);

    // No video at all: the layout keeps the 4:3 default.
    OpenGrid(test::Video({.seconds = 3, .withVideo = false}));
    ASSERT_TRUE(OPENED);
    EXPECT_EQ(form->StatusBar1->PanelText(2), QStringLiteral("Видео: 0x0@0.000"));
    EXPECT_EQ(VIDEO_WIDTH, 640);
    EXPECT_EQ(VIDEO_HEIGHT, 480);
    Poll(400ms);
}

TEST_F(GridWindow, GridSizeReopensAnOpenGridAndOnlyRecordsAClosedOne) {
    form->StatusBar1->SetPanelText(1, "x");
    form->StatusBar1->SetPanelText(3, "y");
    form->N5x51->trigger();
    EXPECT_EQ(COLS, 5);
    EXPECT_EQ(ROWS, 5);
    EXPECT_EQ(ITEMS, 25);
    EXPECT_TRUE(form->N5x51->isChecked());
    EXPECT_FALSE(form->N3x31->isChecked());
    EXPECT_FALSE(OPENED);
    EXPECT_EQ(form->StatusBar1->PanelText(1), QString());
    EXPECT_EQ(form->StatusBar1->PanelText(3), QString());

    OpenGrid(test::Video({.width = 320, .height = 240, .seconds = 18}));
    ASSERT_TRUE(OPENED);
    EXPECT_EQ(VideoWindowsIn(form->Panel1), 25);
    form->SetActivePage(0);
    form->N2x21->trigger();
    EXPECT_TRUE(OPENED);
    EXPECT_EQ(ITEMS, 4);
    EXPECT_EQ(form->PageControl1->currentIndex(), 1);
    EXPECT_EQ(VideoWindowsIn(form->Panel1), 4);
    // The four cells and the playback that waits for the next loop; nothing of the 5 x 5 grid.
    EXPECT_EQ(form->Panel1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 5);
    EXPECT_DOUBLE_EQ(POSITION[3], 13.5);
    EXPECT_EQ(CoInitializeCount(), comBefore_ + 1);
}

TEST_F(GridWindow, LeavingAPageByHandPausesWhatPlaysThere) {
    OpenGrid(test::Video({.width = 320, .height = 240, .seconds = 18}));
    ASSERT_TRUE(OPENED);
    form->SetActivePage(0);  // the program's own change pauses nothing
    EXPECT_FALSE(PAUSED);
    form->SetActivePage(1);
    form->PageControl1->setCurrentIndex(0);  // as a click on the tab
    EXPECT_TRUE(PAUSED);
    form->PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(PAUSED) << "coming back resumes nothing";
}

TEST_F(GridWindow, SpeedPresetSetsEveryCellButNotTheSingleView) {
    OpenGrid(test::Video({.width = 320, .height = 240, .seconds = 18}));
    ASSERT_TRUE(OPENED);
    CurrentSec = 3;
    form->Openone1Click(nullptr);
    ASSERT_TRUE(OPENED1);
    form->Maximum2Click(nullptr);
    EXPECT_EQ(form->TrackBar2->value(), 6);
    EXPECT_EQ(Speed, 4.0);
    EXPECT_EQ(form->GroupBox2->title(), QStringLiteral("Скорость: 4"));
    for (int i = 0; i < ITEMS; ++i) {
        double rate = 0;
        g_pSeek[i]->GetRate(&rate);
        EXPECT_EQ(rate, 4.0) << "cell " << i;
    }
    double single = 0;
    g_pSeek1->GetRate(&single);
    EXPECT_EQ(single, 1.0);
    form->Minimum2Click(nullptr);
    g_pSeek1->GetRate(&single);
    EXPECT_DOUBLE_EQ(single, 0.1);
    EXPECT_EQ(Speed, 4.0);
}
