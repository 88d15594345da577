/*
 * Checks text search and replace with 1-based positions, where -1 means not found. It covers case
 * folding beyond ASCII and whole-word matching bounded by the two delimiter tables. It also checks
 * the line-joining cleanup that rebuilds text with CR LF breaks. Each table case gives the inputs
 * and the exact expected position, text or count.
 */
#include <gtest/gtest.h>

#include "toolkit/text/TextSearch.h"

namespace {

QString u(const char *text) { return QString::fromUtf8(text); }

// Positions are 1-based: "bc" at the second character is 2. A forward search starts at start + 2
// and wraps past the end, while a backward one starts at start - 1 and wraps below 1. A whole-word
// match needs a delimiter or the text edge on each side.
TEST(FindPos, CandidateOrderAndWrapInBothDirections) {
    const struct { const char *text, *what; int start; bool forward, caseSensitive, wholeWord; int pos; } cases[] = {
        {"abcabc", "bc", 0, true, true, false, 2},
        {"abcabc", "bc", 2, true, true, false, 5},   // a match that ends the text
        {"abcabc", "bc", 6, false, true, false, 5},
        {"abcabc", "bc", 4, false, true, false, 2},
        {"abcabc", "bc", 4, true, true, false, 2},   // forward wraps past the end
        {"abcabc", "bc", 1, false, true, false, 5},  // backward wraps below 1
        // forward leaves out start + 1; backward leaves out start itself
        {"xbxxxx", "b", 1, true, true, false, -1},
        {"xbxxxx", "b", 2, false, true, false, -1},
        {"xbxxxx", "b", 0, true, true, false, 2},    // start + 2
        {"xbxxxx", "b", 3, false, true, false, 2},   // start - 1
        {"a", "a", 0, true, true, false, -1},        // one character: nothing is searched
        {"", "a", 0, true, true, false, -1},
        {"abcabc", "zz", 0, true, true, false, -1},
        {"Привет мир", "привет", 5, true, false, false, 1},
        {"Привет мир", "привет", 5, true, true, false, -1},
        {"a cat.", "cat", 0, true, true, true, 3},
        {"concat", "cat", 0, true, true, true, -1},
        {"cat x", "cat", 3, true, true, true, 1},    // at position 1 only the end needs a delimiter
        {"x cat", "cat", 0, true, true, true, 3},    // at the end only the start does
        {"a—cat—b", "cat", 0, true, true, true, 3},  // the em dash delimits words
        {"a_cat-b", "cat", 0, true, true, true, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FindPos(u(c.text), u(c.what), c.start, c.forward, c.caseSensitive, c.wholeWord), c.pos)
            << c.text << " / " << c.what << " from " << c.start << (c.forward ? " forward" : " backward");
}

// Matches are replaced left to right without overlap, the count returns through the last
// parameter, and whole-word and case rules work as in FindPos.
TEST(ReplaceAll, ReplacesNonOverlappingMatchesAndCounts) {
    const struct { const char *text, *what, *with; bool caseSensitive, wholeWord; const char *out; int count; } cases[] = {
        {"abcb", "b", "X", true, false, "aXcX", 2},
        {"abc", "b", "X", true, false, "aXc", 1},
        {"abc", "z", "X", true, false, "abc", 0},
        {"cat concat cat.", "cat", "dog", true, true, "dog concat dog.", 2},
        {"aaaa", "aa", "a", true, false, "aa", 2},   // the inserted text is not searched again
        {"aaa", "aa", "b", true, false, "ba", 1},
        {"ЁЖ ёж", "ёж", "-", false, false, "- -", 2},
        {"ЁЖ ёж", "ёж", "-", true, false, "ЁЖ -", 1},
        {"", "a", "b", true, false, "", 0},
        {"abc", "", "X", true, false, "abc", 0},     // an empty search text matches nothing
    };
    for (const auto &c : cases) {
        // Starting at -1 shows that the count is written even when nothing matches.
        int count = -1;
        EXPECT_EQ(ReplaceAll(u(c.text), u(c.what), u(c.with), c.caseSensitive, c.wholeWord, count), u(c.out))
            << c.text << " / " << c.what;
        EXPECT_EQ(count, c.count) << c.text << " / " << c.what;
    }
}

// Both tables agree on exactly these 27 characters below code 256. Only isDelimeter also knows the
// curly quotes, the ellipsis and the em dash. The en dash and the low quote are delimiters in
// neither.
TEST(Delimiters, TheTwoTables) {
    const QString all = u("\t\n\r !\"'()+,./:;<=>?[\\]{|}«»");
    // A lost escape in the literal would shift the expected set, so its length is checked before
    // the loop.
    ASSERT_EQ(all.size(), 27);
    for (int code = 0; code < 256; ++code) {
        const bool expected = all.contains(QChar(code));
        EXPECT_EQ(isDelimeter(QString(QChar(code))), expected) << code;
        EXPECT_EQ(isDelimeter2(wchar_t(code)), expected) << code;
    }
    for (const char *wide : {"“", "”", "…", "—"}) {
        EXPECT_TRUE(isDelimeter(u(wide))) << wide;
        EXPECT_FALSE(isDelimeter2(wchar_t(u(wide)[0].unicode()))) << wide;
    }
    for (const char *never : {"–", "ж", "„"}) EXPECT_FALSE(isDelimeter(u(never))) << never;
}

// A break is replaced by a space when its line does not end a sentence with ".", "?" or "!",
// unless the next line starts with a blank or tab. Colons, ellipses and closing quotes join too.
// Trailing blanks are dropped, and every output line ends in CR LF.
TEST(DeleteUnnecessaryLineBreaks, JoinsLinesBrokenInsideSentences) {
    const struct { const char *in, *out; } cases[] = {
        {"one\r\ntwo.\r\nthree", "one two.\r\nthree\r\n"},
        {"one\n two\n\tthree", "one\r\n two\r\n\tthree\r\n"},  // an indented line starts anew
        {"one\n\ntwo", "one\r\n\r\ntwo\r\n"},                    // an empty line stays
        {"a:\nb…\nc”\nd", "a: b… c” d\r\n"},
        {"Why?\nYes!\nno  \t\nmore", "Why?\r\nYes!\r\nno more\r\n"},  // trailing blanks go
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(delete_unnecessary_line_breaks(u(c.in)), u(c.out)) << c.in;
}

}  // namespace
