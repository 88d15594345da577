#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <csignal>
#include <unistd.h>

#include "platform/kernel/ObjectNames.h"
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

// Servers killed together with their programs (kill -9 of both) leave their blocks and mutex
// behind; the next server to start removes them, and only them: a running server's objects
// stay, and so do objects of other programs and of other accounts.
TEST(StillpumpLifetime, TheNextStartRemovesWhatKilledServersLeftBehind) {
    // The user's runtime folder, where every start of the user makes its objects; the names
    // carry this test's process id, as other runs may use the folder at the same time.
    const QString runtime = kernel::RuntimeFolder();
    ASSERT_FALSE(runtime.isEmpty());
    const QString id = QString::number(QCoreApplication::applicationPid());
    const QString killedName = "KILLED_" + id, runningName = "RUNNING_" + id, nextName = "NEXT_" + id;
    const QString otherProgram = "OTHER_PROGRAM_" + id + ".block";
    const QString otherAccount = "STILLPUMP_COMMAND_NAME_OTHER_ACCOUNT_" + id + ".block";
    const auto removeLeftovers = qScopeGuard([&] {
        QFile::remove(runtime + "/" + otherProgram);
        QFile::remove(runtime + "/" + otherAccount);
    });
    const QString exe = qEnvironmentVariable("BUNDLE_BIN_DIR") + "/Stillpump";
    const auto filesOf = [&](const QString &share) {
        return QDir(runtime).entryList(QDir::Files | QDir::Hidden).filter("_" + share + ".");
    };
    const auto leftover = [&](const QString &name, bool ours) {
        test::WriteBytes(runtime + "/" + name, "left");
        QFile::setPermissions(runtime + "/" + name, QFile::ReadOwner | QFile::WriteOwner);
        return ours || ::chown((runtime + "/" + name).toLocal8Bit().constData(), 65534, 65534) == 0;
    };
    leftover(otherProgram, true);
    // Another account's file can be made only by root.
    const bool othersCanBeMade =
        ::geteuid() == 0 && leftover(otherAccount, false);

    QProcess parent, running;
    parent.start(QCoreApplication::applicationDirPath() + "/stillpump_test_parent", {exe, killedName});
    running.start(exe, {runningName});
    ASSERT_TRUE(test::WaitFor([&] { return mutexExists(killedName) && mutexExists(runningName); },
                              std::chrono::seconds(60)));
    const QStringList killedFiles = filesOf(killedName), runningFiles = filesOf(runningName);
    EXPECT_EQ(killedFiles.filter(".block").size(), 3) << killedFiles.join(", ").toStdString();
    const QList<qint64> killed = stillpumpsOf(killedName);
    ASSERT_EQ(killed.size(), 1);
    ::kill(pid_t(killed.front()), SIGKILL);  // both at once: neither can clean anything up
    parent.kill();
    ASSERT_TRUE(parent.waitForFinished(30000));
    ASSERT_TRUE(test::WaitFor([&] { return stillpumpsOf(killedName).isEmpty(); }, std::chrono::seconds(30)));
    ASSERT_EQ(filesOf(killedName), killedFiles) << "a killed server removes nothing";

    QProcess next;
    next.start(exe, {nextName});
    ASSERT_TRUE(test::WaitFor([&] { return mutexExists(nextName); }, std::chrono::seconds(60)));
    EXPECT_TRUE(filesOf(killedName).isEmpty()) << filesOf(killedName).join(", ").toStdString();
    EXPECT_EQ(filesOf(runningName), runningFiles);
    EXPECT_TRUE(QFile::exists(runtime + "/" + otherProgram));
    if (othersCanBeMade) {
        EXPECT_TRUE(QFile::exists(runtime + "/" + otherAccount));
    }

    for (QProcess *server : {&running, &next}) {
        server->terminate();
        EXPECT_TRUE(server->waitForFinished(30000));
    }
    EXPECT_TRUE(filesOf(runningName).isEmpty());
    EXPECT_TRUE(filesOf(nextName).isEmpty());
}

}  // namespace
