/*
 * Tests the key-point table helpers on a bare grid: picking an effect from the held modifier keys,
 * inserting points in frame order, replacing a point that has the same frame, the row deletions,
 * and the whole-frame and effect edits. The fixture sets the global capture values (frame, time,
 * scale, X, Y, effect) before each AddPoint call, and the table's rows come out of those globals.
 * Points sit in rows from 1 on, and a cleared table keeps one empty row.
 */
#include <gtest/gtest.h>

#include "platform/ui/TStringGrid.h"
#include "tests/support/test_videos.h"
#include "zoom/rules/Effects.h"
#include "zoom/Globals.h"
#include "zoom/Interpolation.h"
#include "zoom/KeyPointTable.h"

namespace lensfold {
namespace {

// When several modifiers are held, the one later in Control, Shift, Alt order decides: Control
// with Shift gives Fast, and any set that includes Alt gives Slow. Meta alone counts as no
// modifier.
TEST(EffectForModifiers, LaterModifierWins) {
    const struct { Qt::KeyboardModifiers mods; const UnicodeString &effect; } cases[] = {
        {Qt::NoModifier, EffectLinear()},
        {Qt::ControlModifier, EffectNormal()},
        {Qt::ShiftModifier, EffectFast()},
        {Qt::AltModifier, EffectSlow()},
        {Qt::ControlModifier | Qt::ShiftModifier, EffectFast()},
        {Qt::ControlModifier | Qt::AltModifier, EffectSlow()},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, EffectSlow()},
        {Qt::MetaModifier, EffectLinear()},
    };
    // The modifiers are printed as an int so that a failing case can be identified.
    for (const auto &c : cases) EXPECT_EQ(EffectForModifiers(c.mods), c.effect) << int(c.mods);
}

// The frames of the table's rows, in order; "" for the empty table's row.
QStringList frames(const TStringGrid &g) {
    QStringList out;
    for (int r = 1; r < g.RowCount(); ++r) out << g.Cell(ColFrame, r);
    return out;
}

class PointsTable : public ::testing::Test {
protected:
    // Each test starts from a grid with the key-point columns and the single empty row that
    // ClearTable leaves.
    void SetUp() override {
        table.SetColCount(KeyPointColumns);
        ClearTable(table);
    }
    void add(std::int64_t frame, double scale = 100, double x = 50, double y = 50,
             const UnicodeString &effect = EffectLinear()) {
        CurFrame = frame;
        // The time text is only a marker for the ColTime checks: frame 200 gives "0:00:200".
        CurTime = QStringLiteral("0:00:%1").arg(frame);
        SCALE = scale, XX = x, YY = y;
        Effect = effect;
        AddPoint(table);
    }
    void addFrames(std::initializer_list<int> list) {
        for (int f : list) add(f);
    }
    TStringGrid table;
};

TEST_F(PointsTable, AddKeepsFrameOrderAndReplacesTheSameFrame) {
    add(200, 66.9, 99.99, 0.5, EffectSlow());
    EXPECT_EQ(table.RowCount(), 2);
    // Scale, X and Y are stored truncated to whole numbers: 66.9 becomes "66", 99.99 becomes "99"
    // and 0.5 becomes "0".
    const QStringList row{"0:00:200", "200", "66", "99", "0", EffectSlow()};
    for (int c = 0; c < KeyPointColumns; ++c) EXPECT_EQ(table.Cell(c, 1), row[c]) << c;

    add(100);  // before the first: inserted at row 1
    EXPECT_EQ(frames(table), (QStringList{"100", "200"}));
    // After an insert, the current row is the new point's row.
    EXPECT_EQ(table.Row(), 1);
    add(300);  // appended
    add(250);  // between
    EXPECT_EQ(frames(table), (QStringList{"100", "200", "250", "300"}));
    EXPECT_EQ(table.Row(), 3);
    EXPECT_EQ(table.Cell(ColEffect, 2), EffectSlow());  // moved rows keep every column

    add(200, 40, 10, 20, EffectNormal());  // same frame: replaced, no new row
    EXPECT_EQ(frames(table), (QStringList{"100", "200", "250", "300"}));
    EXPECT_EQ(table.Row(), 2);
    EXPECT_EQ(table.Cell(ColScale, 2), "40");
    EXPECT_EQ(table.Cell(ColEffect, 2), EffectNormal());
}

TEST_F(PointsTable, Deletes) {
    // Each case gives the top and bottom rows of the selection and the frames expected to remain.
    // The before and after operations keep the selected row itself, so "before row 1" and "after
    // the last" delete nothing.
    const struct { const char *name; void (*op)(TStringGrid &); int top, bottom; QStringList left; } cases[] = {
        {"selection of 3", DeleteSelectedRows, 4, 6, {"1", "2", "3", "7", "8", "9", "10"}},
        {"current row only", DeleteSelectedRows, 10, 10, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"everything selected", DeleteSelectedRows, 1, 10, {""}},
        {"before row 4", DeleteRowsBefore, 4, 4, {"4", "5", "6", "7", "8", "9", "10"}},
        {"before row 1", DeleteRowsBefore, 1, 1, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"after row 4", DeleteRowsAfter, 4, 4, {"1", "2", "3", "4"}},
        {"after the last", DeleteRowsAfter, 10, 10, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const auto &c : cases) {
        ClearTable(table);
        addFrames({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        // The selection spans columns 0 to 5 and rows top to bottom.
        table.SetSelection({0, c.top, 5, c.bottom});
        c.op(table);
        EXPECT_EQ(frames(table), c.left) << c.name;
    }
    // The last case deleted nothing, so ten rows are still present here.
    EXPECT_FALSE(IsEmptyTable(table));
    ClearTable(table);
    EXPECT_TRUE(IsEmptyTable(table));
    for (int c = 0; c < KeyPointColumns; ++c) EXPECT_EQ(table.Cell(c, 1), "");
}

TEST_F(PointsTable, WholeFrameAndEffectEditTheCurrentRowOnly) {
    addFrames({10, 20});
    add(30, 40, 10, 90, EffectFast());
    table.SetRow(3);
    // WholeFrame resets the current row's scale to 100 and its X and Y to 50, but keeps its time
    // and frame. SetRowEffect changes only that row's effect cell.
    WholeFrame(table);
    SetRowEffect(table, EffectSlow());
    EXPECT_EQ(table.Cell(ColTime, 3), "0:00:30");
    EXPECT_EQ(table.Cell(ColFrame, 3), "30");
    EXPECT_EQ(table.Cell(ColScale, 3), "100");
    EXPECT_EQ(table.Cell(ColX, 3), "50");
    EXPECT_EQ(table.Cell(ColY, 3), "50");
    EXPECT_EQ(table.Cell(ColEffect, 3), EffectSlow());
    EXPECT_EQ(Effect, EffectFast());  // the next capture's effect is not touched

    ClearTable(table);
    // On the empty table, WholeFrame fills in the scale cell, yet the table still counts as empty.
    WholeFrame(table);
    EXPECT_EQ(table.Cell(ColScale, 1), "100");
    EXPECT_TRUE(IsEmptyTable(table));
}

}  // namespace
}  // namespace lensfold
