#include "platform/kernel/TurnQueue.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/ObjectNames.h"

namespace {
const char *const kEntrySuffix = ".turn";

// The process's start time in clock ticks since boot (field 22 of /proc/self/stat); the
// kernel sets it at the fork, so it orders processes as they were started whatever their
// start-up costs them afterwards.
unsigned long long processStartTime() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.readAll();
    // The command name in brackets may hold spaces: fields are counted after its ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

// True when the member of the entry is gone (nobody holds its lock); its entry is then removed.
bool removeIfAbandoned(const QByteArray &entry) {
    const int fd = ::open(entry.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT;
    const bool abandoned = flock(fd, LOCK_SH | LOCK_NB) == 0;
    if (abandoned) ::unlink(entry.constData());
    ::close(fd);
    return abandoned;
}
// The members' entries in the order they are served.
QStringList entries(const QByteArray &folder) {
    return QDir(QString::fromLocal8Bit(folder))
        .entryList({QStringLiteral("*") + QString::fromLatin1(kEntrySuffix)}, QDir::Files, QDir::Name);
}
}  // namespace

TurnQueue::TurnQueue(const UnicodeString &name) {
    const QString folder = kernel::QueueFolderPath(name);
    if (folder.isEmpty()) return;
    folder_ = folder.toLocal8Bit();
    key_ = QByteArray::number(processStartTime()).rightJustified(20, '0') + '-' +
           QByteArray::number(static_cast<qlonglong>(getpid())).rightJustified(10, '0');
    // The entry is locked before it gets its name, so no other member ever sees it unheld;
    // the last member to leave removes the folder, and one that vanished meanwhile is made again.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        if (mkdir(folder_.constData(), 0700) != 0 && errno != EEXIST) return;
        if (!kernel::IsPrivateFolder(folder_)) return;
        const QByteArray fresh = folder_ + '/' + key_ + ".new";
        const int fd = ::open(fresh.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && ::rename(fresh.constData(), (folder_ + '/' + key_ + kEntrySuffix).constData()) == 0) {
            fd_ = fd;
        } else {
            ::unlink(fresh.constData());
            ::close(fd);
        }
    }
}

TurnQueue::~TurnQueue() { Leave(); }

void TurnQueue::Leave() {
    if (fd_ < 0) return;
    if (turnFd_ >= 0) {
        ::close(turnFd_);  // the turn goes first: the entry keeps the folder until then
        turnFd_ = -1;
    }
    ::unlink((folder_ + '/' + key_ + kEntrySuffix).constData());
    ::close(fd_);
    fd_ = -1;
    // The entries of members that died go too, and the folder with the last member.
    for (const QString &e : entries(folder_)) removeIfAbandoned(folder_ + '/' + e.toLocal8Bit());
    ::rmdir(folder_.constData());
}

bool TurnQueue::IsMyTurn() const {
    if (fd_ < 0) return false;
    if (turnFd_ >= 0) return true;
    for (const QString &e : entries(folder_)) {
        const QByteArray key = e.chopped(static_cast<int>(qstrlen(kEntrySuffix))).toLatin1();
        if (key >= key_) break;  // sorted: the rest started later
        if (!removeIfAbandoned(folder_ + '/' + e.toLocal8Bit())) return false;
    }
    // The folder cannot go while this member's entry is in it, so every member locks the same one.
    const int fd = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    turnFd_ = fd;
    return true;
}
