#pragma once
// What a grid's cells showed on the screen over a measured window, from the frame numbers read
// there: how many pictures, how old against the grid's clock, whether they belong to the
// cell's segment, how long one stood still, how far apart the cells were, and how much film
// the pictures moved on per wall second.
#include <functional>
#include <utility>
#include <vector>

#include "screen_cells.h"

namespace bench {

struct CellSegments {
    std::vector<double> starts;  // seconds, one a cell
    double length = 0;           // seconds
    double fps = 25;
    int columns = 1;             // the grid's, for the rows' figures
};

struct ScreenFigures {
    int cells = 0;
    double window = 0;  // wall seconds sampled
    std::vector<double> picturesPerSecond, longestStill;  // one a cell
    std::vector<double> behindMean, behindMost;           // one a cell; empty without a clock
    std::vector<double> outsideShare;                     // one a cell: readings outside its segment
    double mostBeforeSegment = 0;  // seconds: the oldest picture before a cell's segment
    double spreadMean = -1, spreadMost = -1;  // seconds between the cells most apart
    std::vector<double> rowsBehind;           // mean seconds behind, one a row
    double realTime = -1;                     // film the pictures moved on per wall second
    double unreadable = 0;                    // share of readings with no band

    double MeanPictures() const;
    double Median(const std::vector<double> &v) const;
    double Max(const std::vector<double> &v) const;
    double Mean(const std::vector<double> &v) const;
    int CellsOutside() const;
};

// `clockPhase` gives, for a CLOCK_MONOTONIC second, how far into its segment the grid's clock
// is (each cell's clock is its segment's start plus that; NaN where it is not known); none for
// players without one.
ScreenFigures ComputeScreenFigures(const std::vector<ScreenSample> &samples, const CellSegments &segments,
                                   const std::function<double(double)> &clockPhase = {});

// Seconds from `from` until the last change any cell showed (0 when none changed), with the
// number of cells that still changed `late` seconds after it.
double ChangingAfter(const std::vector<ScreenSample> &samples, double from, double late, int *cellsLate);


// The clock's phase between readings of it ("<second> <phase>" pairs in time order): the last
// reading before the moment, run on at real time; NaN outside the readings and where the
// clock looped between the two around the moment.
double PhaseAt(const std::vector<std::pair<double, double>> &readings, double seconds);

}  // namespace bench
