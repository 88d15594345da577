/*
 * Edits the points grid in place. Rows are moved by copying every column of a row over another,
 * and the row count is changed around those copies. Inserting a row grows the grid first and
 * shifts rows down from the bottom; deleting rows shifts them up and then shrinks the grid. New
 * points take their values from the globals.
 */
#include "zoom/KeyPointTable.h"

#include <cstdint>

#include "platform/ui/TStringGrid.h"
#include "zoom/Globals.h"
#include "zoom/Interpolation.h"

namespace lensfold {

namespace {

void copyRow(TStringGrid &table, int from, int to) {
    for (int c = 0; c < KeyPointColumns; ++c) table.SetCell(c, to, table.Cell(c, from));
}

void writePoint(TStringGrid &table, int row) {
    table.SetCell(ColTime, row, CurTime);
    table.SetCell(ColFrame, row, QString::number(CurFrame));
    // The zoom values are stored truncated to whole numbers.
    table.SetCell(ColScale, row, QString::number(TruncToInt32(SCALE)));
    table.SetCell(ColX, row, QString::number(TruncToInt32(XX)));
    table.SetCell(ColY, row, QString::number(TruncToInt32(YY)));
    table.SetCell(ColEffect, row, Effect);
}

}  // namespace

// Example: frames 10 and 30 in rows 1 and 2 with CurFrame 20. The loop stops at r = 2, the grid
// grows to 4 rows, row 2 is copied to row 3, and the point is written into row 2. A frame past
// every row gives r = count and needs no copy.
void AddPoint(TStringGrid &table) {
    if (IsEmptyTable(table)) {
        writePoint(table, 1);
        return;
    }
    const int count = table.RowCount();
    int r = 1;
    for (; r < count; ++r) {
        const std::int64_t f = CellNumber(table, ColFrame, r);
        if (f == CurFrame) {
            writePoint(table, r);
            table.SetRow(r);
            return;
        }
        if (f > CurFrame) break;
    }
    table.SetRowCount(count + 1);
    // Copying from the bottom up moves each row before the row above overwrites it.
    for (int i = count - 1; i >= r; --i) copyRow(table, i, i + 1);
    writePoint(table, r);
    table.SetRow(r);
}

void ClearTable(TStringGrid &table) {
    table.SetRowCount(2);
    // Only row 1 is blanked; the title row 0 keeps its text.
    for (int c = 0; c < KeyPointColumns; ++c) table.SetCell(c, 1, {});
}

void DeleteSelectedRows(TStringGrid &table) {
    const TGridRect sel = table.Selection();
    const int n = sel.Bottom - sel.Top + 1;
    const int count = table.RowCount();
    // n >= count - 1 means every data row is selected. Example: 5 rows with rows 2 to 3 selected
    // gives n = 2, row 4 moves to row 2, and 3 rows remain.
    if (n >= count - 1) {
        ClearTable(table);
        return;
    }
    for (int i = sel.Bottom + 1; i < count; ++i) copyRow(table, i, i - n);
    table.SetRowCount(count - n);
}

void DeleteRowsBefore(TStringGrid &table) {
    const int c = table.Row();
    const int count = table.RowCount();
    // Example: current row 3 of 6 rows. Rows 3, 4 and 5 move to rows 1, 2 and 3, and 4 rows
    // remain.
    for (int i = c; i < count; ++i) copyRow(table, i, i - c + 1);
    table.SetRowCount(count - c + 1);
}

// Keeps the title row through the current row.
void DeleteRowsAfter(TStringGrid &table) { table.SetRowCount(table.Row() + 1); }

void WholeFrame(TStringGrid &table) {
    const int r = table.Row();
    table.SetCell(ColScale, r, QStringLiteral("100"));
    table.SetCell(ColX, r, QStringLiteral("50"));
    table.SetCell(ColY, r, QStringLiteral("50"));
}

void SetRowEffect(TStringGrid &table, const UnicodeString &effect) { table.SetCell(ColEffect, table.Row(), effect); }

}  // namespace lensfold
