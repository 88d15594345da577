#include "platform/text/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/Exceptions.h"

namespace {

bool ProcessEnded(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Only the user's own files: a leftover in a folder shared with others is theirs to remove.
bool OwnFile(const QByteArray &path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

void RemoveLeftoversOfEndedWriters(const QFileInfo &target) {
    const QString prefix = QLatin1Char('.') + target.fileName() + QLatin1Char('.');
    static const QRegularExpression rest(
        QStringLiteral("^([1-9][0-9]{0,9})\\.[0-9a-f]{16}\\.part(-journal|-wal|-shm)?$"));
    const QDir folder = target.dir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(prefix)) continue;
        const QRegularExpressionMatch match = rest.match(name.mid(prefix.size()));
        if (!match.hasMatch()) continue;
        const qint64 pid = match.captured(1).toLongLong();
        if (pid > std::numeric_limits<pid_t>::max() || !ProcessEnded(pid_t(pid))) continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        if (OwnFile(path)) ::unlink(path.constData());
    }
}

}  // namespace

UnicodeString NameBeside(const UnicodeString &target) {
    const QFileInfo info(target);
    RemoveLeftoversOfEndedWriters(info);
    // A hidden name, so that a leftover of a killed writer does not pass for a real file.
    for (;;) {
        const QString name = QStringLiteral(".%1.%2.%3.part")
                                 .arg(info.fileName())
                                 .arg(::getpid())
                                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        const QString path = info.dir().filePath(name);
        if (!QFileInfo::exists(path)) return path;
    }
}

void RenameOver(const UnicodeString &written, const UnicodeString &target) {
    const QByteArray from = QFile::encodeName(written);
    const QByteArray to = QFile::encodeName(target);
    if (std::rename(from.constData(), to.constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(from.constData());
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(target, reason));
    }
    // The rename itself reaches the disk with the folder's entry.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
