#pragma once
// The straight line that fits measured points best (least squares), as a film's time stamps
// against its picture numbers or a clock's readings against the wall clock.
#include <utility>
#include <vector>

namespace decoding {

// The slope of y against x; -1 with fewer than two distinct x.
inline double FittedSlope(const std::vector<std::pair<double, double>> &points) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto &[x, y] : points) {
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    return n >= 2 && d > 0 ? (n * sxy - sx * sy) / d : -1;
}

}  // namespace decoding
