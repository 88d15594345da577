/*
 * Reads folders, tells what stands at a path and makes folders through POSIX calls on byte paths.
 * KindOfMode is the one mapping from a status mode to EntryKind; kindAt applies it to fstatat
 * relative to a folder descriptor, and ReadFolder calls that only where readdir's d_type says
 * nothing. AbsolutePathBytes turns a text name into such a path.
 */
#include "platform/files/FolderBytes.h"

#include "platform/files/FileNames.h"

#include <QDir>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

EntryKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISLNK(mode)) return EntryKind::Link;
    if (S_ISFIFO(mode)) return EntryKind::Fifo;
    return EntryKind::Other;
}

namespace {
// Missing stands for any failed status call, not only an absent name (a denied search gives it
// too); flags 0 follows links, AT_SYMLINK_NOFOLLOW does not.
EntryKind kindAt(int folder, const char *name, int flags) {
    struct stat status {};
    return ::fstatat(folder, name, &status, flags) == 0 ? KindOfMode(status.st_mode) : EntryKind::Missing;
}

// The kind readdir already tells, sparing a status call; nothing when the file system does not.
bool kindFromType(unsigned char type, EntryKind &kind) {
    switch (type) {
    case DT_REG: kind = EntryKind::File; return true;
    case DT_DIR: kind = EntryKind::Folder; return true;
    case DT_LNK: kind = EntryKind::Link; return true;
    case DT_FIFO: kind = EntryKind::Fifo; return true;
    case DT_SOCK: case DT_CHR: case DT_BLK: kind = EntryKind::Other; return true;
    default: return false;
    }
}
}  // namespace

EntryKind KindAt(const QByteArray &path) {
    return path.isEmpty() ? EntryKind::Missing : kindAt(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW);
}

EntryKind FollowedKindAt(const QByteArray &path) {
    return path.isEmpty() ? EntryKind::Missing : kindAt(AT_FDCWD, path.constData(), 0);
}

std::vector<FolderEntry> ReadFolder(const QByteArray &folder) {
    std::vector<FolderEntry> entries;
    // O_DIRECTORY makes the open fail on anything but a folder, so a FIFO at the path is never
    // opened for reading; an empty name reads the current folder.
    const int fd = ::open(folder.isEmpty() ? "." : folder.constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return entries;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return entries;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") continue;
        EntryKind kind;
        if (!kindFromType(entry->d_type, kind)) kind = kindAt(fd, entry->d_name, AT_SYMLINK_NOFOLLOW);
        const EntryKind followed = kind == EntryKind::Link ? kindAt(fd, entry->d_name, 0) : kind;
        entries.push_back({name, kind, followed});
    }
    ::closedir(dir);  // closes fd as well
    return entries;
}

bool MakeFolders(const QByteArray &path, mode_t mode) {
    if (path.isEmpty()) return false;
    if (FollowedKindAt(path) == EntryKind::Folder) return true;
    const qsizetype cut = path.lastIndexOf('/');
    // Parents first: for "a/b/c" this makes "a", then "a/b", then "a/b/c"; a cut of 0 (as in "/a")
    // or -1 (no "/") ends the recursion.
    if (cut > 0 && !MakeFolders(path.left(cut), mode)) return false;
    // EEXIST still counts as success when a folder, or a link to one, stands there now, as when
    // another process made it in between.
    return ::mkdir(path.constData(), mode) == 0 || (errno == EEXIST && FollowedKindAt(path) == EntryKind::Folder);
}

QByteArray RealPath(const QByteArray &path) {
    if (path.isEmpty()) return {};
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved) return {};
    const QByteArray out(resolved);
    std::free(resolved);
    return out;
}

QByteArray AbsolutePathBytes(const UnicodeString &name) {
    return FileNameBytes(QDir::cleanPath(AbsoluteFileName(name)));
}
