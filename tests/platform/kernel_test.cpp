// Named mutexes and shared blocks: found by name across processes, gone with a killed holder,
// closed to other accounts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/KernelObjects.h"
#include "platform/kernel/ObjectNames.h"
#include "tests/support/test_videos.h"

namespace {

QString uniqueName(const char *stem) {
    return QString::fromLatin1(stem) + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Runs this test program again as a helper: one of the Helper tests below, selected by the
// environment variable that names what it should do.
QProcess *startHelper(const QString &test, const QString &name) {
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KERNEL_HELPER_NAME", name);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Helper." + test});
    return p;
}

// Reads the helper's output until the line appears (gtest writes its own lines first).
bool waitForLine(QProcess &p, const QByteArray &line) {
    for (;;) {
        while (p.canReadLine())
            if (p.readLine().trimmed() == line) return true;
        if (!p.waitForReadyRead(20000)) return false;
    }
}

bool isHelperRun() { return qEnvironmentVariableIsSet("KERNEL_HELPER_NAME"); }

}  // namespace

// Helper process: holds the mutex, says so on its output and waits to be killed.
TEST(Helper, HoldMutex) {
    if (!isHelperRun()) GTEST_SKIP() << "runs only as a helper process";
    HANDLE m = CreateMutex(nullptr, true, qEnvironmentVariable("KERNEL_HELPER_NAME"));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(GetLastError(), ERROR_SUCCESS);
    fputs("held\n", stdout);
    fflush(stdout);
    for (;;) pause();
}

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
    const QString a = QString(300, u'я') + "a";
    const QString b = QString(300, u'я') + "b";
    EXPECT_LE(SafeObjectName(a).toUtf8().size(), 200);
    EXPECT_NE(SafeObjectName(a), SafeObjectName(b));
    EXPECT_EQ(SafeObjectName(a), SafeObjectName(a));
    EXPECT_TRUE(SafeObjectName(a).toUtf8().isValidUtf8());
}

TEST(NamedMutex, ExistsWhileAHandleIsOpen) {
    const QString name = uniqueName("KT_MUTEX_");
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, name), nullptr);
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
    EXPECT_FALSE(ReleaseMutex(second)) << "creating an existing mutex gives no ownership";
    CloseHandle(second);

    EXPECT_TRUE(ReleaseMutex(owner));
    EXPECT_FALSE(ReleaseMutex(owner));
    HANDLE stillThere = OpenMutex(MUTEX_ALL_ACCESS, false, name);
    EXPECT_NE(stillThere, nullptr) << "released but still open";
    CloseHandle(stillThere);

    CloseHandle(owner);
    HANDLE kept = OpenMutex(MUTEX_ALL_ACCESS, false, name);
    EXPECT_NE(kept, nullptr) << "the probe's handle keeps it";
    CloseHandle(kept);
    CloseHandle(probe);
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, name), nullptr);
    EXPECT_FALSE(QFile::exists(kernel::MutexLockPath(name))) << "the last handle leaves nothing behind";

    HANDLE unowned = CreateMutex(nullptr, false, name);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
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
    HANDLE refused = CreateMutex(nullptr, true, name);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(refused);

    helper->kill();  // SIGKILL: no clean-up code of the holder runs
    ASSERT_TRUE(helper->waitForFinished(10000));

    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, name), nullptr);
    HANDLE next = CreateMutex(nullptr, true, name);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(next);
}

TEST(SharedBlock, IsSharedByNameAndGoneWithItsCreator) {
    const QString name = uniqueName("KT_BLOCK_");
    EXPECT_EQ(OpenFileMapping(FILE_MAP_ALL_ACCESS, false, name), nullptr);

    HANDLE created = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 2000, name);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    HANDLE writer = OpenFileMapping(FILE_MAP_ALL_ACCESS, false, name);
    ASSERT_NE(writer, nullptr);
    auto *w = static_cast<unsigned char *>(MapViewOfFile(writer, FILE_MAP_ALL_ACCESS, 0, 0, 2000));
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(w[i], 0) << "a new block starts zeroed";
    std::memcpy(w + 1990, "0123456789", 10);
    EXPECT_TRUE(UnmapViewOfFile(w));
    EXPECT_FALSE(UnmapViewOfFile(w));
    CloseHandle(writer);

    HANDLE reader = OpenFileMapping(FILE_MAP_ALL_ACCESS, false, name);
    ASSERT_NE(reader, nullptr);
    auto *r = static_cast<const char *>(MapViewOfFile(reader, FILE_MAP_ALL_ACCESS, 0, 0, 2000));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::memcmp(r + 1990, "0123456789", 10), 0);
    EXPECT_EQ(MapViewOfFile(reader, FILE_MAP_ALL_ACCESS, 0, 0, 2001), nullptr) << "no view past the block";
    UnmapViewOfFile(r);
    CloseHandle(reader);

    CloseHandle(created);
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
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    ASSERT_EQ(stat(kernel::MutexLockPath(name).toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const int fd = shm_open(kernel::SharedMemoryName(name).constData(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::close(fd);

    if (geteuid() == 0) {
        // Another account (nobody) can reach neither the lock file nor the block.
        const QString lock = kernel::MutexLockPath(name);
        const QString shm = "/dev/shm" + QString::fromUtf8(kernel::SharedMemoryName(name));
        QProcess other;
        other.setChildProcessModifier([] {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
        });
        other.start("/bin/sh", {"-c", "cat \"$0\" >/dev/null 2>&1 && exit 1; cat \"$1\" >/dev/null 2>&1 && exit 2; "
                                      "echo x >> \"$1\" 2>/dev/null && exit 3; exit 0", lock, shm});
        ASSERT_TRUE(other.waitForFinished(10000));
        EXPECT_EQ(other.exitCode(), 0) << "another account could open an object (step " << other.exitCode() << ")";
    }
    CloseHandle(b);
    CloseHandle(m);
}

TEST(KernelObjectAccess, ABlockOpenToOthersIsRefused) {
    const QString name = uniqueName("KT_PLANTED_");
    const QByteArray shm = kernel::SharedMemoryName(name);
    const int fd = shm_open(shm.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchmod(fd, 0666), 0);
    ASSERT_EQ(ftruncate(fd, 2000), 0);
    ::close(fd);
    EXPECT_EQ(OpenFileMapping(FILE_MAP_ALL_ACCESS, false, name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 2000, name), nullptr);
    shm_unlink(shm.constData());
}
