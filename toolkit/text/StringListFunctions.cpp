#include "toolkit/text/StringListFunctions.h"

#include <algorithm>
#include <cstdint>

namespace {
// Code unit by code unit, so the order never depends on a locale or on surrogate handling.
bool ordinalLess(const UnicodeString &a, const UnicodeString &b) {
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(),
                                        b.utf16() + b.size());
}

// The pending ranges live on the call's stack. The larger part of every split waits and the
// smaller one is sorted first, so fewer than log2(n) + 1 ranges ever wait: 2047 places
// (entry 0 is never used) are far more than any 32-bit count needs.
constexpr int kRangeStack = 2048;

// get(i) returns a copy of item i; put(i, text) writes it back (a string list is written
// through its put-by-index, an array directly).
template <class Get, class Put>
void quickSort(long n, Get get, Put put) {
    if (n < 2) return;
    std::int32_t lower[kRangeStack];
    std::int32_t upper[kRangeStack];
    int top = 1;
    lower[1] = 0;
    upper[1] = static_cast<std::int32_t>(n - 1);
    while (top > 0) {
        std::int32_t l = lower[top], r = upper[top];
        --top;
        while (l < r) {
            const std::int32_t mid = (l + r) >> 1;
            const UnicodeString pivot = get(mid);
            std::int32_t i = l, j = r;
            do {
                while (ordinalLess(get(i), pivot)) ++i;
                while (ordinalLess(pivot, get(j))) --j;
                if (i <= j) {
                    const UnicodeString held = get(i);
                    put(i, get(j));
                    put(j, held);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (i < mid) {
                if (i < r) {
                    ++top;
                    lower[top] = i;
                    upper[top] = r;
                }
                r = j;
            } else {
                if (j > l) {
                    ++top;
                    lower[top] = l;
                    upper[top] = j;
                }
                l = i;
            }
        }
    }
}

UnicodeString statisticsLine(int count, const UnicodeString &line) {
    return QString::number(count) + u'\t' + line;
}

// The count right-aligned in 7 characters: six spaces before it, then the last 7 characters.
UnicodeString alignedStatisticsLine(int count, const UnicodeString &line) {
    return (QStringLiteral("      ") + QString::number(count)).right(7) + u'\t' + line;
}

// Leading blanks and control characters (every code up to the space) removed.
UnicodeString trimLeft(const UnicodeString &text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] <= u' ') ++i;
    return text.mid(i);
}

// One line per run of equal adjacent lines, in list order. The last run is reported like any
// other, a run of empty lines included.
template <class LineOf>
TStringList runsOf(const TStringList &list, LineOf lineOf) {
    TStringList work;
    UnicodeString previous = list[0];
    int count = 1;
    for (int i = 1; i < list.Count(); ++i) {
        if (list[i] != previous) {
            work.Add(lineOf(count, previous));
            previous = list[i];
            count = 1;
        } else {
            ++count;
        }
    }
    work.Add(lineOf(count, previous));
    return work;
}
}  // namespace

void qSortI(UnicodeString *items, long n) {
    quickSort(
        n, [items](long i) { return items[i]; },
        [items](long i, const UnicodeString &text) { items[i] = text; });
}

void qSortI(TStringList *list) {
    quickSort(
        list->Count(), [list](long i) { return (*list)[int(i)]; },
        [list](long i, const UnicodeString &text) { (*list)[int(i)] = text; });
}

void Uniq(TStringList *list) {
    UnicodeString previous;
    TStringList work;
    for (int i = 0; i < list->Count(); ++i) {
        if ((*list)[i] != previous) {
            work.Add((*list)[i]);
            previous = (*list)[i];
        }
    }
    list->SetText(work.Text());
}

// The whole text of a list is empty exactly when it has no lines (every line ends with CR LF).
bool Stat(TStringList *list) {
    if (list->Count() == 0) return false;
    list->SetText(runsOf(*list, statisticsLine).Text());
    return true;
}

bool StatByNum(TStringList *list) {
    if (list->Count() == 0) return false;
    if (list->Count() == 1) {
        (*list)[0] = statisticsLine(1, (*list)[0]);
        return true;
    }
    TStringList work = runsOf(*list, alignedStatisticsLine);
    qSortI(&work);
    list->Clear();
    for (int i = 0; i < work.Count(); ++i) list->Add(trimLeft(work[i]));
    return true;
}
