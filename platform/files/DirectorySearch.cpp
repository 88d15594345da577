#include "platform/files/DirectorySearch.h"

#include "platform/files/FileNames.h"
#include "platform/files/FolderBytes.h"

namespace {
bool sameChar(QChar name, QChar mask) {
    return mask == u'?' || name.toCaseFolded() == mask.toCaseFolded();
}

// Greedy, with a return only to the last star: a star that already matched must not be tried
// again with every other length, which would take time exponential in the number of stars.
// That is enough, since the part after the last star can use whatever name follows it: if it
// fails at every later place, no other choice for the earlier stars could help. So the work is
// at most the name's length times the mask's.
bool matchFrom(QStringView name, QStringView mask) {
    qsizetype n = 0, m = 0;
    qsizetype starMask = -1, starName = 0;  // after the last star seen, and where its match ends
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            starMask = ++m;
            starName = n;
        } else if (m < mask.size() && sameChar(name[n], mask[m])) {
            ++n;
            ++m;
        } else if (starMask >= 0) {
            m = starMask;
            n = ++starName;  // the last star takes one character more
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*') ++m;
    return m == mask.size();
}
}  // namespace

bool MatchesMask(const UnicodeString &name, const UnicodeString &mask) {
    if (mask == QStringLiteral("*.*")) return true;
    return matchFrom(name, mask);
}

DirectorySearch::DirectorySearch(const UnicodeString &pattern, int attributes) {
    const qsizetype cut = pattern.lastIndexOf(u'/');
    const UnicodeString dir = cut < 0 ? QStringLiteral(".") : pattern.left(cut + 1);
    const UnicodeString mask = pattern.mid(cut + 1);
    const bool filesOnly = (attributes & faDirectory) == 0;
    for (const FolderEntry &entry : ReadFolder(FileNameBytes(dir))) {
        if (entry.name.startsWith('.')) continue;
        // FIFOs, sockets, devices and links that lead nowhere are no files to open.
        const bool isDir = entry.followedKind == EntryKind::Folder;
        if (!isDir && entry.followedKind != EntryKind::File) continue;
        if (filesOnly && isDir) continue;
        const UnicodeString name = FileNameFromBytes(entry.name);
        if (!MatchesMask(name, mask)) continue;
        entries_.push_back({name, (isDir ? faDirectory : 0) | (entry.kind == EntryKind::Link ? faSymLink : 0)});
    }
}

bool DirectorySearch::Next(TSearchRec &rec) {
    if (!Found()) return false;
    rec = entries_[next_++];
    return true;
}
