/*
 * Builds and releases the playback of single grid cells, and applies run, pause, seek, rate and
 * window placement to cells 0 to ITEMS-1 in index order. Each of these batch calls holds a
 * media::OneMoment named together for the whole loop. Cells are addressed by index into the
 * Globals arrays, so ITEMS and the rectangles must be set before a cell is built.
 */
#include "grid/GridCells.h"

#include "grid/CellPlayback.h"
#include "grid/Globals.h"
#include "platform/media/OneMoment.h"
#include "platform/media/PlaybackHelpers.h"

namespace tessaly {

namespace {
// A function-local static, empty until SetCellBuiltHook is called; PlayVideo calls it only when it
// holds a target.
std::function<void(int)> &cellBuiltHook() {
    static std::function<void(int)> hook;
    return hook;
}
}  // namespace

void SetCellBuiltHook(std::function<void(int)> hook) { cellBuiltHook() = std::move(hook); }

// A nonzero code from BuildPlayback is returned at once, and DurationSec is left as it was. On
// success every cell overwrites DurationSec, so the last cell built sets it.
int PlayVideo(int i, QWidget *panel) {
    const int code = BuildPlayback(CellSlot(i), panel, _Left[i], _Top[i], _Width[i], _Height[i]);
    if (code != 0) return code;
    DurationSec = WholeSecondsOf(g_pSeek[i]);
    if (g_pSeek[i]) g_pSeek[i]->SetRate(Speed);
    media::SeekAbsolute(g_pSeek[i], MediaTime(POSITION[i]));
    if (cellBuiltHook()) cellBuiltHook()(i);
    return 0;
}

// For example, cell 2 of a 90-second film in 9 cells starts at 2 * 90 / 9 = 20 seconds.
double SegmentStart(int i, double durationSec, int items) { return i * durationSec / items; }

void CloseVideo(int i) { ReleasePlayback(CellSlot(i)); }

void RunCells() {
    const media::OneMoment together;
    for (int i = 0; i < ITEMS; ++i)
        if (pControl[i]) pControl[i]->Run();
}

void PauseCells() {
    const media::OneMoment together;
    for (int i = 0; i < ITEMS; ++i)
        if (pControl[i]) pControl[i]->Pause();
}

// The offset is added to each cell's own start: with offset 5, a cell starting at 20 seconds goes
// to 25.
void SeekCells(double offsetSec) {
    const media::OneMoment together;
    for (int i = 0; i < ITEMS; ++i) media::SeekAbsolute(g_pSeek[i], MediaTime(POSITION[i] + offsetSec));
}

void SetCellRates(double rate) {
    const media::OneMoment together;
    for (int i = 0; i < ITEMS; ++i)
        if (g_pSeek[i]) g_pSeek[i]->SetRate(rate);
}

void PlaceCellWindows() {
    for (int i = 0; i < ITEMS; ++i)
        if (pVidWin[i]) pVidWin[i]->SetWindowPosition(_Left[i], _Top[i], _Width[i], _Height[i]);
}

}  // namespace tessaly
