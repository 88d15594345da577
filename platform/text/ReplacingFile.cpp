#include "platform/text/ReplacingFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/Exceptions.h"
#include "platform/text/OpenFiles.h"

namespace {
// This machine, as it appears in the hidden names: a folder on a network share may be
// written from several machines, and a process id says nothing about another machine's.
const QString &hostTag() {
    static const QString tag = [] {
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        return QString::fromLatin1(QCryptographicHash::hash(host, QCryptographicHash::Sha1).toHex().left(8));
    }();
    return tag;
}

QString reason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// ".<name>.<host>-<pid>-<random>.part"; the database engine adds its own suffixes.
QString hiddenName(const QString &fileName) {
    return QStringLiteral(".%1.%2-%3-%4.part")
        .arg(fileName, hostTag())
        .arg(getpid())
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

bool processIsGone(qint64 pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

void syncFolderOf(const QByteArray &path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
}  // namespace

void RemoveLeftoversBeside(const UnicodeString &target) {
    const QFileInfo info(target);
    const QDir folder = info.dir();
    const QString prefix = QLatin1Char('.') + info.fileName() + QLatin1Char('.');
    static const QRegularExpression rest(QStringLiteral("^([0-9a-f]{8})-([0-9]+)-[0-9a-f]{16}\\.part(-journal|-wal|-shm)?$"));
    // Earlier versions wrote ".<name>.<random>.part" (and the database engine its journal beside
    // it): the name says nothing of its writer, so only a file no process has open is left over.
    static const QRegularExpression nameless(QStringLiteral("^[0-9a-f]{16}\\.part(-journal)?$"));
    for (const QString &name : folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString tail = name.mid(prefix.size());
        const QRegularExpressionMatch m = rest.match(tail);
        const bool old = !m.hasMatch() && nameless.match(tail).hasMatch();
        if (!old && (!m.hasMatch() || m.captured(1) != hostTag())) continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat st {};
        if (lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
        if (old ? !SomeProcessHasOpen(folder.filePath(name)) : processIsGone(m.captured(2).toLongLong()))
            ::unlink(path.constData());
    }
}

ReplacingFile::ReplacingFile(const UnicodeString &target) : target_(target) {
    RemoveLeftoversBeside(target);
    const QFileInfo info(target);
    // The file being replaced keeps its permissions; a new one gets the usual mode. A link, or
    // a file of another account, is replaced by a file with the permissions of the file it
    // leads to: never looser, so that what was private stays private.
    mode_t mode = 0666;
    bool keepMode = false;
    struct stat st {};
    const QByteArray targetBytes = QFile::encodeName(target);
    if (lstat(targetBytes.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) {
        mode = st.st_mode & 07777;
        keepMode = true;
    } else if (stat(targetBytes.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 0777;
        keepMode = true;
    }
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        path_ = info.dir().filePath(hiddenName(info.fileName()));
        fd_ = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const QString why = reason();
        path_.clear();
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(target, why));
    }
    if (keepMode) ::fchmod(fd_, mode);
}

ReplacingFile::~ReplacingFile() {
    if (!done_) discard();
}

void ReplacingFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.isEmpty()) ::unlink(QFile::encodeName(path_).constData());
    done_ = true;
}

void ReplacingFile::fail(const char *what) {
    const QString why = reason();
    discard();
    throw EFCreateError(QStringLiteral("Cannot %1 file \"%2\". %3").arg(QLatin1String(what), target_, why));
}

void ReplacingFile::Write(const QByteArray &bytes) {
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("write");
        p += n;
        left -= n;
    }
}

void ReplacingFile::Commit() {
    if (::fsync(fd_) != 0) fail("write");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail("write");
    const QByteArray from = QFile::encodeName(path_);
    // The rename replaces whatever stands at the target, a link included, and never writes
    // into what a link points to.
    if (std::rename(from.constData(), QFile::encodeName(target_).constData()) != 0) fail("create");
    done_ = true;
    syncFolderOf(from);
}
