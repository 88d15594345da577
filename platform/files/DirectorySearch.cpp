#include "platform/files/DirectorySearch.h"

#include <QDirIterator>

namespace {
bool matchFrom(QStringView name, QStringView mask) {
    while (!mask.isEmpty()) {
        if (mask[0] == u'*') {
            mask = mask.mid(1);
            for (qsizetype skip = 0; skip <= name.size(); ++skip)
                if (matchFrom(name.mid(skip), mask)) return true;
            return false;
        }
        if (name.isEmpty()) return false;
        if (mask[0] != u'?' && name[0].toCaseFolded() != mask[0].toCaseFolded()) return false;
        name = name.mid(1);
        mask = mask.mid(1);
    }
    return name.isEmpty();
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
