/*
 * Keeps the movie records as a list of fixed eight-column rows addressed only by index. Appending,
 * moving and removing all shift the indices of later rows, so any index a caller holds must be
 * looked up again after such a change.
 */
#include "tabs/MovieTable.h"

namespace flipdeck {

int MovieTable::Append() { return Append(MovieRecord{}); }

int MovieTable::Append(const MovieRecord &record) {
    rows_.append(record);
    return Count() - 1;
}

// The record is copied out before removeAt, because the reference from at() would point into the
// removed slot.
void MovieTable::MoveToEnd(int row) {
    const MovieRecord moved = rows_.at(row);
    rows_.removeAt(row);
    rows_.append(moved);
}

// Compacts in place: each kept row moves down to slot out, and keptRow's new slot is noted as it
// passes. For example, rows A,B,A,C with group A and keptRow 3 become B,C, and the call returns 1.
int MovieTable::RemoveGroup(const UnicodeString &group, int keptRow) {
    int kept = -1;
    qsizetype out = 0;
    for (qsizetype r = 0; r < rows_.size(); ++r) {
        if (rows_[r][0] == group) continue;
        if (r == keptRow) kept = static_cast<int>(out);
        if (out != r) rows_[out] = std::move(rows_[r]);
        ++out;
    }
    rows_.resize(out);
    return kept;
}

QList<int> MovieTable::RowsOfGroup(const UnicodeString &group) const {
    QList<int> rows;
    for (int r = 0; r < Count(); ++r)
        if (rows_[r][0] == group) rows.append(r);
    return rows;
}

int MovieTable::FindPath(const UnicodeString &path) const {
    for (int r = 0; r < Count(); ++r)
        if (rows_[r][1] == path) return r;
    return -1;
}

}  // namespace flipdeck
