/*
 * Builds and splits backslash-separated path texts by position searches alone, with exact,
 * case-sensitive matching.
 */
#include "toolkit/files/PathTexts.h"

namespace {
constexpr QChar kBackslash = u'\\';
}

UnicodeString addLastSlash(UnicodeString path) {
    if (path.endsWith(kBackslash)) return path;
    return path + kBackslash;
}

UnicodeString getFullPath(UnicodeString path, UnicodeString base) {
    // "C:x" is returned unchanged; "x" with base "D:\dir" becomes "D:\dir\x".
    if (path.size() >= 2 && path[1] == u':') return path;
    return addLastSlash(base) + path;
}

UnicodeString getRelativePath(UnicodeString path, UnicodeString base) {
    const UnicodeString prefix = addLastSlash(base);
    // Base "C:\a" and path "C:\a\b.txt" give "b.txt"; "c:\a\b.txt" does not match and comes back
    // whole.
    if (path.startsWith(prefix, Qt::CaseSensitive)) return path.mid(prefix.size());
    return path;
}

// Only backslashes are counted: "a/b\c" gives 1.
int count_slashes(UnicodeString text) {
    int n = 0;
    for (const QChar c : text)
        if (c == kBackslash) ++n;
    return n;
}

// "C:\a\b\" gives "b"; "C:\a\b", without the final backslash, gives "a"; text with no backslash
// gives "".
UnicodeString get_last_dir_name(UnicodeString dir) {
    // Skip back over the first backslash met from the end (the trailing one), then collect
    // up to the next backslash or the start.
    qsizetype i = dir.size() - 1;
    while (i >= 0 && dir[i] != kBackslash) --i;
    if (i < 0) return {};
    const qsizetype end = i;
    --i;
    while (i >= 0 && dir[i] != kBackslash) --i;
    return dir.mid(i + 1, end - i - 1);
}

UnicodeString get_dir_name(UnicodeString path) {
    const qsizetype i = path.lastIndexOf(kBackslash);
    return i < 0 ? path : path.left(i);
}

UnicodeString get_file_name(UnicodeString path) {
    // "C:\d/e\f.txt" gives "f.txt", since the later separator wins.
    const qsizetype i = std::max(path.lastIndexOf(kBackslash), path.lastIndexOf(u'/'));
    return i < 0 ? path : path.mid(i + 1);
}

UnicodeString without_extension(UnicodeString path) {
    const qsizetype i = path.lastIndexOf(u'.');
    return i < 0 ? UnicodeString() : path.left(i);
}

UnicodeString get_extension(UnicodeString path) {
    const qsizetype i = path.lastIndexOf(u'.');
    return i < 0 ? UnicodeString() : path.mid(i);
}
