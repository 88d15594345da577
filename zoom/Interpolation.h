#pragma once
// The zoom of the playing frame between two key points, and the search of the points table
// for the segment that holds the frame.
#include <cstdint>

#include "platform/text/UnicodeString.h"

class TStringGrid;

namespace lensfold {

// Frames of a timed transition: fps x NORMAL x factor, truncated (factor 1 for the normal
// effect, 2 for the slow one, 0.5 for the fast one).
std::int32_t TransitionFrames(double framesPerSecond, double seconds, double factor);

// Sets SCALE, XX and YY for CurFrame in the segment from key point (t0, s0, x0, y0) to
// (t1, s1, x1, y1), by the effect name of the later point. A timed effect whose segment is not
// longer than its window falls back to the linear rule; an unknown name changes nothing.
// Whole-number results, offsets rounded toward zero. Equal frames or an empty window never
// divide: the frame then shows the later point.
void InterpolateValues(std::int32_t t0, std::int32_t t1, std::int32_t s0, std::int32_t s1, std::int32_t x0,
                       std::int32_t x1, std::int32_t y0, std::int32_t y1, const UnicodeString &effect);

// A numeric cell of the points table: a 32-bit whole number, 0 for any other text.
std::int32_t CellNumber(const TStringGrid &table, int col, int row);
// No key point: two rows, the time cell of row 1 empty.
bool IsEmptyTable(const TStringGrid &table);

// Sets SCALE, XX and YY for CurFrame from the points table, searching from the table's current
// row. Returns the row that holds the playing segment (the row the selection should follow),
// or 0 when the table is empty.
int ApplyKeyPoints(const TStringGrid &table);

}  // namespace lensfold
