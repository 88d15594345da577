#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "tests/stillpump/stillpump_processes.h"
#include "tests/support/test_videos.h"

namespace {

using namespace test;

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
