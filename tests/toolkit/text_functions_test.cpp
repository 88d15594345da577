/*
 * Checks the text helpers for number grouping, movie times, field splitting, joining, replacing,
 * padding and line removal, each against exact expected text. Several helpers write into a
 * caller's TStringList. The tests reuse those lists across calls, so each result must replace the
 * list's earlier contents.
 */
#include <gtest/gtest.h>

#include "platform/text/FloatText.h"
#include "toolkit/text/TextFunctions.h"

namespace {

// Digits go in groups of three, separated by spaces. A minus sign gets a space after it only when
// the digit count is a multiple of three: "- 123" but "-1 234".
TEST(NiceNumberView, GroupsDigitsByThree) {
    const struct { std::int64_t n; const char *text; } cases[] = {
        {0, "0"}, {12, "12"}, {123, "123"}, {999, "999"}, {1000, "1 000"}, {1234, "1 234"},
        {123456, "123 456"}, {1234567, "1 234 567"}, {-123, "- 123"}, {-1234, "-1 234"},
        {-123456, "- 123 456"}, {-1234567, "-1 234 567"}, {9000000000LL, "9 000 000 000"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NiceNumberView(c.n), QString::fromUtf8(c.text)) << c.n;
        // The 32-bit overload must agree wherever the value fits, so 9,000,000,000 is checked only
        // with the 64-bit one.
        if (c.n >= INT32_MIN && c.n <= INT32_MAX) {
            EXPECT_EQ(NiceNumberView(std::int32_t(c.n)), QString::fromUtf8(c.text)) << c.n;
        }
    }
}

// Hours are not padded and pass 99 freely, while minutes and seconds keep two digits. The
// bracketed seconds are grouped as NiceNumberView groups them. Sek changes only the suffix, and
// ClockOnly drops the bracket.
TEST(GetTimeForMovie, ClockAndSuffixInEachForm) {
    const struct { int s; const char *sec; } cases[] = {
        {0, "0:00:00 (0 sec)"}, {9, "0:00:09 (9 sec)"}, {59, "0:00:59 (59 sec)"},
        {60, "0:01:00 (60 sec)"}, {599, "0:09:59 (599 sec)"}, {600, "0:10:00 (600 sec)"},
        {3599, "0:59:59 (3 599 sec)"}, {3600, "1:00:00 (3 600 sec)"}, {3660, "1:01:00 (3 660 sec)"},
        {3725, "1:02:05 (3 725 sec)"}, {36000, "10:00:00 (36 000 sec)"}, {360000, "100:00:00 (360 000 sec)"},
    };
    for (const auto &c : cases) EXPECT_EQ(GetTimeForMovie(c.s, TimeTextForm::Sec), QString::fromUtf8(c.sec));
    EXPECT_EQ(GetTimeForMovie(3725, TimeTextForm::Sek), QString::fromUtf8("1:02:05 (3 725 сек)"));
    EXPECT_EQ(GetTimeForMovie(3725, TimeTextForm::ClockOnly), "1:02:05");
}

// Fields count from 0, and empty fields are kept. An index past the last field, a negative index
// or an empty delimiter gives empty text. Delimiter matches may overlap: in "a:::b" split by "::",
// field 1 is ":b" and field 2 is "b".
TEST(GetFieldFromString, FieldsByDelimiterText) {
    const struct { int n; const char *text, *delim, *field; } cases[] = {
        {0, "a,b,,c", ",", "a"}, {1, "a,b,,c", ",", "b"}, {2, "a,b,,c", ",", ""}, {3, "a,b,,c", ",", "c"},
        {4, "a,b,,c", ",", ""}, {0, "55.7&lon=37.6", "&lon=", "55.7"}, {1, "55.7&lon=37.6", "&lon=", "37.6"},
        {0, ",a", ",", ""}, {1, ",a", ",", "a"}, {1, "a,", ",", ""}, {0, "x::y", "::", "x"},
        {1, "a:::b", "::", ":b"}, {2, "a:::b", "::", "b"}, {0, "", ",", ""}, {3, "", ",", ""},
        {0, "abc", "", ""}, {-1, "a,b", ",", ""}, {0, "no delimiter", ",", "no delimiter"},
        {1, "a\tb\tc", "\t", "b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(getFieldFromString(c.n, QString::fromUtf8(c.text), QString::fromUtf8(c.delim)),
                  QString::fromUtf8(c.field))
            << c.n << " of '" << c.text << "' by '" << c.delim << "'";
}

QStringList lines(const TStringList &l) { return l.lines(); }

// At each position the delimiters are tried in list order, so "ab" listed before "a" splits "xaby"
// into x and y, while the reverse order leaves "by". The return value is the field count, and
// empty text still counts as one field.
TEST(GetFieldsFromString, FirstDelimiterInListOrderWins) {
    TStringList delims, out;
    delims.Add("ab");
    delims.Add("a");
    EXPECT_EQ(getFieldsFromString("xaby", delims, out), 2);
    EXPECT_EQ(lines(out), (QStringList{"x", "y"}));
    TStringList reversed;
    reversed.Add("a");
    reversed.Add("ab");
    getFieldsFromString("xaby", reversed, out);
    EXPECT_EQ(lines(out), (QStringList{"x", "by"}));
    EXPECT_EQ(getFieldsFromString("", reversed, out), 1);
    // With no delimiters, the whole text is one field.
    EXPECT_EQ(getFieldsFromString("x,,y,", TStringList(), out), 1);
    delims.Clear();
    delims.Add(",");
    getFieldsFromString("x,,y,", delims, out);
    EXPECT_EQ(lines(out), (QStringList{"x", "", "y", ""}));
}

// Matches are taken left to right without overlap, so "aaaXaa" split by "aa" leaves empty pieces
// at both ends.
TEST(Explode, KeepsEmptyPiecesAndDoesNotOverlap) {
    TStringList out;
    EXPECT_EQ(explode(",", "a,,b", out), 3);
    EXPECT_EQ(lines(out), (QStringList{"a", "", "b"}));
    EXPECT_EQ(explode(",", "", out), 1);
    EXPECT_EQ(lines(out), QStringList{""});
    explode("aa", "aaaXaa", out);
    EXPECT_EQ(lines(out), (QStringList{"", "aX", ""}));
}

// A list holding only one empty item joins to empty text, the same as an empty list.
TEST(Implode, JoinsWithoutGlueAtTheEnds) {
    TStringList l;
    EXPECT_EQ(implode("-", l), "");
    l.Add("");
    EXPECT_EQ(implode("-", l), "");
    l.Clear();
    l.Add("one");
    EXPECT_EQ(implode("-", l), "one");
    l.Add("two");
    l.Add("three");
    EXPECT_EQ(implode(", ", l), "one, two, three");
}

// The arguments are search, replacement, subject. Inserted text is not searched again, so "a" to
// "aa" doubles "aa" only once. An empty search text leaves the subject unchanged.
TEST(StrReplace, LeftToRightWithoutRescanning) {
    EXPECT_EQ(str_replace(",", ".", "12,34"), "12.34");
    EXPECT_EQ(str_replace("", "x", "abc"), "abc");
    EXPECT_EQ(str_replace("a", "aa", "aa"), "aaaa");
    EXPECT_EQ(str_replace("aa", "b", "aaa"), "ba");
    EXPECT_EQ(str_replace("%2C", ",", "55.1%2C37.2"), "55.1,37.2");
}

// lPad repeats the whole pad text until the length reaches n, so "ab" makes five characters.
// SkipCount counts the CR LF pairs within the first n characters. RemoveSubWords splits both texts
// at CR LF, LF or CR and ends every kept line with CR LF.
TEST(SmallFunctions, PadCountCaseAndWordRemoval) {
    EXPECT_EQ(lPad("7", "0", 3), "007");
    EXPECT_EQ(lPad("1234", "0", 3), "1234");
    EXPECT_EQ(lPad("7", "ab", 3), "abab7");
    EXPECT_EQ(SkipCount("a\r\nb\r\nc", 4), 1);
    EXPECT_EQ(SkipCount("a\r\nb\r\nc", 100), 2);
    EXPECT_EQ(FirstUpperCase(QString::fromUtf8("пРИВЕТ мир")), QString::fromUtf8("Привет мир"));
    EXPECT_EQ(FirstUpperCase(""), "");
    EXPECT_EQ(RemoveSubWords("a\r\nb\nc\rd", "b\r\nd"), "a\r\nc\r\n");
    EXPECT_EQ(RemoveSubWords("a\r\nb", "a\nb"), "");
}

}  // namespace
