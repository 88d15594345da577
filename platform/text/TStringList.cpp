/*
 * Holds lines in a QStringList; Text joins them with CR LF and SplitTextLines splits a text back
 * into lines, and the file functions pair these with the UTF-8 readers and writers.
 */
#include "platform/text/TStringList.h"

#include "platform/text/Exceptions.h"
#include "platform/text/TextFile.h"

int TStringList::Add(const UnicodeString &line) {
    lines_.append(line);
    return Count() - 1;
}

UnicodeString TStringList::Text() const {
    UnicodeString text;
    for (const UnicodeString &line : lines_) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return text;
}

QStringList SplitTextLines(const UnicodeString &text) {
    QStringList lines;
    UnicodeString current;
    const int n = static_cast<int>(text.size());
    int i = 0;
    bool pending = false;  // a line has been started (or ended) and not yet added
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(current);
            current.clear();
            pending = false;
            // CR LF counts as one line end; LF CR as two.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        } else {
            current += c;
            pending = true;
        }
        ++i;
    }
    // "a\n" gives ["a"], "a\n\n" gives ["a", ""], "\n" gives [""], and an empty text gives no
    // line.
    if (pending) lines.append(current);
    return lines;
}

void TStringList::SetText(const UnicodeString &text) { lines_ = SplitTextLines(text); }

void TStringList::LoadFromFile(const UnicodeString &path) { SetText(ReadUtf8TextFile(path)); }

void TStringList::SaveToFile(const UnicodeString &path) const { WriteUtf8TextFile(path, Text()); }
