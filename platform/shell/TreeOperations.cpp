#include "platform/shell/TreeOperations.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files/FileNames.h"
#include "platform/files/FolderBytes.h"

// Everything below works on the names' bytes (FileNames.h), so that a name that is not UTF-8 is
// copied and moved like any other, and tells each entry by its kind from lstat before it opens
// anything: a FIFO is made anew, never read, and a socket or a device is left where it is.
namespace {
QByteArray joined(const QByteArray &folder, const QByteArray &name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QByteArray baseName(const QByteArray &path) { return path.mid(path.lastIndexOf('/') + 1); }

QByteArray parentOf(const QByteArray &path) {
    const qsizetype cut = path.lastIndexOf('/');
    return cut > 0 ? path.left(cut) : QByteArray("/");
}

bool exists(const QByteArray &path) { return KindAt(path) != EntryKind::Missing; }

// Where the item lands: inside target when target is an existing directory.
QByteArray placeFor(const QByteArray &source, const QByteArray &target) {
    return FollowedKindAt(target) == EntryKind::Folder ? joined(target, baseName(source)) : target;
}

QByteArray freeName(const QByteArray &place) {
    if (!exists(place)) return place;
    for (int n = 2;; ++n) {
        const QByteArray candidate = place + " (" + QByteArray::number(n) + ')';
        if (!exists(candidate)) return candidate;
    }
}

// The path with its links resolved, for a place that need not exist yet: the nearest existing
// folder above it is resolved and the rest appended.
QByteArray resolvedPlace(const QByteArray &place) {
    QByteArray rest;
    QByteArray path = place;
    QByteArray real;
    while ((real = RealPath(path)).isEmpty()) {
        if (path == "/") return place;
        rest = '/' + baseName(path) + rest;
        path = parentOf(path);
    }
    return real == "/" ? rest : real + rest;
}

// A tree may not be moved or copied into itself: the copy would never end.
bool isWithin(const QByteArray &place, const QByteArray &source) {
    if (KindAt(source) != EntryKind::Folder) return false;
    const QByteArray root = RealPath(source);
    const QByteArray where = resolvedPlace(place);
    return root == "/" || where == root || where.startsWith(root + '/');
}

// Clears the place for an item that is not a folder; an existing folder there is not replaced,
// nor, for anything but a link, a link that leads to one.
bool clearPlace(const QByteArray &place, bool forLink = false) {
    const EntryKind kind = KindAt(place);
    if (kind == EntryKind::Folder || (!forLink && FollowedKindAt(place) == EntryKind::Folder)) return false;
    return kind == EntryKind::Missing || ::unlink(place.constData()) == 0;
}

// The source's mode and its access and modification times on the copy, as a shell copy or move
// keeps them (a link keeps its own times; its mode means nothing). A file system that cannot
// hold them does not make the copy fail: its content has arrived all the same.
void keepModeAndTimes(const struct stat &source, const QByteArray &place) {
    const bool link = S_ISLNK(source.st_mode);
    if (!link) ::chmod(place.constData(), source.st_mode & 07777);
    const timespec times[2] = {source.st_atim, source.st_mtim};
    ::utimensat(AT_FDCWD, place.constData(), times, link ? AT_SYMLINK_NOFOLLOW : 0);
}

// The link's own text, relative or not, so that a copied relative link points into the copy.
bool copyLink(const QByteArray &from, const struct stat &status, const QByteArray &place) {
    // Some file systems give a link no size: a path's longest is room enough then.
    QByteArray text(std::max<qsizetype>(status.st_size, PATH_MAX) + 1, '\0');
    const ssize_t n = ::readlink(from.constData(), text.data(), std::size_t(text.size()));
    if (n <= 0 || n >= text.size()) return false;  // changed since it was seen
    text.truncate(n);
    return clearPlace(place, true) && ::symlink(text.constData(), place.constData()) == 0;
}

bool writeAll(int out, const char *bytes, std::size_t size, off_t at) {
    while (size > 0) {
        const ssize_t n = ::pwrite(out, bytes, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= std::size_t(n);
        at += n;
    }
    return true;
}

// The bytes from..to of one file to the same place in another: in the kernel where it can, else
// through a buffer. False when the source ends early (it changed while it was copied).
bool copyRange(int in, int out, off_t from, off_t to) {
    off_t inAt = from, outAt = from;
    while (inAt < to) {
        const ssize_t n = ::copy_file_range(in, &inAt, out, &outAt, std::size_t(to - inAt), 0);
        if (n > 0) continue;
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EBADF)
            return false;
        break;  // not between these two files: the buffer does the rest
    }
    std::vector<char> buffer(std::size_t(1) << 20);
    while (inAt < to) {
        const ssize_t n = ::pread(in, buffer.data(), std::min<std::size_t>(buffer.size(), std::size_t(to - inAt)), inAt);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || !writeAll(out, buffer.data(), std::size_t(n), inAt)) return false;
        inAt += n;
    }
    return true;
}

// Only the parts that hold data are copied, and the copy is given the source's size: its holes
// stay holes, so a sparse file takes no more room than it did.
bool copyData(int in, int out, off_t size) {
    for (off_t at = 0; at < size;) {
        const off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO) break;  // a hole to the end
        if (data < 0) return false;
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0) return false;
        hole = std::min(hole, size);
        if (data < hole && !copyRange(in, out, data, hole)) return false;
        at = hole;
    }
    return ::ftruncate(out, size) == 0;
}

bool copyFile(const QByteArray &from, const QByteArray &place) {
    // Not blocking, and not through a link: what stands there now may not be what lstat saw.
    const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return false;
    struct stat status {};
    bool ok = ::fstat(in, &status) == 0 && S_ISREG(status.st_mode) && clearPlace(place);
    const int out = ok ? ::open(place.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600) : -1;
    if (out >= 0) {
        ok = copyData(in, out, status.st_size);
        ok = ::close(out) == 0 && ok;
        if (!ok) ::unlink(place.constData());
    }
    ::close(in);
    return ok && out >= 0;
}

bool copyFifo(const struct stat &status, const QByteArray &place) {
    return clearPlace(place) && ::mkfifo(place.constData(), status.st_mode & 07777) == 0;
}

// An item that arrived whole at its place, which a move removes from the source afterwards.
struct Copied {
    QByteArray from, place;
    struct stat status;
};

bool copyItem(const QByteArray &from, const QByteArray &place, std::vector<Copied> *copied);

bool copyFolder(const QByteArray &from, const QByteArray &place, std::vector<Copied> *copied) {
    // Private while it is filled; it gets the source's mode once full.
    if (FollowedKindAt(place) != EntryKind::Folder && ::mkdir(place.constData(), 0700) != 0) return false;
    bool ok = true;
    for (const FolderEntry &entry : ReadFolder(from))
        ok = copyItem(joined(from, entry.name), joined(place, entry.name), copied) && ok;
    return ok;
}

// Sockets and devices are not copied: a copy of one would be nothing like it.
bool copyItem(const QByteArray &from, const QByteArray &place, std::vector<Copied> *copied) {
    struct stat status {};
    if (::lstat(from.constData(), &status) != 0) return false;
    bool ok = false;
    switch (KindOfMode(status.st_mode)) {
    case EntryKind::File: ok = copyFile(from, place); break;
    case EntryKind::Folder: ok = copyFolder(from, place, copied); break;
    case EntryKind::Link: ok = copyLink(from, status, place); break;
    case EntryKind::Fifo: ok = copyFifo(status, place); break;
    case EntryKind::Other: case EntryKind::Missing: return false;
    }
    if (!ok) return false;
    // A folder's after its content: filling it changes its times, and a read-only one could not
    // be filled.
    keepModeAndTimes(status, place);
    if (copied) copied->push_back({from, place, status});
    return true;
}

// The source item is as it was when copied, and its copy is of its kind and size: only then may
// the source go.
bool arrivedWhole(const Copied &item) {
    struct stat now {}, copy {};
    if (::lstat(item.from.constData(), &now) != 0 || ::lstat(item.place.constData(), &copy) != 0) return false;
    const struct stat &was = item.status;
    if (now.st_ino != was.st_ino || now.st_dev != was.st_dev || now.st_size != was.st_size ||
        now.st_mtim.tv_sec != was.st_mtim.tv_sec || now.st_mtim.tv_nsec != was.st_mtim.tv_nsec)
        return false;
    if ((copy.st_mode & S_IFMT) != (was.st_mode & S_IFMT)) return false;
    return S_ISDIR(was.st_mode) || copy.st_size == was.st_size;
}

// Removes from the source what arrived, children before their folders; a folder that still
// holds something not moved stays, with it.
bool removeCopied(const std::vector<Copied> &copied) {
    bool all = true;
    for (const Copied &item : copied) {
        if (S_ISDIR(item.status.st_mode)) {
            all = ::rmdir(item.from.constData()) == 0 && all;
        } else {
            all = arrivedWhole(item) && ::unlink(item.from.constData()) == 0 && all;
        }
    }
    return all;
}
}  // namespace

bool MoveTree(const UnicodeString &source, const UnicodeString &target) {
    if (source.isEmpty() || target.isEmpty()) return false;
    const QByteArray from = AbsolutePathBytes(source);
    if (!exists(from)) return false;
    const QByteArray place = freeName(placeFor(from, AbsolutePathBytes(target)));
    if (isWithin(place, from)) return false;
    MakeFolders(parentOf(place), 0777);
    if (::rename(from.constData(), place.constData()) == 0) return true;
    if (errno != EXDEV) return false;
    // Another file system: copy, then remove from the source only what arrived whole.
    std::vector<Copied> copied;
    const bool whole = copyItem(from, place, &copied);
    return removeCopied(copied) && whole;
}

bool CopyTree(const UnicodeString &source, const UnicodeString &target) {
    if (source.isEmpty() || target.isEmpty()) return false;
    const QByteArray from = AbsolutePathBytes(source);
    if (!exists(from)) return false;
    const QByteArray place = placeFor(from, AbsolutePathBytes(target));
    if (isWithin(place, from)) return false;
    MakeFolders(parentOf(place), 0777);
    return copyItem(from, place, nullptr);
}
