#pragma once
// One poll of the grid: whether every cell goes back to its segment start, and how far the
// last cell is through its segment.
namespace tessaly {

struct GridProgress {
    bool restart = false;  // seek every cell back to its segment start
    double percent = 0;    // tenths of a percent, rounded up: 45.3, 100
    int bar = 0;           // thousandths of the segment, 0 .. 1000
};

// lastCellSec: the last cell's position; segmentStart: its segment's start; durationSec: the
// film's whole seconds; items: the number of cells; lastCellEnded: the last cell reached the
// end of the file since the previous poll (a film of whole seconds never passes its last
// segment's end otherwise). A film shorter than a second has segments of no length: its
// cells all play the whole film and restart only at its end.
GridProgress PollGridProgress(double lastCellSec, double segmentStart, double durationSec, int items,
                              bool lastCellEnded);

}  // namespace tessaly
