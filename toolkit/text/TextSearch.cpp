/*
 * Editor find and replace built on one 256-entry delimiter table and a Matcher. The Matcher holds
 * a search text prepared once per call: upper-cased in the user's locale when case does not
 * matter, with its original length W. Its at(p) compares the W characters at a 1-based position
 * and, for whole words, checks the neighbours with isDelimeter. FindPos walks wrapped positions
 * through at, and ReplaceAll walks forward and skips each match. Line joining is separate and uses
 * only trimRight.
 */
#include "toolkit/text/TextSearch.h"

#include <array>

#include "platform/text/FloatText.h"
#include "platform/text/TStringList.h"

namespace {
const std::array<bool, 256> &delimiterTable() {
    // Built once on the first call as a function-local static; every later call returns the same
    // table.
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (int code : {9, 10, 13, 32, 33, 34, 39, 40, 41, 43, 44, 46, 47, 58, 59, 60, 61, 62, 63,
                         91, 92, 93, 123, 124, 125, 171, 187})
            t[code] = true;
        return t;
    }();
    return table;
}

UnicodeString upper(const UnicodeString &text) { return UserLocale().toUpper(text); }

// What one search compares against, prepared once per call.
struct Matcher {
    const UnicodeString &text;
    UnicodeString what;  // upper-cased when the case does not matter
    int W;               // the length of the text searched, before upper-casing
    bool caseSensitive;
    bool wholeWord;

    int length() const { return static_cast<int>(text.size()); }

    // A match at the 1-based position p.
    bool at(int p) const {
        // Near the end, mid returns fewer than W characters, and the candidate then cannot equal
        // what.
        const UnicodeString candidate = text.mid(p - 1, W);
        if ((caseSensitive ? candidate : upper(candidate)) != what) return false;
        if (!wholeWord) return true;
        // Whole word: the character before the match must be a delimiter unless the match starts
        // the text. The character after it must be one unless the match ends the text.
        if (p > 1 && !isDelimeter(text.mid(p - 2, 1))) return false;
        const int after = p + W;
        return after > length() || isDelimeter(text.mid(after - 1, 1));
    }
};

Matcher matcherFor(const UnicodeString &text, const UnicodeString &what, bool caseSensitive,
                   bool wholeWord) {
    return {text, caseSensitive ? what : upper(what), static_cast<int>(what.size()), caseSensitive,
            wholeWord};
}

// Positions wrap around the text: past the end continues at the start and the other way.
int wrap(int p, int length) { return ((p - 1) % length + length) % length + 1; }

// Trailing blanks and control characters (every code up to the space) removed.
UnicodeString trimRight(const UnicodeString &text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] <= u' ') --n;
    return text.left(n);
}
}  // namespace

bool isDelimeter2(wchar_t c) {
    // Codes outside 0 .. 255 are never delimiters here.
    return c >= 0 && c < 256 && delimiterTable()[static_cast<unsigned>(c)];
}

bool isDelimeter(const UnicodeString &s) {
    if (s.isEmpty()) return false;
    const char16_t code = s[0].unicode();
    // Below 256 only the first code unit decides. Above it, the whole text must equal one of four
    // single characters.
    if (code < 256) return delimiterTable()[code];
    return s == QStringView(u"\u201C") || s == QStringView(u"\u201D") ||
           s == QStringView(u"\u2026") || s == QStringView(u"\u2014");
}

int FindPos(const UnicodeString &text, const UnicodeString &what, int start, bool forward,
            bool caseSensitive, bool wholeWord) {
    const Matcher match = matcherFor(text, what, caseSensitive, wholeWord);
    const int L = match.length();
    // With L = 5 and start = 3, forward tests 5, 1, 2, 3 and backward tests 2, 1, 5, 4.
    for (int k = 2; k <= L; ++k) {
        const int p = wrap(forward ? start + k : start - (k - 1), L);
        if (match.at(p)) return p;
    }
    return -1;
}

UnicodeString ReplaceAll(const UnicodeString &text, const UnicodeString &what,
                         const UnicodeString &with, bool caseSensitive, bool wholeWord, int &count) {
    count = 0;
    // Every position would match an empty text without the scan moving on.
    if (what.isEmpty()) return text;
    const Matcher match = matcherFor(text, what, caseSensitive, wholeWord);
    const int L = match.length();
    const int W = match.W;
    UnicodeString result;
    // last is the first character not yet copied. Skipping p by W after a match keeps matches from
    // overlapping. For "abab", "ab" and "x", the result is "xx" with a count of 2.
    int last = 1;
    int p = 1;
    while (p <= L) {
        if (match.at(p)) {
            result += QStringView(text).mid(last - 1, p - last);
            result += with;
            ++count;
            last = p + W;
            p = p + W;
        } else {
            ++p;
        }
    }
    // Copies the text between the last match and the end.
    if (last <= L) result += QStringView(text).mid(last - 1);
    return result;
}

UnicodeString delete_unnecessary_line_breaks(const UnicodeString &text) {
    QStringList output;
    bool newLineNeeded = true;
    for (const UnicodeString &raw : SplitTextLines(text)) {
        const UnicodeString line = trimRight(raw);
        if (line.isEmpty()) {
            // An empty line is kept as it is and forces the next line to start a new output line.
            output.append(UnicodeString());
            newLineNeeded = true;
            continue;
        }
        // newLineNeeded starts true, so the first non-empty line is always appended, and
        // output.last() then always exists.
        if (newLineNeeded || line[0] == u' ' || line[0] == u'\t')
            output.append(line);
        else
            output.last() += u' ' + line;
        const QChar end = line[line.size() - 1];
        newLineNeeded = end == u'.' || end == u'?' || end == u'!';
    }
    UnicodeString result;
    for (const UnicodeString &line : output) result += line + QStringLiteral("\r\n");
    return result;
}
