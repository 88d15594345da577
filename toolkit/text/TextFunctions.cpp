/*
 * Small text helpers: digit grouping, a clock-style time text, cutting a text into fields,
 * replacing, splitting and joining, left padding, counting CRs, capitalising and filtering lines.
 * They are independent of each other. getFieldFromString works in 1-based positions through
 * posFrom, which turns Qt's 0-based index and -1 into a 1-based position and 0.
 */
#include "toolkit/text/TextFunctions.h"

#include "platform/text/FloatText.h"

namespace {
// Walks the digits from the right, prepending each one and putting a space before every third. For
// "1234567" that gives "1 234 567". For "123456" it gives " 123 456", and the trim removes the
// leading space.
UnicodeString groupDigits(const UnicodeString &plain) {
    UnicodeString result;
    int inGroup = 0;
    for (auto i = plain.size(); i > 0; --i) {
        result.prepend(plain[i - 1]);
        if (++inGroup == 3) {
            result.prepend(u' ');
            inGroup = 0;
        }
    }
    return result.trimmed();
}

// Pads 0 to 9 to two characters (7 gives "07"); 10 and above are printed as they are.
UnicodeString twoDigits(int v) { return v >= 10 ? QString::number(v) : QStringLiteral("0") + QString::number(v); }

// 1-based position of the first occurrence of needle in text at or after position from.
int posFrom(const UnicodeString &needle, const UnicodeString &text, int from) {
    // The 1-based from is turned into Qt's 0-based index, and a miss (-1) becomes 0.
    const auto i = text.indexOf(needle, from - 1, Qt::CaseSensitive);
    return i < 0 ? 0 : static_cast<int>(i) + 1;
}
}  // namespace

UnicodeString NiceNumberView(std::int32_t value) { return groupDigits(QString::number(value)); }
UnicodeString NiceNumberView(std::int64_t value) { return groupDigits(QString::number(value)); }

UnicodeString GetTimeForMovie(std::int32_t s, TimeTextForm form) {
    UnicodeString text;
    // Only the clock part is clamped at zero; the number in brackets still uses the original s.
    std::int32_t r = s < 0 ? 0 : s;
    // Hours are not padded and have no upper limit. For 3725: 3725 / 3600 = 1 gives "1:" and
    // leaves r = 125; 125 / 60 = 2 gives "02:" and leaves r = 5; the result is "1:02:05".
    if (r >= 3600) {
        text = QString::number(r / 3600) + u':';
        r -= 3600 * (r / 3600);
    } else {
        text = QStringLiteral("0:");
    }
    if (r >= 60) {
        const int m = r / 60;
        text += twoDigits(m) + u':';
        r -= 60 * m;
    } else {
        text += QStringLiteral("00:");
    }
    text += twoDigits(r);
    switch (form) {
    case TimeTextForm::Sec:
        return text + QStringLiteral(" (") + NiceNumberView(std::int64_t(s)) + QStringLiteral(" sec)");
    case TimeTextForm::Sek:
        return text + QStringLiteral(" (") + NiceNumberView(s) + QStringLiteral(" сек)");
    case TimeTextForm::ClockOnly:
        break;
    }
    return text;
}

UnicodeString getFieldFromString(int n, const UnicodeString &text, const UnicodeString &delimiter) {
    const int L = static_cast<int>(text.size());
    const int D = static_cast<int>(delimiter.size());
    // Without a delimiter, without text, or for a negative n, there is no field.
    if (D == 0 || L == 0 || n < 0) return {};
    // start is the 1-based first character of the field. Field 0 starts at the beginning; field n
    // starts right after the n-th delimiter.
    int start = 1;
    if (n > 0) {
        // Occurrences are counted at every position, so overlapping ones each count.
        int count = 0, p = 0;
        for (int i = 1; i <= L; ++i) {
            if (QStringView(text).mid(i - 1, D) == delimiter && ++count == n) {
                p = i;
                break;
            }
        }
        if (count < n) return {};
        start = p + D;
    }
    // A delimiter at the very end leaves start past the text, so the field after it is empty.
    if (start > L) return {};
    const int next = posFrom(delimiter, text, start);
    // Example: n = 1, "a,b,c", ",". The first "," is at 2, so start = 3. The next "," is at 4, so
    // the field is mid(2, 1) = "b". With no later delimiter, the field runs to the end of the
    // text.
    const int end = next == 0 ? L + 1 : next;
    return text.mid(start - 1, end - start);
}

// At each position the delimiters are tried in list order and empty ones are skipped. A match
// closes the current piece and jumps past the delimiter; otherwise one character is taken. The
// last piece is always added, so "a;;b" with ";" gives "a", "" and "b", and the count is one more
// than the number of cuts.
int getFieldsFromString(const UnicodeString &text, const TStringList &delimiters, TStringList &out) {
    out.Clear();
    UnicodeString piece;
    const auto n = text.size();
    qsizetype i = 0;
    while (i < n) {
        bool cut = false;
        for (int d = 0; d < delimiters.Count(); ++d) {
            const UnicodeString &delim = delimiters[d];
            if (!delim.isEmpty() && QStringView(text).mid(i, delim.size()) == delim) {
                out.Add(piece);
                piece.clear();
                i += delim.size();
                cut = true;
                break;
            }
        }
        if (!cut) piece += text[i++];
    }
    out.Add(piece);
    return out.Count();
}

UnicodeString str_replace(const UnicodeString &search, const UnicodeString &replacement,
                          const UnicodeString &subject) {
    // An empty search would match everywhere, so the subject comes back unchanged.
    if (search.isEmpty()) return subject;
    UnicodeString result;
    qsizetype from = 0;
    for (;;) {
        const auto at = subject.indexOf(search, from, Qt::CaseSensitive);
        if (at < 0) return result + subject.mid(from);
        result += QStringView(subject).mid(from, at - from);
        result += replacement;
        // The scan goes on after the match, so matches do not overlap. For search "aa",
        // replacement "b" and subject "aaa", the result is "ba".
        from = at + search.size();
    }
}

int explode(const UnicodeString &delimiter, const UnicodeString &text, TStringList &out) {
    out.Clear();
    // An empty delimiter gives a one-item list holding the whole text.
    if (delimiter.isEmpty()) {
        out.Add(text);
        return out.Count();
    }
    qsizetype from = 0;
    for (;;) {
        const auto at = text.indexOf(delimiter, from, Qt::CaseSensitive);
        if (at < 0) break;
        out.Add(text.mid(from, at - from));
        from = at + delimiter.size();
    }
    // The text after the last delimiter is always added. A trailing delimiter therefore gives a
    // trailing empty item, and the count is occurrences + 1.
    out.Add(text.mid(from));
    return out.Count();
}

UnicodeString implode(const UnicodeString &glue, const TStringList &list) {
    // The glue goes only between items. A list whose Text is empty gives an empty result.
    if (list.Text().isEmpty()) return {};
    UnicodeString result = list[0];
    for (int i = 1; i < list.Count(); ++i) result += glue + list[i];
    return result;
}

UnicodeString lPad(const UnicodeString &text, const UnicodeString &pad, int width) {
    if (text.size() > width) return text;
    // The pad text is repeated width - length times. With a one-character pad the result is
    // exactly width long, so lPad("42", "0", 5) gives "00042". A text already at the width comes
    // back unchanged.
    return pad.repeated(width - static_cast<int>(text.size())) + text;
}

int SkipCount(const UnicodeString &text, int n) {
    // Only the first n characters are counted, and never more than the text holds; an n of 0 or
    // less gives 0.
    const int limit = std::min<int>(n, static_cast<int>(text.size()));
    int count = 0;
    for (int i = 0; i < limit; ++i)
        if (text[i] == u'\r') ++count;
    return count;
}

UnicodeString FirstUpperCase(const UnicodeString &text) {
    if (text.isEmpty()) return {};
    const QLocale &locale = UserLocale();
    // Case follows the user's locale, and everything after the first character is lower-cased.
    return locale.toUpper(text.left(1)) + locale.toLower(text.mid(1));
}

UnicodeString RemoveSubWords(const UnicodeString &text, const UnicodeString &words) {
    TStringList lines, wordList;
    lines.SetText(text);
    wordList.SetText(words);
    UnicodeString result;
    for (int i = 0; i < lines.Count(); ++i)
        if (wordList.IndexOf(lines[i]) < 0) result += lines[i] + QStringLiteral("\r\n");
    return result;
}
