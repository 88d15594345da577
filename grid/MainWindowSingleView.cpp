// The single view on the video page: one more playback of the grid's file, from the moment
// picked in the grid, looping over the whole film.
#include "grid/CellPlayback.h"
#include "grid/Globals.h"
#include "grid/MainWindow.h"
#include "platform/media/PlaybackHelpers.h"
#include "platform/ui/TProgressBar.h"

namespace tessaly {

void TForm1::Openone1Click(QObject *) {
    if (OPENED1) Closeone1Click(this);
    if (BuildPlayback(SingleViewSlot(), Panel3, 0, 0, Panel3->width(), Panel3->height()) != 0) return;
    DurationSec = WholeSecondsOf(g_pSeek1);
    if (g_pSeek1) g_pSeek1->SetRate(Speed1);
    media::SeekAbsolute(g_pSeek1, MediaTime(CurrentSec));
    OPENED1 = true;
    PAUSED1 = false;
}

void TForm1::Closeone1Click(QObject *) {
    if (!OPENED1) return;
    // The single view's own order: the seeking interface goes before the media control.
    ReleaseVideoWindow(pVidWin1);
    if (pControl1) pControl1->Stop();
    ReleaseInterfaces(pEvent1, g_pSeek1, pControl1, pGraph1);
    OPENED1 = false;
}

void TForm1::Playone1Click(QObject *) {
    if (!OPENED1 || !PAUSED1) return;
    pControl1->Run();
    PAUSED1 = false;
}

void TForm1::Pauseone1Click(QObject *) {
    if (!OPENED1 || PAUSED1) return;
    pControl1->Pause();
    PAUSED1 = true;
}

void TForm1::Rewindone1Click(QObject *) {
    if (OPENED1) media::SeekAbsolute(g_pSeek1, 0);
}

void TForm1::ProgressBar2MouseDown(Qt::MouseButton, int x, int) {
    if (!OPENED1) return;
    const LONGLONG value = media::BarValueAt(ProgressBar2->Max(), x, ProgressBar2->width(), media::BarSpan::Width);
    if (value < 0) return;
    media::SeekAbsolute(g_pSeek1, MediaTime(static_cast<double>(x) / ProgressBar2->width() * DurationSec));
    ProgressBar2->setValue(static_cast<int>(value));
}

}  // namespace tessaly
