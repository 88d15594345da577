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
        const double thousandths = items * ((d - segmentStart) * 1000) / durationSec;
        p.percent = std::ceil(thousandths) / 10;
        p.bar = std::clamp(static_cast<int>(std::trunc(thousandths)), 0, 1000);
    }
    return p;
}

}  // namespace tessaly
