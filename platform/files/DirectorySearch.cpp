#include "platform/files/DirectorySearch.h"

#include <QDirIterator>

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
    // Without QDir::Hidden the iterator leaves out the names beginning with a dot; System is
    // needed so that links whose target is missing are seen, and then left out below.
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.fileName().startsWith(u'.')) continue;
        if (!info.isFile() && !info.isDir()) continue;  // devices, sockets, dangling links
        if (filesOnly && info.isDir()) continue;
        if (!MatchesMask(info.fileName(), mask)) continue;
        entries_.append(info);
    }
}

bool DirectorySearch::Next(TSearchRec &rec) {
    if (!Found()) return false;
    const QFileInfo &info = entries_[next_++];
    rec.Name = info.fileName();
    rec.Attr = (info.isDir() ? faDirectory : 0) | (info.isSymLink() ? faSymLink : 0);
    return true;
}
