#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "platform/kernel/KernelObjects.h"
#include "tests/support/test_videos.h"

namespace {

bool exists(HANDLE h) {
    if (!h)
        return false;
    CloseHandle(h);
    return true;
}

bool mutexExists(const QString &share) { return exists(OpenMutex(MUTEX_ALL_ACCESS, false, "STILLPUMP_" + share)); }

bool anyBlockExists(const QString &share) {
    for (const char *stem : {"STILLPUMP_COMMAND_NAME_", "STILLPUMP_RESULT_NAME_", "STILLPUMP_DATA_NAME_"})
        if (exists(OpenFileMapping(FILE_MAP_ALL_ACCESS, false, stem + share)))
            return true;
    return false;
}

// The Stillpump processes serving the share name that are still alive (a zombie has ended).
QList<qint64> stillpumpsOf(const QString &share) {
    QList<qint64> found;
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        pid.toLongLong(&number);
        if (!number)
            continue;
        const QList<QByteArray> args = test::ReadBytes("/proc/" + pid + "/cmdline").split('\0');
        if (args.size() < 2 || !args[0].endsWith("/Stillpump") || args[1] != share.toLocal8Bit())
            continue;
        const QByteArray stat = test::ReadBytes("/proc/" + pid + "/stat");
        const int close = stat.lastIndexOf(')');
        if (close > 0 && close + 2 < stat.size() && stat[close + 2] != 'Z')
            found << pid.toLongLong();
    }
    return found;
}

TEST(StillpumpLifetime, EndsWithItsObjectsWhenItsParentIsKilled) {
    const QString share = QStringLiteral("LIFE_%1").arg(QCoreApplication::applicationPid());
    QProcess parent;
    parent.start(QCoreApplication::applicationDirPath() + "/stillpump_test_parent",
                 {qEnvironmentVariable("BUNDLE_BIN_DIR") + "/Stillpump", share});
    ASSERT_TRUE(parent.waitForStarted());
    ASSERT_TRUE(test::WaitFor([&] { return mutexExists(share); }, std::chrono::seconds(30)));
    EXPECT_TRUE(anyBlockExists(share));
    ASSERT_EQ(stillpumpsOf(share).size(), 1);

    parent.kill();  // SIGKILL: the parent gets no chance to clean up anything
    ASSERT_TRUE(parent.waitForFinished());
    EXPECT_TRUE(test::WaitFor([&] { return stillpumpsOf(share).isEmpty(); }, std::chrono::seconds(30)));
    EXPECT_FALSE(mutexExists(share));
    EXPECT_FALSE(anyBlockExists(share));
}

TEST(StillpumpLifetime, ASecondServerForTheSameNameGivesWay) {
    const QString share = QStringLiteral("TWICE_%1").arg(QCoreApplication::applicationPid());
    const QString exe = qEnvironmentVariable("BUNDLE_BIN_DIR") + "/Stillpump";
    QProcess first;
    first.start(exe, {share});
    ASSERT_TRUE(test::WaitFor([&] { return mutexExists(share); }, std::chrono::seconds(30)));
    QProcess second;
    second.start(exe, {share});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(mutexExists(share));  // the first one's objects are untouched
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_FALSE(mutexExists(share));
    EXPECT_FALSE(anyBlockExists(share));
}

}  // namespace
