#include "platform/kernel/ObjectNames.h"

#include <QCryptographicHash>
#include <QDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kMaxSafeBytes = 200;
constexpr int kKeptBytes = 180;

bool mustEscape(char16_t u) {
    return u == u'/' || u == u'\\' || u == u':' || u == u'%' || u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// A folder we may keep private objects in: ours, a real folder (not a link), closed to others.
bool isPrivateFolder(const QByteArray &path) {
    struct stat st {};
    if (lstat(path.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}
}  // namespace

UnicodeString SafeObjectName(const UnicodeString &name) {
    UnicodeString out;
    const int n = static_cast<int>(name.size());
    for (int i = 0; i < n; ++i) {
        const char16_t u = name[i].unicode();
        const bool pairedHigh = QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(name[i + 1].unicode());
        if (pairedHigh) {
            out += name[i];
            out += name[++i];
        } else if (mustEscape(u) || QChar::isSurrogate(u)) {
            out += QStringLiteral("%%1").arg(static_cast<unsigned>(u), 4, 16, QChar(u'0')).toUpper();
        } else {
            out += name[i];
        }
    }
    const QByteArray utf8 = out.toUtf8();
    if (utf8.size() <= kMaxSafeBytes) return out;
    // Cut at a character boundary (the escapes are ASCII, so no escape is split mid-way
    // except at its own digits, which the hash keeps apart anyway).
    int cut = kKeptBytes;
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
    const QByteArray digest = QCryptographicHash::hash(utf8, QCryptographicHash::Sha1).toHex().left(16);
    return QString::fromUtf8(utf8.left(cut)) + u'~' + QString::fromLatin1(digest);
}

namespace kernel {

QString RuntimeFolder() {
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && isPrivateFolder(xdg)) return QString::fromLocal8Bit(xdg);
    const QByteArray own = QByteArray("/tmp/bundle-runtime-") + QByteArray::number(geteuid());
    if (mkdir(own.constData(), 0700) != 0 && errno != EEXIST) return {};
    return isPrivateFolder(own) ? QString::fromLocal8Bit(own) : QString();
}

QString MutexLockPath(const UnicodeString &name) {
    const QString folder = RuntimeFolder();
    if (folder.isEmpty()) return {};
    return folder + u'/' + SafeObjectName(name) + QStringLiteral(".lock");
}

QByteArray SharedMemoryName(const UnicodeString &name) {
    return QByteArray("/bundle-") + QByteArray::number(geteuid()) + '-' + SafeObjectName(name).toUtf8();
}

}  // namespace kernel
