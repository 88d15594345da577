#pragma once
// The edits of the points table: one row per key point (time, frame, size, X, Y, effect), rows
// sorted by frame, row 0 the title row. The empty table is two rows with a blank row 1.
#include "platform/text/UnicodeString.h"

class TStringGrid;

namespace lensfold {

enum KeyPointColumn { ColTime = 0, ColFrame, ColScale, ColX, ColY, ColEffect, KeyPointColumns };

// Puts the point of CurTime, CurFrame, SCALE, XX, YY (truncated) and Effect into the table:
// replaces the row of that frame, or inserts the row in frame order, and makes it the current
// row. The first point of an empty table fills row 1 and leaves the current row alone.
void AddPoint(TStringGrid &table);
void ClearTable(TStringGrid &table);
// The rows of the selection; a selection of every row leaves the empty table.
void DeleteSelectedRows(TStringGrid &table);
// Every row above the current one; the current row becomes row 1.
void DeleteRowsBefore(TStringGrid &table);
void DeleteRowsAfter(TStringGrid &table);
// The current row zooms on the whole frame: size 100, centre 50/50.
void WholeFrame(TStringGrid &table);
void SetRowEffect(TStringGrid &table, const UnicodeString &effect);

}  // namespace lensfold
