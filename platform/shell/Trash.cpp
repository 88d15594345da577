// The desktop's trash as the freedesktop.org trash rules lay it out: a trash folder holds the
// trashed items in files/ and, for each, a NAME.trashinfo in info/ that says where it came from
// and when, so that a file manager can put it back.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/FileNames.h"
#include "platform/files/FolderBytes.h"
#include "platform/shell/TreeOperations.h"

namespace {

struct TrashFolder {
    QByteArray path;
    // Where the Path lines start from: empty in the home trash, whose paths are absolute; the
    // file system's top folder in a trash there, so the lines still hold on another machine.
    QByteArray top;
};

// Each missing folder of the path is made private (700), as the trash rules ask for the trash
// and the base-directory rules for the user's data folder.
bool makeTrash(const QByteArray &trash) {
    return MakeFolders(trash + "/files", 0700) && MakeFolders(trash + "/info", 0700);
}

std::optional<dev_t> deviceOf(const QByteArray &path) {
    struct stat status {};
    if (::stat(path.constData(), &status) != 0) return std::nullopt;
    return status.st_dev;
}

// $XDG_DATA_HOME/Trash; a data folder that is unset, empty or relative is $HOME/.local/share.
QByteArray homeTrash() {
    QByteArray data = qgetenv("XDG_DATA_HOME");
    if (!data.startsWith('/')) {
        QByteArray home = qgetenv("HOME");
        if (home.isEmpty()) home = FileNameBytes(QDir::homePath());
        data = home + "/.local/share";
    }
    return data + "/Trash";
}

// The highest folder above `folder` on the same file system.
QByteArray topOf(QByteArray folder, dev_t device) {
    while (folder.size() > 1) {
        const qsizetype cut = folder.lastIndexOf('/');
        const QByteArray up = cut > 0 ? folder.left(cut) : QByteArray("/");
        if (deviceOf(up) != device) break;
        folder = up;
    }
    return folder;
}

// A trash on another file system than the home trash: the administrator's shared $top/.Trash
// (a sticky folder, not a link) with a folder per user, else the user's own $top/.Trash-UID.
std::optional<TrashFolder> topTrash(const QByteArray &top) {
    const QByteArray base = top == "/" ? QByteArray() : top;
    const QByteArray uid = QByteArray::number(qulonglong(::getuid()));
    struct stat shared {};
    if (::lstat((base + "/.Trash").constData(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX) && makeTrash(base + "/.Trash/" + uid))
        return TrashFolder{base + "/.Trash/" + uid, top};
    const QByteArray own = base + "/.Trash-" + uid;
    struct stat status {};
    if (makeTrash(own) && ::lstat(own.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
        status.st_uid == ::getuid())
        return TrashFolder{own, top};
    return std::nullopt;
}

// The trash an item can be renamed into: the home trash on the same file system, else the one
// at the top of the item's own. Nothing when neither can be had: the item then stays.
std::optional<TrashFolder> trashFor(const QByteArray &folder) {
    const std::optional<dev_t> device = deviceOf(folder);
    if (!device) return std::nullopt;
    const QByteArray home = homeTrash();
    if (makeTrash(home) && deviceOf(home + "/files") == device) return TrashFolder{home, {}};
    return topTrash(topOf(folder, *device));
}

// The Path line's value: the path with every byte outside the plain URL characters escaped as
// %XX, so that a line feed or a percent sign in a name cannot change where it goes back.
QByteArray pathLine(const QByteArray &path, const TrashFolder &trash) {
    QByteArray value = path;
    if (!trash.top.isEmpty()) value = path.mid(trash.top == "/" ? 1 : trash.top.size() + 1);
    return value.toPercentEncoding("/");
}

bool writeAll(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

bool exists(const QByteArray &path) { return KindAt(path) != EntryKind::Missing; }

}  // namespace

bool MoveTreeToTrash(const UnicodeString &path) {
    if (path.isEmpty()) return false;
    const QByteArray item = AbsolutePathBytes(path);
    const qsizetype cut = item.lastIndexOf('/');
    const QByteArray name = item.mid(cut + 1);
    if (!exists(item) || name.isEmpty() || name == "." || name == "..") return false;
    const std::optional<TrashFolder> trash = trashFor(cut > 0 ? item.left(cut) : QByteArray("/"));
    if (!trash) return false;

    const QByteArray info = "[Trash Info]\nPath=" + pathLine(item, *trash) + "\nDeletionDate=" +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() +
                            "\n";
    // The info file, made only if its name is new, claims the name in files/ as well.
    for (int n = 1;; ++n) {
        const QByteArray entry = n == 1 ? name : name + '.' + QByteArray::number(n);
        const QByteArray infoPath = trash->path + "/info/" + entry + ".trashinfo";
        const QByteArray place = trash->path + "/files/" + entry;
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        if (exists(place)) {  // left without its info by someone else: not ours to replace
            ::close(fd);
            ::unlink(infoPath.constData());
            continue;
        }
        const bool written = writeAll(fd, info);
        if (::close(fd) != 0 || !written || ::rename(item.constData(), place.constData()) != 0) {
            ::unlink(infoPath.constData());
            return false;
        }
        return true;
    }
}
