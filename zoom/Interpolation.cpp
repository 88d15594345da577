/*
 * Connects the shared zoom rule to the points grid and to the global zoom. TableRows presents the
 * grid as KeyPointRows and reads cells only on request. playing and current pack CurFrame, fps,
 * NORMAL and SCALE, XX, YY into the rule's types, and keep writes the result back.
 */
#include "zoom/Interpolation.h"

#include "platform/text/FloatText.h"
#include "platform/ui/TStringGrid.h"
#include "zoom/Globals.h"
#include "zoom/KeyPointTable.h"

namespace lensfold {

namespace {

// The points table as the zoom rule reads it; cells are read only when the rule asks.
class TableRows : public KeyPointRows {
public:
    // Holds only a reference to the grid; every TableRows here is a temporary that lives within
    // one call.
    explicit TableRows(const TStringGrid &table) : table_(table) {}
    int RowCount() const override { return table_.RowCount(); }
    bool TimeEmpty(int row) const override { return table_.Cell(ColTime, row).isEmpty(); }
    std::int32_t Frame(int row) const override { return CellNumber(table_, ColFrame, row); }
    std::int32_t Size(int row) const override { return CellNumber(table_, ColScale, row); }
    std::int32_t X(int row) const override { return CellNumber(table_, ColX, row); }
    std::int32_t Y(int row) const override { return CellNumber(table_, ColY, row); }
    UnicodeString Effect(int row) const override { return table_.Cell(ColEffect, row); }

private:
    const TStringGrid &table_;
};

Timing playing() { return {CurFrame, fps, NORMAL}; }
Zoom current() { return {SCALE, XX, YY}; }
void keep(const Zoom &z) {
    SCALE = z.scale;
    XX = z.x;
    YY = z.y;
}

}  // namespace

void InterpolateValues(std::int32_t t0, std::int32_t t1, std::int32_t s0, std::int32_t s1, std::int32_t x0,
                       std::int32_t x1, std::int32_t y0, std::int32_t y1, const UnicodeString &effect) {
    Zoom z = current();
    // The globals are written only when the rule reports success, so an unknown effect leaves
    // SCALE, XX and YY as they were.
    if (InterpolateValues(playing(), t0, t1, s0, s1, x0, x1, y0, y1, effect, Rounding::WholeNumbers, z)) keep(z);
}

std::int32_t CellNumber(const TStringGrid &table, int col, int row) {
    // Any text that is not a whole number, the empty cell included, reads as 0.
    return StrToIntDef(table.Cell(col, row), 0);
}

bool IsEmptyTable(const TStringGrid &table) { return TableRows(table).Empty(); }

int ApplyKeyPoints(const TStringGrid &table) {
    Zoom z = current();
    // The search starts from the grid's current row. The zoom is then stored whatever the rule
    // returned.
    const int row = FollowKeyPoints(TableRows(table), table.Row(), playing(), Rounding::WholeNumbers, z);
    keep(z);
    return row;
}

}  // namespace lensfold
