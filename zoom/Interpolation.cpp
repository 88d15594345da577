#include "zoom/Interpolation.h"

#include "platform/text/FloatText.h"
#include "platform/ui/TStringGrid.h"
#include "zoom/Effects.h"
#include "zoom/Globals.h"

namespace lensfold {

namespace {

void store(std::int64_t s, std::int64_t x, std::int64_t y) {
    SCALE = static_cast<double>(s);
    XX = static_cast<double>(x);
    YY = static_cast<double>(y);
}

// The move fills the last D frames before t1. False when the segment is not longer than the
// window, so the linear rule takes over.
bool timedTransition(std::int64_t D, std::int32_t t0, std::int32_t t1, std::int64_t s0, std::int64_t s1,
                     std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1) {
    if (std::int64_t(t1) - t0 <= D) return false;
    const std::int64_t r = t1 - CurFrame;
    if (r > D) {
        store(s0, x0, y0);
    } else if (D <= 0) {
        store(s1, x1, y1);  // a window of no frames: the later point at once
    } else {
        store(s1 + (s0 - s1) * r / D, x1 + (x0 - x1) * r / D, y1 + (y0 - y1) * r / D);
    }
    return true;
}

}  // namespace

std::int32_t TransitionFrames(double framesPerSecond, double seconds, double factor) {
    return static_cast<std::int32_t>(framesPerSecond * seconds * factor);
}

void InterpolateValues(std::int32_t t0, std::int32_t t1, std::int32_t s0, std::int32_t s1, std::int32_t x0,
                       std::int32_t x1, std::int32_t y0, std::int32_t y1, const UnicodeString &effect) {
    UnicodeString E = effect;
    const struct {
        const UnicodeString &name;
        double factor;
    } timed[] = {{EffectNormal(), 1.0}, {EffectSlow(), 2.0}, {EffectFast(), 0.5}};
    for (const auto &t : timed) {
        if (E != t.name) continue;
        if (timedTransition(TransitionFrames(fps, NORMAL, t.factor), t0, t1, s0, s1, x0, x1, y0, y1)) return;
        E = EffectLinear();
    }
    if (E != EffectLinear()) return;
    const std::int64_t span = std::int64_t(t1) - t0;
    if (span == 0) {
        store(s1, x1, y1);  // two points on one frame (only a loaded project makes them)
        return;
    }
    const std::int64_t u = CurFrame - t0;
    store(s0 + (std::int64_t(s1) - s0) * u / span, x0 + (std::int64_t(x1) - x0) * u / span,
          y0 + (std::int64_t(y1) - y0) * u / span);
}

std::int32_t CellNumber(const TStringGrid &table, int col, int row) {
    return StrToIntDef(table.Cell(col, row), 0);
}

bool IsEmptyTable(const TStringGrid &table) { return table.RowCount() == 2 && table.Cell(0, 1).isEmpty(); }

int ApplyKeyPoints(const TStringGrid &table) {
    if (IsEmptyTable(table)) return 0;
    const int N = table.RowCount();
    auto frame = [&](int row) { return std::int64_t(CellNumber(table, 1, row)); };
    auto interpolate = [&](int b, std::int32_t t0, std::int32_t s0, std::int32_t x0, std::int32_t y0) {
        InterpolateValues(t0, CellNumber(table, 1, b), s0, CellNumber(table, 2, b), x0, CellNumber(table, 3, b), y0,
                          CellNumber(table, 4, b), table.Cell(5, b));
    };
    if (CurFrame < frame(1)) {
        interpolate(1, 0, 100, 50, 50);
        return 1;
    }
    if (CurFrame > frame(N - 1)) {
        store(CellNumber(table, 2, N - 1), CellNumber(table, 3, N - 1), CellNumber(table, 4, N - 1));
        return N - 1;
    }
    int k = table.Row();
    while (k > 0 && CurFrame < frame(k)) --k;
    while (k < N - 2 && frame(k + 1) <= CurFrame) ++k;
    if (k >= N - 1) return N - 1;  // at the last point itself: its values stand
    if (k < 1) k = 1;              // never reached in a table whose first frame is passed
    interpolate(k + 1, CellNumber(table, 1, k), CellNumber(table, 2, k), CellNumber(table, 3, k),
                CellNumber(table, 4, k));
    return k;
}

}  // namespace lensfold
