/*
 * Turns the frame numbers read from the screen into figures for a grid in which cell i loops its
 * own segment of the film. ChangingAfter tells how long pictures kept changing after a moment.
 * ComputeScreenFigures makes one pass over the samples, keeping for each cell the frame shown and
 * when it appeared, where that frame lies in the cell's segment, and loops counted from large
 * backward jumps. When given a clock phase function, it also tracks how far each picture trails
 * that phase. Per-cell and per-row figures are reduced at the end. PhaseAt builds such a phase
 * from (second, phase) readings sorted by second.
 */
#include "screen_figures.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/decoding/LineFit.h"

namespace bench {

double ChangingAfter(const std::vector<ScreenSample> &samples, double from, double late, int *cellsLate) {
    // last starts at from, so the result is 0 when nothing changed afterwards.
    double last = from;
    std::vector<bool> lateCell;
    for (std::size_t k = 1; k < samples.size(); ++k) {
        const ScreenSample &a = samples[k - 1], &b = samples[k];
        // Resizing keeps earlier flags and grows the list if a later sample holds more cells.
        lateCell.resize(b.frames.size(), false);
        for (std::size_t i = 0; i < b.frames.size() && i < a.frames.size(); ++i) {
            // A change needs two consecutive readable samples; a frame change across an unreadable
            // sample is not counted.
            if (a.frames[i] < 0 || b.frames[i] < 0 || a.frames[i] == b.frames[i]) continue;
            last = std::max(last, b.seconds);
            // A cell is late when it changed more than `late` seconds after from.
            if (b.seconds > from + late) lateCell[i] = true;
        }
    }
    *cellsLate = static_cast<int>(std::count(lateCell.begin(), lateCell.end(), true));
    return last - from;
}

double ScreenFigures::Mean(const std::vector<double> &v) const {
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}
double ScreenFigures::MeanPictures() const { return Mean(picturesPerSecond); }
double ScreenFigures::Median(const std::vector<double> &v) const {
    if (v.empty()) return 0;
    std::vector<double> s = v;
    // For an even count this picks the upper middle: {1, 2, 3, 4} gives 3.
    std::nth_element(s.begin(), s.begin() + static_cast<long>(s.size() / 2), s.end());
    return s[s.size() / 2];
}
double ScreenFigures::Max(const std::vector<double> &v) const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
int ScreenFigures::CellsOutside() const {
    // Counts cells with at least one reading outside their segment.
    return static_cast<int>(std::count_if(outsideShare.begin(), outsideShare.end(), [](double s) { return s > 0; }));
}

double PhaseAt(const std::vector<std::pair<double, double>> &readings, double seconds) {
    // Finds the first reading after `seconds`; readings must be sorted by their first value.
    auto after = std::upper_bound(readings.begin(), readings.end(), seconds,
                                  [](double t, const std::pair<double, double> &r) { return t < r.first; });
    if (after == readings.begin()) return std::nan("");
    const auto &[at, phase] = *std::prev(after);
    // A loop made between two readings leaves the moment unknown.
    if (after == readings.end() || after->second < phase) return std::nan("");
    return phase + (seconds - at);
}

ScreenFigures ComputeScreenFigures(const std::vector<ScreenSample> &samples, const CellSegments &segments,
                                   const std::function<double(double)> &clockPhase) {
    ScreenFigures f;
    const int cells = static_cast<int>(segments.starts.size());
    f.cells = cells;
    // With fewer than two samples or no cells, only cells is set.
    if (samples.size() < 2 || cells == 0) return f;
    const double begin = samples.front().seconds, end = samples.back().seconds;
    f.window = end - begin;
    // Frame length from the rate: 25 fps gives 0.04 s.
    const double seg = segments.length, frame = 1.0 / segments.fps;
    std::vector<int> timedReadings(cells, 0), shown(cells, -1), changes(cells, 0), readings(cells, 0), outside(cells, 0), loops(cells, 0);
    std::vector<double> since(cells, begin), still(cells, 0), lastInto(cells, 0), behindSum(cells, 0),
        behindMost(cells, -1e9), into(cells, 0);
    std::vector<bool> seen(cells, false);
    // Rows, rounded up: 10 cells in 4 columns make 3 rows.
    std::vector<double> rowSum(static_cast<std::size_t>((cells + segments.columns - 1) / segments.columns), 0);
    std::vector<int> rowCount(rowSum.size(), 0);
    std::vector<std::pair<double, double>> played;
    double spreadSum = 0, spreadMost = 0;
    int spreads = 0, unreadable = 0, total = 0;
    for (const ScreenSample &s : samples) {
        // Where the rule puts the cells: a segment on from its start, the clock is back at the
        // start, whenever the grid's poll comes to make the loop.
        const double read = clockPhase ? clockPhase(s.seconds) : 0;
        const bool timed = clockPhase && !std::isnan(read);
        // A negative reading counts as 0 and is wrapped into one segment: 9.3 with seg 4 gives
        // 1.3.
        const double phase = timed ? std::fmod(std::max(0.0, read), seg) : 0;
        double lo = 1e9, hi = -1e9;
        for (int i = 0; i < cells; ++i) {
            ++total;
            // Each sample must hold at least `cells` frames.
            const int n = s.frames[static_cast<std::size_t>(i)];
            if (n < 0) {
                ++unreadable;
                continue;
            }
            ++readings[i];
            if (n != shown[i]) {
                if (shown[i] >= 0) {
                    ++changes[i];
                    // The previous picture stood from its first sighting until this sample.
                    still[i] = std::max(still[i], s.seconds - since[i]);
                }
                shown[i] = n;
                since[i] = s.seconds;
            }
            // A picture's place in its cell's segment; one picture of the next at a loop is
            // allowed (the loop is made once the last cell has passed its segment's end).
            const double at = n * frame - segments.starts[i];
            // At 25 fps, start 8, seg 4: frame 200 is at 0, frame 301 at 4.04 (inside, limit
            // 4.06), and frame 302 at 4.08 is outside.
            if (at < -frame / 2 || at > seg + frame * 1.5) ++outside[i];
            f.mostBeforeSegment = std::max(f.mostBeforeSegment, -at);
            // The film played, unwrapped over the loops.
            if (seen[i] && at < lastInto[i] - seg / 2) ++loops[i];
            seen[i] = true;
            lastInto[i] = at;
            // Unwrapped position: 2 loops at 1.0 with seg 4 gives 9.0.
            into[i] = loops[i] * seg + at;
            if (timed) {
                double behind = phase - at;
                // Inside its segment a picture may stand on either side of a loop the clock has
                // made (or not yet made); outside it the age is what it is.
                if (at >= 0 && at <= seg) {
                    // With seg 4, phase 0.1 just after the clock's loop and the picture at 3.9:
                    // -3.8 becomes 0.2, so the picture trails by 0.2.
                    if (behind > seg / 2) behind -= seg;
                    if (behind < -seg / 2) behind += seg;
                }
                ++timedReadings[i];
                behindSum[i] += behind;
                behindMost[i] = std::max(behindMost[i], behind);
                // A cell's row is i / columns.
                rowSum[static_cast<std::size_t>(i / segments.columns)] += behind;
                ++rowCount[static_cast<std::size_t>(i / segments.columns)];
                lo = std::min(lo, behind);
                hi = std::max(hi, behind);
            }
        }
        // hi >= lo only when this sample had at least one timed reading.
        if (hi >= lo) {
            spreadSum += hi - lo;
            spreadMost = std::max(spreadMost, hi - lo);
            ++spreads;
        }
        // Points are recorded only once every cell has been read, pairing elapsed seconds with the
        // cells' mean unwrapped position.
        if (std::all_of(seen.begin(), seen.end(), [](bool b) { return b; })) {
            played.emplace_back(s.seconds - begin, std::accumulate(into.begin(), into.end(), 0.0) / cells);
        }
    }
    for (int i = 0; i < cells; ++i) {
        f.picturesPerSecond.push_back(f.window > 0 ? changes[i] / f.window : 0);
        // A picture still showing at the end counts up to the end; a cell never read counts the
        // whole window.
        f.longestStill.push_back(std::max(still[i], end - since[i]));
        f.outsideShare.push_back(readings[i] > 0 ? static_cast<double>(outside[i]) / readings[i] : 0);
        if (clockPhase) {
            f.behindMean.push_back(timedReadings[i] > 0 ? behindSum[i] / timedReadings[i] : 0);
            f.behindMost.push_back(timedReadings[i] > 0 ? behindMost[i] : 0);
        }
    }
    if (clockPhase) {
        for (std::size_t r = 0; r < rowSum.size(); ++r) f.rowsBehind.push_back(rowCount[r] > 0 ? rowSum[r] / rowCount[r] : 0);
        if (spreads > 0) {
            f.spreadMean = spreadSum / spreads;
            f.spreadMost = spreadMost;
        }
    }
    // realTime comes from FittedSlope over the (elapsed seconds, mean position) points.
    f.realTime = decoding::FittedSlope(played);
    // The share of all cell readings whose band could not be read.
    f.unreadable = total > 0 ? static_cast<double>(unreadable) / total : 0;
    return f;
}

}  // namespace bench
