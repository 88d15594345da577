#include "tabs/MovieTable.h"

namespace flipdeck {

int MovieTable::Append() { return Append(MovieRecord{}); }

int MovieTable::Append(const MovieRecord &record) {
    rows_.append(record);
    return Count() - 1;
}

void MovieTable::MoveToEnd(int row) {
    const MovieRecord moved = rows_.at(row);
    rows_.removeAt(row);
    rows_.append(moved);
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
