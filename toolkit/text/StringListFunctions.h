#pragma once
// Sorting lines and counting repeated lines. Every comparison is ordinal by UTF-16 code units
// and case-sensitive (a proper prefix is the smaller text).
#include "platform/text/TStringList.h"
#include "platform/text/UnicodeString.h"

// Non-recursive quicksort of items 0 .. n - 1, ascending, in place; not stable.
void qSortI(UnicodeString *items, long n);
// The list's lines sorted the same way; objects at an index (none here) would stay put.
void qSortI(TStringList *list);

// Removes every line equal to the line before it; empty lines at the top go too, because the
// first comparison is with an empty text.
void Uniq(TStringList *list);

// One line per run of equal adjacent lines: the run's count, a TAB and the line, in list order.
// False (list untouched) when the list has no lines.
bool Stat(TStringList *list);
// As Stat, ordered by ascending count and then by text; the count is right-aligned in 7
// characters for the sort, so counts of 10,000,000 and more lose their leading digits.
bool StatByNum(TStringList *list);
