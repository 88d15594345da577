#include "platform/text/OpenFiles.h"

#include <QByteArray>
#include <QFile>

#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool isNumber(const char *s) {
    if (!*s) return false;
    for (; *s; ++s)
        if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
    return true;
}

// Whether one of the descriptors listed in the folder (a process's fd folder) is the file.
bool descriptorsHold(int fdFolder, const struct stat &file) {
    DIR *fds = fdopendir(fdFolder);
    if (!fds) {
        ::close(fdFolder);
        return false;
    }
    bool held = false;
    while (const dirent *e = readdir(fds)) {
        if (!isNumber(e->d_name)) continue;
        struct stat st {};
        // Each entry is a link to what the descriptor has open, followed here.
        if (fstatat(dirfd(fds), e->d_name, &st, 0) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino) {
            held = true;
            break;
        }
    }
    closedir(fds);
    return held;
}
}  // namespace

bool SomeProcessHasOpen(const UnicodeString &path) {
    struct stat file {};
    if (lstat(QFile::encodeName(path).constData(), &file) != 0) return false;
    DIR *proc = opendir("/proc");
    if (!proc) return true;
    bool held = false;
    while (!held) {
        const dirent *e = readdir(proc);
        if (!e) break;
        if (!isNumber(e->d_name)) continue;
        // A process that ended meanwhile, or one of another user, cannot be opened: not counted.
        const QByteArray fdFolder = QByteArray("/proc/") + e->d_name + "/fd";
        const int fd = ::open(fdFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) held = descriptorsHold(fd, file);
    }
    closedir(proc);
    return held;
}
