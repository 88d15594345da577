#pragma once
// Text fields, replacement, number and time texts shared by every program.
#include <cstdint>

#include "platform/text/TStringList.h"
#include "platform/text/UnicodeString.h"

// Digits grouped by three from the right with single spaces: 1234567 -> "1 234 567".
UnicodeString NiceNumberView(std::int32_t value);
UnicodeString NiceNumberView(std::int64_t value);

// The three forms of the time text; each program always uses its own.
enum class TimeTextForm {
    Sec,        // "1:02:05 (3 725 sec)"  Episodra
    Sek,        // "1:02:05 (3 725 сек)"  Flipdeck, Tessaly
    ClockOnly,  // "1:02:05"              Lensfold
};
// Whole seconds as hours, two-digit minutes and seconds. A negative count reads as 0:00:00
// followed by the number text of the count.
UnicodeString GetTimeForMovie(std::int32_t seconds, TimeTextForm form);

// Field n (from 0) of the text cut by the delimiter text; "" when there is none.
UnicodeString getFieldFromString(int n, const UnicodeString &text, const UnicodeString &delimiter);
// Cuts the text at every delimiter of the list (the first matching in list order wins).
int getFieldsFromString(const UnicodeString &text, const TStringList &delimiters, TStringList &out);
// Every occurrence of search replaced, left to right, replaced text not searched again.
UnicodeString str_replace(const UnicodeString &search, const UnicodeString &replacement,
                          const UnicodeString &subject);
int explode(const UnicodeString &delimiter, const UnicodeString &text, TStringList &out);
UnicodeString implode(const UnicodeString &glue, const TStringList &list);
UnicodeString lPad(const UnicodeString &text, const UnicodeString &pad, int width);
int SkipCount(const UnicodeString &text, int n);
UnicodeString FirstUpperCase(const UnicodeString &text);
UnicodeString RemoveSubWords(const UnicodeString &text, const UnicodeString &words);
