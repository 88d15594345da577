#pragma once
// Editor-style find and replace over one text: positions count from 1, "not found" is -1.
// Case-insensitive comparison upper-cases both sides in the user's locale (Cyrillic included).
#include "platform/text/UnicodeString.h"

// Wrap-around search from start (0 .. length of the text). Forward, the k-th of the L - 1
// candidates is start + k (k = 2 .. L), so start + 1 is never tested and start itself last;
// backward it is start - (k - 1), so start is never tested and start + 1 last. A text of 0 or
// 1 characters finds nothing.
int FindPos(const UnicodeString &text, const UnicodeString &what, int start, bool forward,
            bool caseSensitive, bool wholeWord);

// Word delimiters: 27 codes below 256, and for the first test also the curly double quotation
// marks, the ellipsis and the em dash. The text passed is one character.
bool isDelimeter(const UnicodeString &s);
bool isDelimeter2(wchar_t c);

// Every non-overlapping match replaced, left to right; the inserted text is never searched.
// An empty search text matches nothing (the text comes back unchanged with a count of 0).
UnicodeString ReplaceAll(const UnicodeString &text, const UnicodeString &what,
                         const UnicodeString &with, bool caseSensitive, bool wholeWord, int &count);

// Joins lines broken inside a sentence: a line is joined to the one before with a space unless
// that one ended with ".", "?" or "!", was empty, or this one starts with a space or a TAB.
// Every output line ends with CR LF.
UnicodeString delete_unnecessary_line_breaks(const UnicodeString &text);
