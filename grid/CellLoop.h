#pragma once
// The grid's loop. When the last cell passes the end of its segment, every cell stands where
// the next cell's segment starts: cell i's playback is handed on to cell i + 1 instead of
// sought back, and only cell 0 needs a playback at the film's start. That one is built while
// the grid opens and waits paused on the first frame, drawn just outside the panel; at a loop
// it takes cell 0's place, and the last cell's playback, now at the film's end, goes back to
// the start to wait for the next loop. No cell seeks and none stands still. A loop falls on
// the moment the segment ends, not on the poll that comes after it, so that the cells handed
// on stand where their new segments start. The loop goes by the last cell's clock (the wall
// clock at the grid's speed), not by the picture it shows, which may lag on a busy machine.
// Each playback handed on is told where its new segment starts: one that lags still has
// pictures of the segment before to come, and draws none of them in its new cell.
// Without that playback (it failed to build, the film has segments shorter than a second, or
// a grid-wide seek is still landing) every cell is sought back to its segment start, as the
// regrouping does.
#include <QObject>
#include <QTimer>

#include "platform/media/DirectShow.h"

class QWidget;

namespace tessaly {

class CellRegroup;

class CellLoop : public QObject {
public:
    CellLoop(CellRegroup *regroup, QWidget *panel, QObject *parent = nullptr);

    // Builds the playback that waits for the next loop (the grid is open).
    void PrepareSpare();
    void ReleaseSpare();
    // Keeps the waiting playback beside the panel at the cells' size (the layout changed).
    void PlaceSpare();

    // The grid's rate, for the waiting playback too.
    void SetRate(double rate);
    // Every cell starts its segment again.
    void Restart();
    // The last cell's clock at a poll: a segment end that comes before the next poll is taken
    // at its own moment.
    void Schedule(double lastCellSec);
    // A loop that is due and not yet made (the window came to it late) is made now: the grid
    // is about to be paused, and its cells are to stand each in its own segment.
    void LoopIfDue();

    // The waiting playback's graph (null when there is none), for checks.
    IGraphBuilder *SpareGraph() const { return graph_; }

private:
    double segmentEnd() const;
    // The last cell is at its segment's end (or the film's); takes the end it reported.
    bool loopIsDue(double lastCellSec);
    void atSegmentEnd();

    // Cell i's playback goes on to cell i + 1 (a grid has four cells at least).
    void handOn();

    CellRegroup *regroup_;
    QWidget *panel_;
    QTimer timer_;
    IGraphBuilder *graph_ = nullptr;
    IMediaControl *control_ = nullptr;
    IMediaEvent *event_ = nullptr;
    IMediaSeeking *seek_ = nullptr;
    IVideoWindow *window_ = nullptr;
};

}  // namespace tessaly
