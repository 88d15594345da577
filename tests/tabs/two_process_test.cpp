// Two real processes: a running copy of an instance, and a later start of the same instance
// that hands over a movie and ends. The running copy plays it from the requested position,
// which its tabs file shows after it was asked to end.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QUuid>

#include "platform/kernel/KernelObjects.h"
#include "platform/text/TStringList.h"
#include "tabs/TabsFile.h"
#include "tests/support/test_videos.h"

using namespace std::chrono_literals;

namespace {
QString program() { return qEnvironmentVariable("BUNDLE_BIN_DIR") + "/Flipdeck"; }

bool mutexHeld(const QString &instance) {
    HANDLE m = OpenMutex(MUTEX_ALL_ACCESS, false, "FLIPDECK_" + instance);
    if (m) CloseHandle(m);
    return m != nullptr;
}
}  // namespace

TEST(TwoProcesses, LaterStartHandsOverAndTheRunningCopyPlaysFromThePosition) {
    ASSERT_TRUE(QFile::exists(program())) << program().toStdString();
    test::VideoSpec spec;
    spec.seconds = 30;
    const QString movie = test::Video(spec);
    const QString scratch = test::ScratchDir("two-processes");
    const QString instance = "e2e/" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString tabsFile = flipdeck::TabsFileName(qEnvironmentVariable("BUNDLE_BIN_DIR"), instance);
    QFile::remove(tabsFile);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BUNDLE_MESSAGE_LOG", scratch + "/messages.log");
    QProcess running;
    running.setProcessEnvironment(env);
    running.setProcessChannelMode(QProcess::ForwardedChannels);
    running.start(program(), {instance});
    ASSERT_TRUE(running.waitForStarted(10000));
    ASSERT_TRUE(test::WaitFor([&] { return mutexHeld(instance); }, 20s)) << "the first start owns the instance";

    QProcess later;
    later.setProcessEnvironment(env);
    later.setProcessChannelMode(QProcess::ForwardedChannels);
    later.start(program(), {instance, "Переданные", movie, "10", "50", "12"});
    ASSERT_TRUE(later.waitForFinished(15000)) << "a later start ends after handing over";
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_EQ(running.state(), QProcess::Running);

    // The reader looks once a second; let the movie play a little past the position.
    test::Pump(3500ms);
    running.terminate();
    ASSERT_TRUE(running.waitForFinished(15000));
    EXPECT_FALSE(mutexHeld(instance));

    TStringList saved;
    ASSERT_NO_THROW(saved.LoadFromFile(tabsFile));
    const flipdeck::TabsData data = flipdeck::ReadTabsLines(saved.lines());
    QFile::remove(tabsFile);
    ASSERT_EQ(data.groups.value(data.selected), "Переданные");
    ASSERT_EQ(data.records.size(), 1);
    const flipdeck::MovieRecord &r = data.records[0];
    EXPECT_EQ(r[0], "Переданные");
    EXPECT_EQ(r[1], movie);
    const int position = r[5].toInt();
    EXPECT_GE(position, 13) << "played on from second 12";
    EXPECT_LE(position, 17);
    EXPECT_EQ(r[6], "10");
    EXPECT_EQ(r[7], "50");
    EXPECT_FALSE(QFile::exists(scratch + "/messages.log")) << "no message was shown";
}
