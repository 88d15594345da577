// The 200 ms poll: the grid's shared loop and progress, the middle-click jump into the single
// view, the single view's loop, and the volume bars following the system volume.
#include <QSlider>
#include <QTabWidget>

#include "grid/CellLayout.h"
#include "grid/CellPlayback.h"
#include "grid/CellLoop.h"
#include "grid/Globals.h"
#include "grid/GridCells.h"
#include "grid/GridProgress.h"
#include "grid/MainWindow.h"
#include "platform/media/PlaybackHelpers.h"
#include "platform/media/WaveVolume.h"
#include "platform/text/FloatText.h"
#include "platform/ui/MouseState.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TStatusBar.h"
#include "toolkit/text/TextFunctions.h"

namespace tessaly {

void TForm1::Timer1Timer(QObject *) {
    UnicodeString text;
    // Read every tick, so that a press made while the grid was closed is not taken later.
    const bool middle = MiddleButtonDownOrPressed();
    if (OPENED) pollGrid(text, middle);
    if (OPENED1) pollSingleView(text);
    followSystemVolume();
    StatusBar1->SetPanelText(1, text);
}

void TForm1::pollGrid(UnicodeString &text, bool middleButton) {
    const int last = ITEMS - 1;
    // The grid's clock is the wall clock: the last cell's, not the picture it shows.
    const double lastCellSec = Seconds(media::ClockPosition(g_pSeek[last]));
    const GridProgress p = PollGridProgress(lastCellSec, POSITION[last], DurationSec, ITEMS, ReachedEnd(pEvent[last]));
    if (p.restart)
        loop_->Restart();
    else
        loop_->Schedule(lastCellSec);
    if (PageControl1->currentIndex() == 1)
        text = QStringLiteral("Табличное воспроизведение: ") + FloatToStr(p.percent) + QStringLiteral("%");
    ProgressBar1->setValue(p.bar);
    if (middleButton && PageControl1->currentIndex() == 1) jumpToSingleView();
}

void TForm1::jumpToSingleView() {
    const QPoint at = Panel1->mapFromGlobal(CursorScreenPosition());
    std::vector<CellRect> cells(ITEMS);
    for (int i = 0; i < ITEMS; ++i) cells[i] = {_Left[i], _Top[i], _Width[i], _Height[i]};
    const int i = CellAt(cells, at.x(), at.y());
    if (i < 0) return;
    Pause1Click(this);
    SetActivePage(2);
    CurrentSec = Seconds(media::CurrentPosition(g_pSeek[i]));
    Openone1Click(this);
    FormResize(this);
}

void TForm1::pollSingleView(UnicodeString &text) {
    double s = Seconds(media::CurrentPosition(g_pSeek1));
    // A film of whole seconds may end before its last whole second is passed, and one shorter
    // than a second has none: the end of the file starts it again too.
    const bool ended = ReachedEnd(pEvent1);
    if (ended || (DurationSec > 0 && s >= DurationSec)) {
        media::SeekAbsolute(g_pSeek1, 0);
        s = 0;
    }
    if (PageControl1->currentIndex() == 2)
        text = QStringLiteral("Позиция: ") + GetTimeForMovie(static_cast<std::int32_t>(s), TimeTextForm::Sek);
    ProgressBar2->setValue(DurationSec > 0 ? static_cast<int>(s * 1000 / DurationSec) : 0);
}

void TForm1::followSystemVolume() {
    std::uint32_t volume = 0;
    if (waveOutGetVolume(0, &volume) != MMSYSERR_NOERROR) return;
    const int p = media::WaveVolumePercent(volume);
    if (p != TrackBar1->value()) {
        TrackBar1->setValue(p);
        TrackBar3->setValue(p);
    }
}

}  // namespace tessaly
