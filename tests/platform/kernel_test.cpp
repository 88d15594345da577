// Named mutexes and shared blocks: found by name across processes, gone with a killed holder,
// closed to other accounts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/KernelObjects.h"
#include "platform/kernel/ObjectNames.h"
#include "platform/kernel/TurnQueue.h"
#include "tests/support/test_videos.h"

namespace {

QString uniqueName(const char *stem) {
    // Id128 is 32 hex digits with no braces. The first 12 give each test its own objects, so
    // reruns and parallel runs do not meet.
    return QString::fromLatin1(stem) + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Runs this test program again as a helper: one of the Helper tests below, selected by the
// environment variable that names what it should do.
QProcess *startHelper(const QString &test, const QString &name) {
    // The caller owns the returned process; the tests keep it in a unique_ptr.
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable both switches a run into helper mode and carries the object name to use.
    env.insert("KERNEL_HELPER_NAME", name);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Only the one Helper test named runs in the child.
    p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Helper." + test});
    return p;
}

// Reads the helper's output until the line appears (gtest writes its own lines first).
bool waitForLine(QProcess &p, const QByteArray &line) {
    // Returns true on the first line that equals the given line. Returns false once 20 seconds
    // pass with no new output, which includes a helper that has exited.
    for (;;) {
        while (p.canReadLine())
            if (p.readLine().trimmed() == line) return true;
        if (!p.waitForReadyRead(20000)) return false;
    }
}

// Outside a helper run the Helper tests skip, so a normal run does not hang in them.
bool isHelperRun() { return qEnvironmentVariableIsSet("KERNEL_HELPER_NAME"); }

}  // namespace

// Helper process: holds the mutex, says so on its output and waits to be killed.
TEST(Helper, HoldMutex) {
    if (!isHelperRun()) GTEST_SKIP() << "runs only as a helper process";
    HANDLE m = CreateMutex(nullptr, true, qEnvironmentVariable("KERNEL_HELPER_NAME"));
    ASSERT_NE(m, nullptr);
    // ERROR_SUCCESS shows the helper created the mutex itself instead of opening an existing one.
    ASSERT_EQ(GetLastError(), ERROR_SUCCESS);
    fputs("held\n", stdout);
    fflush(stdout);
    // Keeps the process and its handle alive until it is killed.
    for (;;) pause();
}

// Each UTF-16 unit that cannot stand in a name, and '%' itself, becomes '%' followed by four
// upper-case hex digits. For example, '/' (0x2F) becomes "%002F" and a lone surrogate 0xD800
// becomes "%D800". Cyrillic letters, spaces, emoji and ".." pass through unchanged.
TEST(SafeObjectName, EscapesWhatCannotStandInANameAndNothingElse) {
    const struct {
        QString in, out;
    } cases[] = {
        {"default", "default"},
        {"Фильмы дома", "Фильмы дома"},
        {"a/b", "a%002Fb"},
        {"C:\\x", "C%003A%005Cx"},
        {"50%", "50%0025"},
        {QString("tab\there"), "tab%0009here"},
        {QString("nl\nx\x7f"), "nl%000Ax%007F"},
        {"..", ".."},
        {"", ""},
        {QString::fromUtf16(u"\U0001F600"), QString::fromUtf16(u"\U0001F600")},
        {QString(QChar(0xD800)) + "x", "%D800x"},
    };
    for (const auto &c : cases) EXPECT_EQ(SafeObjectName(c.in), c.out) << c.in.toStdString();
    // The escape character is escaped too, so no two names meet.
    EXPECT_NE(SafeObjectName("a/b"), SafeObjectName("a%002Fb"));
}

TEST(SafeObjectName, LongNamesAreCutButStayDistinct) {
    // 300 'я' is 600 bytes of UTF-8, well over 200. The two names differ only in the last
    // character, past the cut, yet must still map to different results.
    const QString a = QString(300, u'я') + "a";
    const QString b = QString(300, u'я') + "b";
    EXPECT_LE(SafeObjectName(a).toUtf8().size(), 200);
    EXPECT_NE(SafeObjectName(a), SafeObjectName(b));
    EXPECT_EQ(SafeObjectName(a), SafeObjectName(a));
    // The cut must not split a multi-byte character.
    EXPECT_TRUE(SafeObjectName(a).toUtf8().isValidUtf8());
}

TEST(NamedMutex, ExistsWhileAHandleIsOpen) {
    const QString name = uniqueName("KT_MUTEX_");
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, name), nullptr);
    // A name that was never created gives ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    HANDLE owner = CreateMutex(nullptr, true, name);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    HANDLE probe = OpenMutex(MUTEX_ALL_ACCESS, false, name);
    ASSERT_NE(probe, nullptr);
    EXPECT_FALSE(ReleaseMutex(probe));  // an opened handle does not own it
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

    HANDLE second = CreateMutex(nullptr, true, name);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // A second create of an existing name returns a handle but no ownership.
    EXPECT_FALSE(ReleaseMutex(second)) << "creating an existing mutex gives no ownership";
    CloseHandle(second);

    EXPECT_TRUE(ReleaseMutex(owner));
    // The first release ends ownership, so a second release fails.
    EXPECT_FALSE(ReleaseMutex(owner));
    HANDLE stillThere = OpenMutex(MUTEX_ALL_ACCESS, false, name);
    EXPECT_NE(stillThere, nullptr) << "released but still open";
    CloseHandle(stillThere);

    CloseHandle(owner);
    HANDLE kept = OpenMutex(MUTEX_ALL_ACCESS, false, name);
    // Closing the owner's handle is not enough: the mutex lives while any handle, even the
    // probe's, is open.
    EXPECT_NE(kept, nullptr) << "the probe's handle keeps it";
    CloseHandle(kept);
    CloseHandle(probe);
    // With the last handle closed, the name can no longer be opened and its lock file is gone.
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, name), nullptr);
    EXPECT_FALSE(QFile::exists(kernel::MutexLockPath(name))) << "the last handle leaves nothing behind";

    HANDLE unowned = CreateMutex(nullptr, false, name);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // Created without ownership, so there is nothing to release.
    EXPECT_FALSE(ReleaseMutex(unowned));
    HANDLE seen = OpenMutex(MUTEX_ALL_ACCESS, false, name);
    EXPECT_NE(seen, nullptr) << "a mutex nobody owns exists while its creator keeps it";
    CloseHandle(seen);
    CloseHandle(unowned);
}

TEST(NamedMutex, AKilledHolderLeavesItFree) {
    const QString name = uniqueName("KT_KILLED_");
    std::unique_ptr<QProcess> helper(startHelper("HoldMutex", name));
    ASSERT_TRUE(waitForLine(*helper, "held"));

    HANDLE probe = OpenMutex(MUTEX_ALL_ACCESS, false, name);
    ASSERT_NE(probe, nullptr) << "the helper's mutex is visible to another process";
    CloseHandle(probe);
    // The name still held by the helper gives ERROR_ALREADY_EXISTS in this process too.
    HANDLE refused = CreateMutex(nullptr, true, name);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(refused);

    helper->kill();  // SIGKILL: no clean-up code of the holder runs
    ASSERT_TRUE(helper->waitForFinished(10000));

    // The holder died without closing anything, yet the name is free at once and can be created
    // fresh.
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, name), nullptr);
    HANDLE next = CreateMutex(nullptr, true, name);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(next);
}

TEST(SharedBlock, IsSharedByNameAndGoneWithItsCreator) {
    const QString name = uniqueName("KT_BLOCK_");
    EXPECT_EQ(OpenFileMapping(FILE_MAP_ALL_ACCESS, false, name), nullptr);

    // INVALID_HANDLE_VALUE asks for a block not backed by any given file. The size is high part 0,
    // low part 2000, so 2000 bytes.
    HANDLE created = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 2000, name);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    HANDLE writer = OpenFileMapping(FILE_MAP_ALL_ACCESS, false, name);
    ASSERT_NE(writer, nullptr);
    auto *w = static_cast<unsigned char *>(MapViewOfFile(writer, FILE_MAP_ALL_ACCESS, 0, 0, 2000));
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(w[i], 0) << "a new block starts zeroed";
    // Writes the block's last 10 bytes, so the reader below checks a view that reaches the end.
    std::memcpy(w + 1990, "0123456789", 10);
    EXPECT_TRUE(UnmapViewOfFile(w));
    // A second unmap of the same address fails.
    EXPECT_FALSE(UnmapViewOfFile(w));
    CloseHandle(writer);

    HANDLE reader = OpenFileMapping(FILE_MAP_ALL_ACCESS, false, name);
    ASSERT_NE(reader, nullptr);
    auto *r = static_cast<const char *>(MapViewOfFile(reader, FILE_MAP_ALL_ACCESS, 0, 0, 2000));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::memcmp(r + 1990, "0123456789", 10), 0);
    // A view one byte longer than the block is refused.
    EXPECT_EQ(MapViewOfFile(reader, FILE_MAP_ALL_ACCESS, 0, 0, 2001), nullptr) << "no view past the block";
    UnmapViewOfFile(r);
    CloseHandle(reader);

    CloseHandle(created);
    // Closing the last handle ends the block: its name can no longer be opened.
    EXPECT_EQ(OpenFileMapping(FILE_MAP_ALL_ACCESS, false, name), nullptr);
}

TEST(KernelObjectAccess, ObjectsAreOwnerOnly) {
    const QString name = uniqueName("KT_PRIVATE_");
    HANDLE m = CreateMutex(nullptr, true, name);
    HANDLE b = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 2000, name);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(b, nullptr);

    struct stat st {};
    ASSERT_EQ(stat(kernel::RuntimeFolder().toLocal8Bit().constData(), &st), 0);
    // The folder must be private to the effective user (0700), and the lock and block files 0600.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    ASSERT_EQ(stat(kernel::MutexLockPath(name).toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(kernel::SharedBlockPath(name).toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    if (geteuid() == 0) {
        // Another account (nobody) can reach neither the lock file nor the block.
        const QString lock = kernel::MutexLockPath(name);
        const QString shm = kernel::SharedBlockPath(name);
        QProcess other;
        // Runs in the child before exec. The child takes group and user 65534, and exits with 99
        // if it cannot, so the script never runs as root.
        other.setChildProcessModifier([] {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
        });
        // After "-c script", the next arguments are $0 and $1, here the lock and block paths. The
        // script exits 1 if it could read the lock file, 2 if it could read the block, 3 if it
        // could append to the block, and 0 if all three attempts failed.
        other.start("/bin/sh", {"-c", "cat \"$0\" >/dev/null 2>&1 && exit 1; cat \"$1\" >/dev/null 2>&1 && exit 2; "
                                      "echo x >> \"$1\" 2>/dev/null && exit 3; exit 0", lock, shm});
        ASSERT_TRUE(other.waitForFinished(10000));
        EXPECT_EQ(other.exitCode(), 0) << "another account could open an object (step " << other.exitCode() << ")";
    }
    CloseHandle(b);
    CloseHandle(m);
}

// Objects made beforehand where the user's own would stand: open to others, or (when the test
// may change owners) another account's. Both kinds are refused, never used.
TEST(KernelObjectAccess, ObjectsOfTheWrongModeOrOwnerAreRefused) {
    struct Planted {
        const char *what;
        mode_t mode;
        bool otherOwner;
    } cases[] = {{"open to others", 0666, false}, {"readable by the group", 0640, false}, {"another owner's", 0600, true}};
    for (const Planted &c : cases) {
        SCOPED_TRACE(c.what);
        // Only root can hand a file to another owner, so that case is skipped otherwise.
        if (c.otherOwner && geteuid() != 0) continue;  // only root can give a file away
        const QString name = uniqueName("KT_PLANTED_");
        for (const QString &path : {kernel::SharedBlockPath(name), kernel::MutexLockPath(name)}) {
            const QByteArray file = path.toLocal8Bit();
            // O_EXCL ensures a fresh file at the exact paths the library would use, 2000 bytes
            // long, with the case's mode or owner.
            const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(ftruncate(fd, 2000), 0);
            ASSERT_EQ(fchmod(fd, c.mode), 0);
            if (c.otherOwner) {
                ASSERT_EQ(fchown(fd, 65534, 65534), 0);
            }
            ::close(fd);
        }
        // Every open and create under the planted name must fail, with ERROR_ACCESS_DENIED
        // reported for the open.
        EXPECT_EQ(OpenFileMapping(FILE_MAP_ALL_ACCESS, false, name), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_EQ(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 2000, name), nullptr);
        EXPECT_EQ(CreateMutex(nullptr, true, name), nullptr);
        EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, name), nullptr);
        EXPECT_TRUE(QFile::exists(kernel::SharedBlockPath(name))) << "a refused object is left as it is";
        // The library leaves refused files in place, so the test removes them itself.
        QFile::remove(kernel::SharedBlockPath(name));
        QFile::remove(kernel::MutexLockPath(name));
    }
}

// Helper process: creates a block, writes into it, says so and waits to be killed.
TEST(Helper, HoldBlock) {
    if (!isHelperRun()) GTEST_SKIP() << "runs only as a helper process";
    HANDLE b = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 2000, qEnvironmentVariable("KERNEL_HELPER_NAME"));
    ASSERT_NE(b, nullptr);
    auto *view = static_cast<char *>(MapViewOfFile(b, FILE_MAP_ALL_ACCESS, 0, 0, 2000));
    ASSERT_NE(view, nullptr);
    // Nine bytes that a block made anew must not contain.
    std::memcpy(view, "left over", 9);
    fputs("held\n", stdout);
    fflush(stdout);
    for (;;) pause();
}

// A block lives while anyone holds it, and a crashed creator's block goes with the process
// that took it over, or with the first that looks for it.
TEST(SharedBlock, ACrashedCreatorsBlockIsMadeAnewAndRemovedWithItsNewHolder) {
    // Two ways to meet a crashed creator's file: create the name again, or only open it.
    for (const bool takeOver : {true, false}) {
        SCOPED_TRACE(takeOver ? "taken over" : "looked for");
        const QString name = uniqueName("KT_CRASHED_");
        std::unique_ptr<QProcess> helper(startHelper("HoldBlock", name));
        ASSERT_TRUE(waitForLine(*helper, "held"));
        HANDLE live = OpenFileMapping(FILE_MAP_ALL_ACCESS, false, name);
        ASSERT_NE(live, nullptr) << "the helper's block is there while it runs";
        CloseHandle(live);
        // Closing this process's handle leaves the helper's, so the file stays.
        EXPECT_TRUE(QFile::exists(kernel::SharedBlockPath(name))) << "closing one of two holders keeps it";
        helper->kill();
        ASSERT_TRUE(helper->waitForFinished(10000));
        ASSERT_TRUE(QFile::exists(kernel::SharedBlockPath(name))) << "a killed process removes nothing";

        if (takeOver) {
            // The file is still there, but nobody holds it. Creating the name again reports
            // ERROR_SUCCESS, as for a new block.
            HANDLE b = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 2000, name);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "nobody held it: it is made anew";
            auto *view = static_cast<const char *>(MapViewOfFile(b, FILE_MAP_ALL_ACCESS, 0, 0, 2000));
            ASSERT_NE(view, nullptr);
            // All 2000 bytes are zero: none of "left over" is carried into the new block.
            EXPECT_EQ(std::count(view, view + 2000, 0), 2000) << "zero-filled, nothing of the crashed one";
            UnmapViewOfFile(view);
            CloseHandle(b);
        } else {
            // Opening finds the stale file unheld, reports it as not found, and removes it.
            EXPECT_EQ(OpenFileMapping(FILE_MAP_ALL_ACCESS, false, name), nullptr);
            EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
        }
        // Either way, no file remains at the end: closing the new block removes it in one path,
        // and the failed open removed it in the other.
        EXPECT_FALSE(QFile::exists(kernel::SharedBlockPath(name)));
    }
}

// Which folders hold the user's objects, among places made beforehand.
TEST(RuntimeFolder, OnlyAFolderOfTheUserAloneIsUsed) {
    const QString scratch = test::ScratchDir("runtime-folder");
    const QByteArray uid = QByteArray::number(geteuid());
    // chmod after mkpath sets the exact mode, whatever the umask allowed.
    const auto folder = [&](const QString &name, mode_t mode) {
        const QString path = scratch + "/" + name;
        QDir().mkpath(path);
        chmod(path.toLocal8Bit().constData(), mode);
        return path;
    };
    const QString privateXdg = folder("xdg", 0700), openXdg = folder("xdg-open", 0755);
    const QString linkXdg = scratch + "/xdg-link";
    // A symbolic link to a private folder is refused, although its target would be accepted.
    QFile::link(privateXdg, linkXdg);
    // 01777 is world-writable with the sticky bit, like a shared temporary folder.
    const QString cleanTemp = folder("temp", 01777), squattedTemp = folder("temp-squatted", 01777);
    // The user's expected name in that temporary folder is already taken: open to all, and under
    // root owned by another account.
    const QString squatter = folder("temp-squatted/bundle-runtime-" + uid, 0777);
    if (geteuid() == 0) chown(squatter.toLocal8Bit().constData(), 65534, 65534);  // another account made it
    const QString cache = folder("cache", 0700), openCache = folder("cache-open", 0777);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    // In the temporary folder the expected name is bundle-runtime-<effective uid>; in the cache
    // folder it is bundle-runtime-<host name>.
    const QString own = cleanTemp + "/bundle-runtime-" + uid, cached = cache + "/bundle-runtime-" + QString::fromLocal8Bit(host);

    const struct {
        const char *what;
        QString session, temp, cache;
        QStringList expected;
    } cases[] = {
        {"the session's own folder", privateXdg, cleanTemp, cache, {privateXdg, own, cached}},
        {"a session folder open to others", openXdg, cleanTemp, cache, {own, cached}},
        {"a session folder that is a link", linkXdg, cleanTemp, cache, {own, cached}},
        {"no session folder", scratch + "/none", cleanTemp, cache, {own, cached}},
        {"a temporary folder taken by another", "", squattedTemp, cache, {cached}},
        {"and a cache folder open to others", "", squattedTemp, openCache, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList found = kernel::RuntimeFoldersIn(c.session.toLocal8Bit(), c.temp.toLocal8Bit(), c.cache.toLocal8Bit());
        EXPECT_EQ(found, c.expected);
        // The folders made by the first call must be accepted by the second.
        EXPECT_EQ(kernel::RuntimeFoldersIn(c.session.toLocal8Bit(), c.temp.toLocal8Bit(), c.cache.toLocal8Bit()), found)
            << "every call finds the same folders";
        for (const QString &f : found) {
            struct stat st {};
            // lstat, so a link cannot pass as the folder it points to.
            ASSERT_EQ(lstat(f.toLocal8Bit().constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
            EXPECT_EQ(st.st_uid, geteuid());
        }
    }
}

// The folders are the same whatever the process's environment says: a start with another
// TMPDIR, XDG_RUNTIME_DIR, XDG_CACHE_HOME or HOME meets the others.
TEST(RuntimeFolder, TheEnvironmentChoosesNothing) {
    const QString scratch = test::ScratchDir("runtime-environment");
    QDir().mkpath(scratch + "/session");
    chmod(QFile::encodeName(scratch + "/session").constData(), 0700);
    const QStringList usual = kernel::RuntimeFolders();
    ASSERT_FALSE(usual.isEmpty());
    const char *vars[] = {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME", "HOME"};
    QList<QByteArray> saved;
    for (const char *v : vars) saved << qgetenv(v);
    // All four variables point to one private folder, which would be accepted if the environment
    // were read.
    for (const char *v : vars) qputenv(v, QFile::encodeName(scratch + "/session"));
    const QStringList elsewhere = kernel::RuntimeFolders();
    for (const char *v : vars) qunsetenv(v);
    const QStringList unset = kernel::RuntimeFolders();
    for (int i = 0; i < 4; ++i) {
        // A variable that was empty before is unset afterwards, not set to empty.
        if (saved[i].isEmpty())
            qunsetenv(vars[i]);
        else
            qputenv(vars[i], saved[i]);
    }
    EXPECT_EQ(elsewhere, usual);
    EXPECT_EQ(unset, usual);
    // RuntimeFolder is the first of the usual list.
    EXPECT_EQ(kernel::RuntimeFolder(), usual.first());
}

// Helper process: joins the queue, says so, says when its turn has come and waits to be killed.
TEST(Helper, WaitForTurn) {
    if (!isHelperRun()) GTEST_SKIP() << "runs only as a helper process";
    TurnQueue queue(qEnvironmentVariable("KERNEL_HELPER_NAME"));
    ASSERT_TRUE(queue.Joined());
    fputs("joined\n", stdout);
    fflush(stdout);
    while (!queue.IsMyTurn()) Sleep(10);
    fputs("turn\n", stdout);
    fflush(stdout);
    for (;;) pause();
}

// Members are served in the order they started, one at a time; one that leaves or is killed
// lets the next one on.
TEST(TurnQueue, ServesInTheOrderOfStartAndSkipsTheDead) {
    const QString name = uniqueName("KT_QUEUE_");
    // Joins before any helper starts, so its turn comes at once.
    auto own = std::make_unique<TurnQueue>(name);  // this process started before its helpers
    ASSERT_TRUE(own->Joined());
    EXPECT_TRUE(own->IsMyTurn());

    std::unique_ptr<QProcess> first(startHelper("WaitForTurn", name));
    ASSERT_TRUE(waitForLine(*first, "joined"));
    std::unique_ptr<QProcess> second(startHelper("WaitForTurn", name));
    ASSERT_TRUE(waitForLine(*second, "joined"));
    EXPECT_TRUE(own->IsMyTurn()) << "later members wait behind this one";

    // Destroying the member takes it off the queue, which hands the turn to the first helper.
    own.reset();
    ASSERT_TRUE(waitForLine(*first, "turn"));
    // The second helper's "joined" line was already consumed, so any new output would have to be
    // "turn". None may come within 500 ms.
    EXPECT_FALSE(second->waitForReadyRead(500)) << "one member at a time";
    // Killed without leaving the queue: the second helper must still get its turn.
    first->kill();  // gone without leaving
    ASSERT_TRUE(first->waitForFinished(10000));
    EXPECT_TRUE(waitForLine(*second, "turn"));
    second->kill();
    ASSERT_TRUE(second->waitForFinished(10000));

    // Both helpers are dead, so a new member has the turn at once.
    TurnQueue last(name);
    EXPECT_TRUE(last.IsMyTurn()) << "dead members hold up nobody";
    last.Leave();
    // After the last member leaves, the queue's folder is removed.
    EXPECT_FALSE(QFile::exists(kernel::QueueFolderPath(name))) << "the last member takes the folder with it";
}

// A member that started earlier but joins while a later one has its turn (a start slowed down
// on a busy machine) waits until that one is done: the turn is never had by two at once.
TEST(TurnQueue, AnEarlierMemberJoiningLateWaitsForTheTurnUnderWay) {
    const QString name = uniqueName("KT_QUEUE_");
    std::unique_ptr<QProcess> later(startHelper("WaitForTurn", name));  // starts after this process
    // Alone in the queue, the helper has the turn.
    ASSERT_TRUE(waitForLine(*later, "turn"));
    TurnQueue own(name);
    ASSERT_TRUE(own.Joined());
    // This process started earlier, yet it must not take the turn while the helper holds it.
    EXPECT_FALSE(own.IsMyTurn()) << "two members have the turn";
    later->kill();
    ASSERT_TRUE(later->waitForFinished(10000));
    // The turn passes to this member within 10 seconds of the holder being killed.
    EXPECT_TRUE(test::WaitFor([&] { return own.IsMyTurn(); }, std::chrono::seconds(10)));
}
