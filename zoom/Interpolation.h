#pragma once
// Lensfold's zoom of the playing frame: the shared zoom rule (zoom/rules/ZoomRule.h) in whole
// numbers, read from the points table and written into SCALE, XX and YY.
#include <cstdint>

#include "platform/text/UnicodeString.h"
#include "zoom/rules/ZoomRule.h"

class TStringGrid;

namespace lensfold {

// Sets SCALE, XX and YY for CurFrame in the segment from key point (t0, s0, x0, y0) to
// (t1, s1, x1, y1), by the effect name of the later point (fps and NORMAL give the windows).
// An unknown name changes nothing.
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
