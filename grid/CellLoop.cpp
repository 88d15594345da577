#include "grid/CellLoop.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "grid/CellPlayback.h"
#include "grid/CellRegroup.h"
#include "grid/Globals.h"
#include "platform/media/OneMoment.h"
#include "platform/media/PlaybackHelpers.h"
#include "platform/ui/Application.h"

namespace tessaly {

namespace {
constexpr double kPollSeconds = 0.2;
// Seconds of film: the last cell counts as at its segment's end this close to it (its
// position is that of the last frame shown, which changes a frame at a time).
constexpr double kAtEndSeconds = 0.02;
// How often the last cell is looked at while its end is due but not yet reported.
constexpr int kRecheckMs = 5;

// Segments shorter than this are not handed on: each cell goes back to its own segment's start.
constexpr double kShortestHandedOnSeconds = 1.0;

// Where the last cell's clock stands: the grid keeps the wall clock, whether or not that cell's
// pictures keep up with it.
double lastCellClockSec() { return Seconds(media::ClockPosition(g_pSeek[ITEMS - 1])); }

template <class T>
void rotate(T *(&cells)[MAX_ITEMS], T *&spare) {
    T *last = cells[ITEMS - 1];
    for (int i = ITEMS - 1; i > 0; --i) cells[i] = cells[i - 1];
    cells[0] = spare;
    spare = last;
}
}  // namespace

CellLoop::CellLoop(CellRegroup *regroup, QWidget *panel, QObject *parent)
    : QObject(parent), regroup_(regroup), panel_(panel) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, Guarded([this] { atSegmentEnd(); }));
    // Cells sought back together run from their segments' starts: the next end is timed from there.
    regroup_->OnRunTogether([this] { Schedule(lastCellClockSec()); });
}

void CellLoop::PrepareSpare() {
    ReleaseSpare();
    // A cell's segment shorter than a loop's hand-on takes would carry the cells handed on into
    // the segments after theirs: such cells loop each in its own segment.
    if (DurationSec / ITEMS < kShortestHandedOnSeconds) return;
    const PlaybackSlot spare{graph_, control_, event_, seek_, window_};
    if (BuildPlaybackQuietly(spare, panel_, -_Width[0] - 8, _Top[0], _Width[0], _Height[0]) != 0) return;
    control_->Pause();
    if (seek_) seek_->SetRate(Speed);
    media::SeekAbsolute(seek_, 0);
}

void CellLoop::ReleaseSpare() {
    timer_.stop();
    if (graph_) ReleasePlayback({graph_, control_, event_, seek_, window_});
}

void CellLoop::PlaceSpare() {
    // Outside the panel the picture is never painted, but it is drawn once at the cells' size,
    // so that it is ready the moment it takes cell 0's place.
    if (window_) window_->SetWindowPosition(-_Width[0] - 8, _Top[0], _Width[0], _Height[0]);
}

void CellLoop::SetRate(double rate) {
    // Set ahead: a playback that changes its rate as it starts falls behind the others.
    if (seek_) seek_->SetRate(rate);
}

void CellLoop::Restart() {
    timer_.stop();
    if (graph_ && DurationSec > 0 && !regroup_->Active())
        handOn();
    else
        regroup_->SeekCells(0.0);
}

double CellLoop::segmentEnd() const { return POSITION[ITEMS - 1] + DurationSec / ITEMS; }

void CellLoop::Schedule(double lastCellSec) {
    if (!OPENED || PAUSED || DurationSec <= 0 || regroup_->Active() || !(Speed > 0)) return;
    const double wallSeconds = (segmentEnd() - lastCellSec) / Speed;
    if (wallSeconds >= kPollSeconds * 1.5) return;
    timer_.start(std::max(kRecheckMs, static_cast<int>(std::lround(wallSeconds * 1000))));
}

bool CellLoop::loopIsDue(double lastCellSec) {
    // The film's end comes once its last picture's time is over, which may be a frame short of
    // the last segment's end for a film of whole seconds.
    const bool ended = ReachedEnd(pEvent[ITEMS - 1]);
    return ended || lastCellSec >= segmentEnd() - kAtEndSeconds;
}

void CellLoop::atSegmentEnd() {
    if (!OPENED || PAUSED || regroup_->Active()) return;
    const double lastCellSec = lastCellClockSec();
    // Not there yet (the timer fired early, or the grid was sought meanwhile): look again soon,
    // or leave it to the polls when the end is far.
    if (!loopIsDue(lastCellSec)) {
        Schedule(lastCellSec);
        return;
    }
    Restart();
}

void CellLoop::LoopIfDue() {
    if (!OPENED || PAUSED || regroup_->Active() || DurationSec <= 0) return;
    if (loopIsDue(lastCellClockSec())) Restart();
}

void CellLoop::handOn() {
    // Cell 0 starts, and is sought to where the cells handed on stand, at one moment: however
    // long the calls take on a busy machine, it joins them in step.
    const media::OneMoment together;
    const double segment = DurationSec / ITEMS;
    // A window that got the processor only a whole segment after the loop was due finds every
    // cell past the segment it was handed: the cells are handed on once more for each segment
    // gone by, so that each plays in its own again (the cells' playbacks, the spare's included,
    // each stand in their turn where their clocks have got to).
    for (int turn = 0; turn <= ITEMS; ++turn) {
        rotate(pGraph, graph_);
        rotate(pControl, control_);
        rotate(pEvent, event_);
        rotate(g_pSeek, seek_);
        rotate(pVidWin, window_);
        // Cell 0's new playback has waited paused: an end it saw long ago is no loop.
        ReachedEnd(pEvent[0]);
        if (!PAUSED && pControl[0]) pControl[0]->Run();
        // The cells handed on stand as far into their segments as the last cell was past its
        // end, by their clocks, between the pictures they show: cell 0 joins them there (a few
        // frames from the film's first key frame), one playback after another in step. A cell
        // that is behind is not sought: it keeps its clock and catches up by itself, where a
        // seek would hold its picture for as long as the seek decodes.
        const double late = std::max(0.0, Seconds(media::ClockPosition(g_pSeek[1])) - POSITION[1]);
        if (late > 0) media::SeekAbsolute(g_pSeek[0], MediaTime(late));
        // The last cell's playback, at the film's end, waits at its start for the next loop.
        if (control_) control_->Pause();
        media::SeekAbsolute(seek_, 0);
        ReachedEnd(event_);
        if (late < segment) break;
    }
    // A playback handed on late still has pictures of the segment before to come, and may show
    // one: the cell shows none of them, only its own segment's.
    for (int i = 1; i < ITEMS; ++i) media::SetPartStart(g_pSeek[i], MediaTime(POSITION[i]));
    for (int i = 0; i < ITEMS; ++i)
        if (pVidWin[i]) pVidWin[i]->SetWindowPosition(_Left[i], _Top[i], _Width[i], _Height[i]);
    PlaceSpare();
}

}  // namespace tessaly
