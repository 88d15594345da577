#include "platform/kernel/KernelObjects.h"

#include <QByteArray>
#include <QDir>

#include <cerrno>
#include <functional>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include "platform/kernel/ObjectNames.h"

struct KernelObject {
    enum Kind { Mutex, Mapping };
    KernelObject(Kind k, int f) : kind(k), fd(f) {}
    Kind kind;
    int fd = -1;           // the object's file, locked shared while the handle is open
    int ownerFd = -1;      // mutex: the ownership lock (exclusive while owned)
    bool owned = false;
    QByteArray path;       // the object's file (a mutex's existence lock, a block's memory)
    std::size_t size = 0;  // mapping: its size in bytes
};

namespace {
thread_local DWORD g_lastError = ERROR_SUCCESS;

DWORD setError(DWORD e) { return g_lastError = e; }

DWORD errorOf(int err) {
    switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case ENOSPC: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_INVALID_PARAMETER;
    }
}

// Only the user's own objects, closed to everyone else, are used.
bool isPrivateObject(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

int openPrivate(const QByteArray &path, int flags) {
    const int fd = ::open(path.constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    if (!isPrivateObject(fd)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// Mapped views and their lengths, for UnmapViewOfFile.
struct Views {
    std::mutex lock;
    std::map<const void *, std::size_t> lengths;
};
Views &views() {
    static Views v;
    return v;
}

// Block handles this process holds open. A block exists while any process holds a handle to
// it; at a normal end of the process its handles are let go as if closed, so a finished
// program leaves no block file behind that nobody holds.
void leaveHolders(int fd, const QByteArray &path);
struct OpenBlocks {
    std::mutex lock;
    std::set<KernelObject *> handles;
    ~OpenBlocks() {
        for (KernelObject *h : handles) leaveHolders(h->fd, h->path);
    }
};
OpenBlocks &openBlocks() {
    static OpenBlocks b;
    return b;
}

// Every named object is a file that each open handle holds a shared lock on, so the object
// exists while any process has it open, and the kernel lets go of a dead holder's lock. A
// mutex adds an ownership lock, "<name>.owner", held exclusively by its owner. A probe for
// existence takes the shared lock's file exclusively for an instant.
//
// Probes whether anyone holds the file; when nobody does, runs the action while holding it
// alone (no holder can join meanwhile).
bool probeExists(int fd, const std::function<void()> &whenAlone = {}) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (whenAlone) whenAlone();
        flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

// Joins the holders of the file; waits out another process's instant probe.
bool holdExistence(int fd) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (flock(fd, LOCK_SH | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool sameFile(int fd, const QByteArray &path) {
    struct stat a {}, b {};
    return fstat(fd, &a) == 0 && lstat(path.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QByteArray ownerPathOf(const QByteArray &lockPath) { return lockPath.chopped(5) + ".owner"; }

// Opens the object's file and joins its holders; the fd, or -1 (errno set) when it cannot,
// or, without create, when the object does not exist. existed tells whether another process
// held it already; whenNew runs (holding the file alone) when nobody did. The last handle to
// close removes the file, so a file that vanished between opening and locking is opened again.
int joinHolders(const QByteArray &path, bool create, bool &existed, const std::function<void(int)> &whenNew = {}) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = openPrivate(path, O_RDWR | (create ? O_CREAT : 0));
        if (fd < 0) return -1;
        existed = probeExists(fd, [&] {
            if (whenNew) whenNew(fd);
        });
        if (!create && !existed) {
            ::close(fd);
            errno = ENOENT;
            return -1;
        }
        if (!holdExistence(fd)) {
            ::close(fd);
            errno = EACCES;
            return -1;
        }
        if (sameFile(fd, path)) return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// Lets go of the holders' lock; the file goes with the last holder.
void leaveHolders(int fd, const QByteArray &path) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, path)) ::unlink(path.constData());
}

void closeMutex(KernelObject *h) {
    // No other handle anywhere: the files go with this one.
    if (flock(h->fd, LOCK_EX | LOCK_NB) == 0 && sameFile(h->fd, h->path)) {
        ::unlink(ownerPathOf(h->path).constData());
        ::unlink(h->path.constData());
    }
    if (h->ownerFd >= 0) ::close(h->ownerFd);
}

// Looking for an object and joining or making it is one step for every other process that
// does the same: each of the user's runtime folders has a guard file that such a step holds
// exclusively (for an instant; the kernel lets go of a dead holder's). The guards are taken in
// one order by every process, so no two wait for each other.
class FolderGuards {
public:
    explicit FolderGuards(const QStringList &paths) {
        QStringList folders;
        for (const QString &p : paths) folders << p.left(p.lastIndexOf(u'/'));
        folders.sort();
        folders.removeDuplicates();
        for (const QString &f : folders) {
            const int fd = openPrivate((f + QStringLiteral("/.guard")).toLocal8Bit(), O_RDWR | O_CREAT);
            if (fd < 0) continue;
            while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
            fds_.push_back(fd);
        }
    }
    ~FolderGuards() {
        for (int fd : fds_) ::close(fd);
    }
    FolderGuards(const FolderGuards &) = delete;
    FolderGuards &operator=(const FolderGuards &) = delete;

private:
    std::vector<int> fds_;
};

// The first of the object's files (one per runtime folder) that a process holds; empty when
// none does. Called with the folders' guards held.
QByteArray heldFile(const QStringList &paths) {
    for (const QString &p : paths) {
        const QByteArray path = p.toLocal8Bit();
        const int fd = openPrivate(path, O_RDWR);
        if (fd < 0) continue;
        const bool held = probeExists(fd);
        ::close(fd);
        if (held) return path;
    }
    return {};
}

// Where the object of these files is: the file that a process holds, else the first (in the
// preferred folder). Empty when no folder can be used.
QByteArray placeOf(const QStringList &paths) {
    if (paths.isEmpty()) return {};
    const QByteArray held = heldFile(paths);
    return held.isEmpty() ? paths.first().toLocal8Bit() : held;
}
}  // namespace

DWORD GetLastError() { return g_lastError; }

namespace {
// A handle that has joined the holders of the mutex's lock file; null (error set) when the name
// cannot be used or, without create, when the mutex does not exist.
KernelObject *mutexHandle(const UnicodeString &name, bool create, bool &existed) {
    const QStringList paths = kernel::MutexLockPaths(name);
    const FolderGuards guards(paths);
    const QByteArray path = placeOf(paths);
    if (path.isEmpty()) {
        setError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const int fd = joinHolders(path, create, existed);
    if (fd < 0) {
        setError(errorOf(errno));
        return nullptr;
    }
    auto *h = new KernelObject(KernelObject::Mutex, fd);
    h->path = path;
    return h;
}
}  // namespace

HANDLE CreateMutex(const void *, BOOL initialOwner, const UnicodeString &name) {
    bool existed = false;
    KernelObject *h = mutexHandle(name, true, existed);
    if (!h) return nullptr;
    if (initialOwner && !existed) {
        h->ownerFd = openPrivate(ownerPathOf(h->path), O_RDWR | O_CREAT);
        h->owned = h->ownerFd >= 0 && flock(h->ownerFd, LOCK_EX | LOCK_NB) == 0;
    }
    setError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenMutex(DWORD, BOOL, const UnicodeString &name) {
    // A lock file that nobody holds is only a leftover of a process that ended.
    bool existed = false;
    KernelObject *h = mutexHandle(name, false, existed);
    if (h) setError(ERROR_SUCCESS);
    return h;
}

BOOL ReleaseMutex(HANDLE mutex) {
    if (!mutex || mutex->kind != KernelObject::Mutex) {
        setError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!mutex->owned) {
        setError(ERROR_NOT_OWNER);
        return false;
    }
    flock(mutex->ownerFd, LOCK_UN);
    mutex->owned = false;
    setError(ERROR_SUCCESS);
    return true;
}

namespace {
KernelObject *blockHandle(int fd, const QByteArray &path, std::size_t size) {
    auto *h = new KernelObject(KernelObject::Mapping, fd);
    h->path = path;
    h->size = size;
    std::lock_guard<std::mutex> guard(openBlocks().lock);
    openBlocks().handles.insert(h);
    return h;
}

}  // namespace

HANDLE CreateFileMapping(HANDLE file, const void *, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                         const UnicodeString &name) {
    const std::uint64_t size = (static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow;
    if (file != INVALID_HANDLE_VALUE || protect != PAGE_READWRITE || size == 0) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const QStringList paths = kernel::SharedBlockPaths(name);
    const FolderGuards guards(paths);
    const QByteArray path = placeOf(paths);
    if (path.isEmpty()) {
        setError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // A file that nobody holds is left from a process that crashed: the block is made anew,
    // zero-filled, and this handle is one of its holders like any other.
    int sizeError = 0;
    bool existed = false;
    const int fd = joinHolders(path, true, existed, [&](int fresh) {
        if (ftruncate(fresh, 0) != 0 || ftruncate(fresh, static_cast<off_t>(size)) != 0) sizeError = errno;
    });
    if (fd < 0 || sizeError) {
        const int err = fd < 0 ? errno : sizeError;
        if (fd >= 0) {
            leaveHolders(fd, path);
            ::close(fd);
        }
        setError(errorOf(err));
        return nullptr;
    }
    struct stat st {};
    fstat(fd, &st);
    if (static_cast<std::uint64_t>(st.st_size) < size && ftruncate(fd, static_cast<off_t>(size)) != 0) {
        const int err = errno;
        ::close(fd);
        setError(errorOf(err));
        return nullptr;
    }
    KernelObject *h = blockHandle(fd, path, std::max<std::size_t>(size, static_cast<std::size_t>(st.st_size)));
    setError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenFileMapping(DWORD, BOOL, const UnicodeString &name) {
    const QStringList paths = kernel::SharedBlockPaths(name);
    const FolderGuards guards(paths);
    const QByteArray path = placeOf(paths);
    if (path.isEmpty()) {
        setError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // The file of a block that nobody holds any more is removed on the way.
    bool existed = false;
    const int fd = joinHolders(path, false, existed, [&](int stale) {
        if (sameFile(stale, path)) ::unlink(path.constData());
    });
    if (fd < 0) {
        setError(errorOf(errno));
        return nullptr;
    }
    struct stat st {};
    fstat(fd, &st);
    setError(ERROR_SUCCESS);
    return blockHandle(fd, path, static_cast<std::size_t>(st.st_size));
}

void *MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes) {
    if (!mapping || mapping->kind != KernelObject::Mapping) {
        setError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
    if (offset % static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) != 0 || offset >= mapping->size) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::size_t length = bytes ? bytes : mapping->size - offset;
    if (offset + length > mapping->size) {
        setError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const int prot = (access & FILE_MAP_WRITE) ? PROT_READ | PROT_WRITE : PROT_READ;
    void *view = mmap(nullptr, length, prot, MAP_SHARED, mapping->fd, static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        setError(errorOf(errno));
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(views().lock);
    views().lengths[view] = length;
    setError(ERROR_SUCCESS);
    return view;
}

BOOL UnmapViewOfFile(const void *view) {
    std::size_t length = 0;
    {
        std::lock_guard<std::mutex> guard(views().lock);
        auto it = views().lengths.find(view);
        if (it == views().lengths.end()) {
            setError(ERROR_INVALID_PARAMETER);
            return false;
        }
        length = it->second;
        views().lengths.erase(it);
    }
    munmap(const_cast<void *>(view), length);
    setError(ERROR_SUCCESS);
    return true;
}

BOOL CloseHandle(HANDLE handle) {
    if (!handle) {
        setError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (handle->kind == KernelObject::Mapping) {
        leaveHolders(handle->fd, handle->path);
        std::lock_guard<std::mutex> guard(openBlocks().lock);
        openBlocks().handles.erase(handle);
    }
    if (handle->kind == KernelObject::Mutex) closeMutex(handle);
    ::close(handle->fd);  // closing the files gives up their locks
    delete handle;
    setError(ERROR_SUCCESS);
    return true;
}

void RemoveAbandonedObjects(const UnicodeString &prefix) {
    const QString stem = SafeObjectName(prefix);
    for (const QString &folder : kernel::RuntimeFolders()) {
        const QDir runtime(folder);
        for (const QString &name : runtime.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const bool block = name.endsWith(QLatin1String(".block"));
            if (!name.startsWith(stem) || (!block && !name.endsWith(QLatin1String(".lock")))) continue;
            const QByteArray path = runtime.filePath(name).toLocal8Bit();
            const int fd = openPrivate(path, O_RDWR);
            if (fd < 0) continue;
            // Taken alone, as a handle's last close takes it: no handle can join meanwhile, and
            // one that opened the file just before finds it gone and makes the object anew.
            probeExists(fd, [&] {
                if (!sameFile(fd, path)) return;
                if (!block) ::unlink(ownerPathOf(path).constData());
                ::unlink(path.constData());
            });
            ::close(fd);
        }
    }
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
