// The grid page: opening and closing the grid, run, pause, rewind, seeking, layout, grid
// sizes, and the help and exit menu items.
#include <QAction>
#include <QCoreApplication>

#include "grid/CellLayout.h"
#include "grid/CellPlayback.h"
#include "grid/CellLoop.h"
#include "grid/CellRegroup.h"
#include "grid/GridCells.h"
#include "grid/Globals.h"
#include "grid/MainWindow.h"
#include "platform/leanplayer/DirectEngine.h"
#include "platform/media/GraphPreparation.h"
#include "platform/media/PlaybackHelpers.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TStatusBar.h"
#include "toolkit/text/TextFunctions.h"
#include "toolkit/about/AboutBox.h"

namespace tessaly {

namespace {
// Size and frame rate of the open film, read from cell 0; zeros when the file has no video.
void readVideoFormat(TForm1 *form) {
    if (!pGraph[0] || FAILED(pGraph[0]->QueryInterface(IID_IBasicVideo, reinterpret_cast<void **>(&bVideo))))
        bVideo = nullptr;
    const media::PictureSize video = media::VideoSizeOf(bVideo);
    const double frameRate = media::FrameRateOf(bVideo, 0.0);
    SafeRelease(bVideo);
    form->StatusBar1->SetPanelText(
        2, QString::asprintf("Видео: %ldx%ld@%.3f", long{video.width}, long{video.height}, frameRate));
    VIDEO_WIDTH = video.width;
    VIDEO_HEIGHT = video.height;
}
}  // namespace

void TForm1::Open2Click(QObject *) {
    if (OPENED) Stop1Click(this);
    if (FAILED(CoInitialize(nullptr))) {
        ShowMessage(QStringLiteral("hdshow: CoInitialize() failure\n"));
        return;
    }
    Getcoords1Click(this);
    POSITION[0] = 0;
    // Every cell's engine, and the one that waits for the first loop, start and load the film
    // all at once, each at the picture its cell starts with (the waiting one at the film's
    // start); the cells below are still built one after another, in their order.
    const media::GraphPreparation prepared(PlayFile, ITEMS + 1, media::MakeLeanEngine,
                                           [items = ITEMS](int engine, LONGLONG duration) {
                                               if (engine >= items) return LONGLONG{0};
                                               return MediaTime(SegmentStart(engine, WholeSeconds(duration), items));
                                           });
    for (int i = 0; i < ITEMS; ++i) {
        if (PlayVideo(i, Panel1) != 0) {
            for (int j = 0; j < i; ++j) CloseVideo(j);
            CoUninitialize();
            return;
        }
        // Each cell waits on its segment's first frame until all are built: cells started as
        // they were built would play apart by the time the open took.
        pControl[i]->Pause();
        if (i == 0) {
            for (int j = 1; j < ITEMS; ++j) POSITION[j] = SegmentStart(j, DurationSec, ITEMS);
            StatusBar1->SetPanelText(2, {});
            StatusBar1->SetPanelText(3, QStringLiteral("Продолжительность: ") +
                                            GetTimeForMovie(static_cast<std::int32_t>(DurationSec), TimeTextForm::Sek));
            readVideoFormat(this);
            Getcoords1Click(this);
            if (pVidWin[0]) pVidWin[0]->SetWindowPosition(_Left[0], _Top[0], _Width[0], _Height[0]);
        }
    }
    OPENED = true;
    PAUSED = false;
    loop_->PrepareSpare();
    regroup_->StartTogether();
}

void TForm1::Stop1Click(QObject *) {
    regroup_->Cancel();
    if (OPENED) {
        for (int i = ITEMS - 1; i >= 0; --i) CloseVideo(i);
        loop_->ReleaseSpare();
        CoUninitialize();
        OPENED = false;
    }
    StatusBar1->SetPanelText(1, {});
    StatusBar1->SetPanelText(3, {});
    Closeone1Click(this);
}

void TForm1::Play1Click(QObject *) {
    if (!OPENED || !PAUSED) return;
    RunCells();
    PAUSED = false;
}

void TForm1::Pause1Click(QObject *) {
    if (!OPENED || PAUSED) return;
    loop_->LoopIfDue();
    PauseCells();
    PAUSED = true;
}

void TForm1::Rewind1Click(QObject *) {
    if (OPENED) regroup_->SeekCells(0.0);
}

void TForm1::Getcoords1Click(QObject *) {
    const std::vector<CellRect> cells =
        ComputeCellLayout(Panel1->width(), Panel1->height(), COLS, ROWS, ITEMS, VIDEO_WIDTH, VIDEO_HEIGHT);
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        _Left[i] = cells[i].left;
        _Top[i] = cells[i].top;
        _Width[i] = cells[i].width;
        _Height[i] = cells[i].height;
    }
}

void TForm1::Setcoords1Click(QObject *) {
    if (!OPENED) return;
    PlaceCellWindows();
    loop_->PlaceSpare();
}

void TForm1::FormResize(QObject *) {
    Getcoords1Click(this);
    Setcoords1Click(this);
    if (OPENED1) {
        const FitMargins m = FitVideoIntoPanel(Panel6->width(), Panel6->height(), VIDEO_WIDTH, VIDEO_HEIGHT);
        Panel3->setGeometry(m.horizontal, m.vertical, Panel6->width() - 2 * m.horizontal,
                            Panel6->height() - 2 * m.vertical);
        if (pVidWin1) pVidWin1->SetWindowPosition(0, 0, Panel3->width(), Panel3->height());
    }
}

void TForm1::ProgressBar1MouseDown(Qt::MouseButton, int x, int) {
    if (!OPENED) return;
    const LONGLONG value = media::BarValueAt(ProgressBar1->Max(), x, ProgressBar1->width(), media::BarSpan::Width);
    if (value < 0) return;
    const double off = static_cast<double>(x) / ProgressBar1->width() * DurationSec / ITEMS;
    ProgressBar1->setValue(static_cast<int>(value));
    regroup_->SeekCells(off);
}

void TForm1::PageControl1Changing(QObject *, int leavingPage) {
    if (leavingPage == 1) Pause1Click(this);
    if (leavingPage == 2) Pauseone1Click(this);
}

void TForm1::SetGridSize(int n, QAction *item) {
    const bool wasOpen = OPENED;
    Stop1Click(this);
    item->setChecked(true);
    COLS = ROWS = n;
    ITEMS = n * n;
    if (wasOpen) {
        SetActivePage(1);
        Open2Click(this);
    }
}

void TForm1::N2x21Click(QObject *) { SetGridSize(2, N2x21); }
void TForm1::N3x31Click(QObject *) { SetGridSize(3, N3x31); }
void TForm1::N4x41Click(QObject *) { SetGridSize(4, N4x41); }
void TForm1::N5x51Click(QObject *) { SetGridSize(5, N5x51); }
void TForm1::N6x61Click(QObject *) { SetGridSize(6, N6x61); }

void TForm1::Manual1Click(QObject *) { ShellOpen(CurPath + QStringLiteral("/Tessaly.chm")); }

void TForm1::N11Click(QObject *) { ShellOpen(CurPath + QStringLiteral("/Tessaly-help.html")); }

void TForm1::About1Click(QObject *) { AboutBox->exec(); }

void TForm1::Exit1Click(QObject *) {
    if (TApplication *app = Application())
        app->Terminate();
    else
        QCoreApplication::quit();
}

}  // namespace tessaly
