/*
 * Opens a file for reading by walking its name one part at a time with O_PATH descriptors, so each
 * link is read through the very descriptor that was checked. A deque holds the parts still to
 * walk, a link's target goes in front of them, and the folder descriptor moves forward past each
 * folder part. The ownership and shared-folder checks give Refused; other dead ends give the
 * default Missing.
 */
#include "platform/files/GuardedOpen.h"

#include <QByteArrayList>

#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/files/FileNames.h"

namespace {
constexpr int kMaxLinks = 40;  // as the kernel allows

// A folder in which others may add, replace or remove names, and which is not the user's.
bool othersMayRename(int folder) {
    struct stat st {};
    if (fstat(folder, &st) != 0) return true;
    // A failed fstat counts as open to others, so doubt leads to refusal; a folder that group or
    // others can write to passes when the user owns it.
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && st.st_uid != geteuid();
}

bool ownedByUserOrSystem(const struct stat &st) { return st.st_uid == geteuid() || st.st_uid == 0; }

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Pieces go in back to front so they come out in order; empty pieces from doubled or trailing
// slashes and "." drop out, while ".." stays for openat to take against the current folder:
// "a//./b/" leaves a, b.
void pushFront(std::deque<QByteArray> &parts, const QByteArray &path) {
    const QByteArrayList pieces = path.split('/');
    for (auto it = pieces.crbegin(); it != pieces.crend(); ++it)
        if (!it->isEmpty() && *it != ".") parts.push_front(*it);
}

GuardedFile refused(const char *why) { return {GuardedOpenResult::Refused, -1, QString::fromUtf8(why)}; }
}  // namespace

GuardedFile OpenGuarded(const UnicodeString &name) {
    const QByteArray bytes = FileNameBytes(name);
    if (bytes.isEmpty() || bytes.contains('\0')) return {};
    Descriptor folder(::open(bytes.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return {};
    std::deque<QByteArray> parts;
    pushFront(parts, bytes);
    int links = 0;
    while (!parts.empty()) {
        const QByteArray part = parts.front();
        parts.pop_front();
        const bool last = parts.empty();
        // The part itself, not what it points to: a link is read through this descriptor, so
        // the link looked at is the link followed.
        Descriptor here(::openat(folder.get(), part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (here.get() < 0) return {};
        struct stat st {};
        if (fstat(here.get(), &st) != 0) return {};
        if (S_ISLNK(st.st_mode)) {
            if (!ownedByUserOrSystem(st)) return refused("ссылка другой учётной записи");
            if (othersMayRename(folder.get())) return refused("ссылка в папке, открытой для записи другим");
            if (++links > kMaxLinks) return {};
            // One byte more than fstat's size: a read that fills the buffer means the link changed
            // in between, and the name is given up as Missing.
            QByteArray target(static_cast<int>(st.st_size) + 1, '\0');
            const ssize_t n = ::readlinkat(here.get(), "", target.data(), target.size());
            if (n <= 0 || n >= target.size()) return {};
            target.truncate(static_cast<int>(n));
            // A relative target stays in the link's own folder; an absolute one starts again from
            // the root.
            if (target.startsWith('/')) {
                folder.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (folder.get() < 0) return {};
            }
            pushFront(parts, target);
            continue;
        }
        if (!last) {
            if (!S_ISDIR(st.st_mode)) return {};
            folder.reset(here.release());
            continue;
        }
        if (!S_ISREG(st.st_mode)) return {};
        // In such a folder a second hard link may have been made by anyone, so the file must have
        // one link and be the user's.
        if (othersMayRename(folder.get()) && (st.st_uid != geteuid() || st.st_nlink != 1))
            return refused("файл в папке, открытой для записи другим, не только ваш");
        // Opened from the same folder by the same name, and checked to be the same file: a name
        // changed in between is seen.
        Descriptor file(::openat(folder.get(), part.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        if (file.get() < 0 || fstat(file.get(), &opened) != 0)
            return {GuardedOpenResult::Failed, -1, QString::fromLocal8Bit(std::strerror(errno))};
        if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) return refused("имя сменилось при открытии");
        const int flags = fcntl(file.get(), F_GETFL);
        // O_NONBLOCK served only the open, so that a FIFO put there would not make it wait; the
        // caller reads in blocking mode.
        if (flags >= 0) fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
        return {GuardedOpenResult::Opened, file.release(), {}};
    }
    // Reached only when the name has no parts, as "/" or "./".
    return {};
}
