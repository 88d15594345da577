#include "grid/GridProgress.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

GridProgress PollGridProgress(double lastCellSec, double segmentStart, double durationSec, int items,
                              bool lastCellEnded) {
    GridProgress p;
    double d = lastCellSec;
    const bool pastSegment = durationSec > 0 && d - segmentStart > durationSec / items;
    if (pastSegment || lastCellEnded) {
        p.restart = true;
        d = segmentStart;
    }
    if (durationSec > 0) {
        // A cell may stand a frame before its segment's start (or past its end) for a moment:
        // the text is held within the segment as the bar is.
        const double thousandths = std::clamp(items * ((d - segmentStart) * 1000) / durationSec, 0.0, 1000.0);
        p.percent = std::ceil(thousandths) / 10;
        p.bar = static_cast<int>(std::trunc(thousandths));
    }
    return p;
}

}  // namespace tessaly
