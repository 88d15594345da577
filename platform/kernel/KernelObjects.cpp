#include "platform/kernel/KernelObjects.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/kernel/ObjectNames.h"

struct KernelObject {
    enum Kind { Mutex, Mapping };
    KernelObject(Kind k, int f) : kind(k), fd(f) {}
    Kind kind;
    int fd = -1;             // mutex: the existence lock (shared while the handle is open)
    int ownerFd = -1;        // mutex: the ownership lock (exclusive while owned)
    bool owned = false;
    QByteArray lockPath;     // mutex: the existence lock's file
    QByteArray createdName;  // mapping: the shared-memory name this handle created
    std::size_t size = 0;    // mapping: its size in bytes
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

// Block names this process created and still holds: removed at a normal end of the process,
// so a finished program leaves nothing behind.
struct CreatedBlocks {
    std::mutex lock;
    std::set<QByteArray> names;
    ~CreatedBlocks() {
        for (const QByteArray &n : names) shm_unlink(n.constData());
    }
};
CreatedBlocks &createdBlocks() {
    static CreatedBlocks c;
    return c;
}

// A mutex is two lock files. Every open handle holds a shared lock on "<name>.lock", so the
// mutex exists while any process has it open; the owner holds an exclusive lock on
// "<name>.owner". A probe for existence takes the first lock exclusively for an instant.
bool probeExists(int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

// Joins the holders of the existence lock; waits out another start's instant probe.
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

// Opens the mutex's lock file and joins its holders; the fd, or -1 (errno set) when it cannot,
// or, without create, when the mutex does not exist. The last handle to close removes the
// files, so a file that vanished between opening and locking is opened again.
int joinMutex(const QByteArray &path, bool create, bool &existed) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = openPrivate(path, O_RDWR | (create ? O_CREAT : 0));
        if (fd < 0) return -1;
        existed = probeExists(fd);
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

void closeMutex(KernelObject *h) {
    // No other handle anywhere: the files go with this one.
    if (flock(h->fd, LOCK_EX | LOCK_NB) == 0 && sameFile(h->fd, h->lockPath)) {
        ::unlink(ownerPathOf(h->lockPath).constData());
        ::unlink(h->lockPath.constData());
    }
    if (h->ownerFd >= 0) ::close(h->ownerFd);
}
}  // namespace

DWORD GetLastError() { return g_lastError; }

namespace {
// A handle that has joined the holders of the mutex's lock file; null (error set) when the name
// cannot be used or, without create, when the mutex does not exist.
KernelObject *mutexHandle(const UnicodeString &name, bool create, bool &existed) {
    const QByteArray path = kernel::MutexLockPath(name).toLocal8Bit();
    if (path.isEmpty()) {
        setError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const int fd = joinMutex(path, create, existed);
    if (fd < 0) {
        setError(errorOf(errno));
        return nullptr;
    }
    auto *h = new KernelObject(KernelObject::Mutex, fd);
    h->lockPath = path;
    return h;
}
}  // namespace

HANDLE CreateMutex(const void *, BOOL initialOwner, const UnicodeString &name) {
    bool existed = false;
    KernelObject *h = mutexHandle(name, true, existed);
    if (!h) return nullptr;
    if (initialOwner && !existed) {
        h->ownerFd = openPrivate(ownerPathOf(h->lockPath), O_RDWR | O_CREAT);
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

HANDLE CreateFileMapping(HANDLE file, const void *, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                         const UnicodeString &name) {
    const std::uint64_t size = (static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow;
    if (file != INVALID_HANDLE_VALUE || protect != PAGE_READWRITE || size == 0) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const QByteArray shmName = kernel::SharedMemoryName(name);
    bool existed = false;
    int fd = shm_open(shmName.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        existed = true;
        fd = shm_open(shmName.constData(), O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0 && !isPrivateObject(fd)) {
            ::close(fd);
            fd = -1;
            errno = EACCES;
        }
    }
    if (fd < 0) {
        setError(errorOf(errno));
        return nullptr;
    }
    struct stat st {};
    fstat(fd, &st);
    if (static_cast<std::uint64_t>(st.st_size) < size && ftruncate(fd, static_cast<off_t>(size)) != 0) {
        const int err = errno;
        ::close(fd);
        if (!existed) shm_unlink(shmName.constData());
        setError(errorOf(err));
        return nullptr;
    }
    auto *h = new KernelObject(KernelObject::Mapping, fd);
    h->size = existed ? std::max<std::size_t>(size, static_cast<std::size_t>(st.st_size)) : size;
    if (!existed) {
        h->createdName = shmName;
        std::lock_guard<std::mutex> guard(createdBlocks().lock);
        createdBlocks().names.insert(shmName);
    }
    setError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenFileMapping(DWORD access, BOOL, const UnicodeString &name) {
    const QByteArray shmName = kernel::SharedMemoryName(name);
    const int flags = (access & FILE_MAP_WRITE) ? O_RDWR : O_RDONLY;
    const int fd = shm_open(shmName.constData(), flags | O_CLOEXEC, 0600);
    if (fd < 0) {
        setError(errorOf(errno));
        return nullptr;
    }
    struct stat st {};
    if (!isPrivateObject(fd) || fstat(fd, &st) != 0) {
        ::close(fd);
        setError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto *h = new KernelObject(KernelObject::Mapping, fd);
    h->size = static_cast<std::size_t>(st.st_size);
    setError(ERROR_SUCCESS);
    return h;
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
    if (handle->kind == KernelObject::Mapping && !handle->createdName.isEmpty()) {
        shm_unlink(handle->createdName.constData());
        std::lock_guard<std::mutex> guard(createdBlocks().lock);
        createdBlocks().names.erase(handle->createdName);
    }
    if (handle->kind == KernelObject::Mutex) closeMutex(handle);
    ::close(handle->fd);  // closing the files gives up their locks
    delete handle;
    setError(ERROR_SUCCESS);
    return true;
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
