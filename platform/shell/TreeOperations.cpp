#include "platform/shell/TreeOperations.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Where the item lands: inside target when target is an existing directory.
UnicodeString placeFor(const QFileInfo &source, const UnicodeString &target) {
    if (QFileInfo(target).isDir()) return QDir(target).filePath(source.fileName());
    return target;
}

bool exists(const UnicodeString &path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

UnicodeString freeName(const UnicodeString &place) {
    if (!exists(place)) return place;
    for (int n = 2;; ++n) {
        const UnicodeString candidate = place + QStringLiteral(" (%1)").arg(n);
        if (!exists(candidate)) return candidate;
    }
}

// The path with its links resolved, for a place that need not exist yet: the nearest existing
// folder above it is resolved and the rest appended.
UnicodeString resolvedPlace(const UnicodeString &place) {
    UnicodeString rest;
    UnicodeString path = QDir::cleanPath(QFileInfo(place).absoluteFilePath());
    while (!QFileInfo(path).exists()) {
        const qsizetype cut = path.lastIndexOf(u'/');
        if (cut <= 0) return QDir::cleanPath(place);
        rest = path.mid(cut) + rest;
        path = path.left(cut);
    }
    return QFileInfo(path).canonicalFilePath() + rest;
}

// A tree may not be moved or copied into itself: the copy would never end.
bool isWithin(const UnicodeString &place, const QFileInfo &source) {
    if (!source.isDir() || source.isSymLink()) return false;
    const UnicodeString root = source.canonicalFilePath();
    const UnicodeString where = resolvedPlace(place);
    return where == root || where.startsWith(root + u'/');
}

// The link's own text, relative or not, so that a copied relative link points into the copy.
UnicodeString linkText(const QFileInfo &link) {
    const QByteArray path = QFile::encodeName(link.filePath());
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(path.constData(), target.data(), target.size());
    return n < 0 ? UnicodeString() : QFile::decodeName(target.left(n));
}

// The source's mode and its access and modification times on the copy, as a shell copy or move
// keeps them (a link keeps its own times; its mode means nothing). A file system that cannot
// hold them does not make the copy fail: its content has arrived all the same.
void keepModeAndTimes(const QFileInfo &source, const UnicodeString &place) {
    struct stat status {};
    const QByteArray to = QFile::encodeName(place);
    if (::lstat(QFile::encodeName(source.filePath()).constData(), &status) != 0) return;
    const bool link = S_ISLNK(status.st_mode);
    if (!link) ::chmod(to.constData(), status.st_mode & 07777);
    const timespec times[2] = {status.st_atim, status.st_mtim};
    ::utimensat(AT_FDCWD, to.constData(), times, link ? AT_SYMLINK_NOFOLLOW : 0);
}

bool copyLink(const QFileInfo &link, const UnicodeString &place) {
    const UnicodeString text = linkText(link);
    if (text.isEmpty()) return false;
    QFile::remove(place);
    return QFile::link(text, place);
}

bool copyFile(const UnicodeString &from, const UnicodeString &place) {
    if (QFileInfo(place).isDir()) return false;
    QFile::remove(place);
    return QFile::copy(from, place);
}

bool copyContent(const QFileInfo &source, const UnicodeString &place);

bool copyInto(const QFileInfo &source, const UnicodeString &place) {
    if (!copyContent(source, place)) return false;
    // A folder's after its content: filling it changes its times, and a read-only one could not
    // be filled.
    keepModeAndTimes(source, place);
    return true;
}

bool copyContent(const QFileInfo &source, const UnicodeString &place) {
    if (source.isSymLink()) return copyLink(source, place);
    if (!source.isDir()) return copyFile(source.filePath(), place);
    if (!QDir().mkpath(place)) return false;
    bool ok = true;
    QDirIterator it(source.filePath(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        ok = copyInto(it.fileInfo(), QDir(place).filePath(it.fileName())) && ok;
    }
    return ok;
}

bool removeTree(const QFileInfo &item) {
    if (item.isDir() && !item.isSymLink()) return QDir(item.filePath()).removeRecursively();
    return QFile::remove(item.filePath());
}
}  // namespace

bool MoveTree(const UnicodeString &source, const UnicodeString &target) {
    const QFileInfo from(source);
    if (source.isEmpty() || target.isEmpty() || !exists(source)) return false;
    const UnicodeString place = freeName(placeFor(from, target));
    if (isWithin(place, from)) return false;
    QDir().mkpath(QFileInfo(place).absolutePath());
    if (QDir().rename(source, place)) return true;
    // Another file system: copy, then remove the source only when everything arrived.
    if (!copyInto(from, place)) return false;
    return removeTree(from);
}

bool CopyTree(const UnicodeString &source, const UnicodeString &target) {
    const QFileInfo from(source);
    if (source.isEmpty() || target.isEmpty() || !exists(source)) return false;
    const UnicodeString place = placeFor(from, target);
    if (isWithin(place, from)) return false;
    QDir().mkpath(QFileInfo(place).absolutePath());
    return copyInto(from, place);
}
