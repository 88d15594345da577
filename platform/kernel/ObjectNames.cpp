#include "platform/kernel/ObjectNames.h"

#include <QCryptographicHash>
#include <QDir>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kMaxSafeBytes = 200;
constexpr int kKeptBytes = 180;

bool mustEscape(char16_t u) {
    return u == u'/' || u == u'\\' || u == u':' || u == u'%' || u < 0x20 || (u >= 0x7F && u <= 0x9F);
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

bool IsPrivateFolder(const QByteArray &path) {
    struct stat st {};
    if (lstat(path.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

namespace {
// A folder that nobody else can add names to or take names from: ours (or the system's), a
// real folder, not writable by group or others.
bool isSafeParent(const QByteArray &path) {
    struct stat st {};
    if (lstat(path.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && (st.st_uid == geteuid() || st.st_uid == 0) && (st.st_mode & 022) == 0;
}

// The sub-folder, made private if it is new; empty when what stands there is not ours alone.
QByteArray privateSubfolder(const QByteArray &parent, const QByteArray &name) {
    const QByteArray path = parent + '/' + name;
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return {};
    return IsPrivateFolder(path) ? path : QByteArray();
}

// The user's home as the account database has it: the same for every start, whatever its
// environment says.
QByteArray homeFolder() {
    const passwd *pw = getpwuid(geteuid());
    return pw && pw->pw_dir && pw->pw_dir[0] == '/' ? QByteArray(pw->pw_dir) : QByteArray();
}

QByteArray cacheRuntimeFolder(const QByteArray &cache) {
    if (cache.isEmpty()) return {};
    const QByteArray parent = cache.left(cache.lastIndexOf('/'));
    if (!parent.isEmpty() && !isSafeParent(parent)) return {};
    if (mkdir(cache.constData(), 0700) != 0 && errno != EEXIST) return {};
    if (!isSafeParent(cache)) return {};
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    // The cache folder may be shared by several machines; the objects are of this one.
    return privateSubfolder(cache, "bundle-runtime-" + SafeObjectName(QString::fromLocal8Bit(host)).toUtf8());
}
}  // namespace

QStringList RuntimeFoldersIn(const QByteArray &session, const QByteArray &temporary, const QByteArray &cache) {
    QStringList folders;
    const QByteArray candidates[] = {
        !session.isEmpty() && IsPrivateFolder(session) ? session : QByteArray(),
        temporary.isEmpty() ? QByteArray() : privateSubfolder(temporary, "bundle-runtime-" + QByteArray::number(geteuid())),
        cacheRuntimeFolder(cache),
    };
    for (const QByteArray &f : candidates) {
        const QString path = QString::fromLocal8Bit(f);
        if (!path.isEmpty() && !folders.contains(path)) folders << path;
    }
    return folders;
}

QStringList RuntimeFolders() {
    const QByteArray home = homeFolder();
    return RuntimeFoldersIn("/run/user/" + QByteArray::number(geteuid()), "/tmp", home.isEmpty() ? home : home + "/.cache");
}

QString RuntimeFolder() { return RuntimeFolders().value(0); }

namespace {
QString objectPath(const UnicodeString &name, const char *suffix) {
    const QString folder = RuntimeFolder();
    if (folder.isEmpty()) return {};
    return folder + u'/' + SafeObjectName(name) + QString::fromLatin1(suffix);
}


QStringList objectPaths(const UnicodeString &name, const char *suffix) {
    QStringList paths;
    for (const QString &folder : RuntimeFolders()) paths << folder + u'/' + SafeObjectName(name) + QString::fromLatin1(suffix);
    return paths;
}
}  // namespace

QString MutexLockPath(const UnicodeString &name) { return objectPath(name, ".lock"); }
QString SharedBlockPath(const UnicodeString &name) { return objectPath(name, ".block"); }
QStringList MutexLockPaths(const UnicodeString &name) { return objectPaths(name, ".lock"); }
QStringList SharedBlockPaths(const UnicodeString &name) { return objectPaths(name, ".block"); }
QString QueueFolderPath(const UnicodeString &name) {
    // Where the members that came first made it, else in the preferred folder.
    const QStringList paths = objectPaths(name, ".queue");
    for (const QString &p : paths)
        if (IsPrivateFolder(p.toLocal8Bit())) return p;
    return paths.value(0);
}

}  // namespace kernel
