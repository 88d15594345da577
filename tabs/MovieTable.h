#pragma once
// The movie table: one record of 8 text columns per movie, addressed by row index.
//   0 group name, 1 full path (the record's identity), 2 and 3 unused, 4 duration in seconds,
//   5 position in seconds, 6 speed x 10, 7 volume in percent.
#include <QList>
#include <array>

#include "platform/text/UnicodeString.h"

namespace flipdeck {

constexpr int kRecordColumns = 8;
using MovieRecord = std::array<UnicodeString, kRecordColumns>;

class MovieTable {
public:
    int Count() const { return static_cast<int>(rows_.size()); }
    const UnicodeString &Cell(int col, int row) const { return rows_.at(row)[col]; }
    void SetCell(int col, int row, const UnicodeString &text) { rows_[row][col] = text; }
    const MovieRecord &Record(int row) const { return rows_.at(row); }

    // Appends an empty record and returns its index.
    int Append();
    int Append(const MovieRecord &record);
    void Remove(int row) { rows_.removeAt(row); }
    // Removes every record of the group in one pass (the others keep their order); returns the
    // new index of the given row, or -1 when it was removed.
    int RemoveGroup(const UnicodeString &group, int keptRow);
    void Clear() { rows_.clear(); }
    // Moves the record to the end; the later records move up by one.
    void MoveToEnd(int row);

    // Records of the group in table order, as their indices.
    QList<int> RowsOfGroup(const UnicodeString &group) const;
    // Index of the first record with column 1 equal to the path (exactly), or -1.
    int FindPath(const UnicodeString &path) const;

private:
    QList<MovieRecord> rows_;
};

}  // namespace flipdeck
