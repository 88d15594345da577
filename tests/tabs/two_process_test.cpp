// Real processes: a running copy of an instance and later starts of the same instance that hand
// over a movie and end. What the running copy applied is read back from its tabs file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/KernelObjects.h"
#include "platform/kernel/ObjectNames.h"
#include "platform/text/TStringList.h"
#include "tabs/HandOver.h"
#include "tabs/TabsFile.h"
#include "tests/support/test_videos.h"

using namespace std::chrono_literals;

namespace {
QString program() { return qEnvironmentVariable("BUNDLE_BIN_DIR") + "/Flipdeck"; }
QString uniqueInstance(const char *stem) { return stem + QUuid::createUuid().toString(QUuid::Id128).left(8); }

// The checks below run in this process: it must see the folders the programs see.
class Environment {
public:
    explicit Environment(const QProcessEnvironment &env) : env_(env) {
        for (const char *v : kVars) {
            saved_ << qgetenv(v);
            if (env.contains(v))
                qputenv(v, env.value(v).toLocal8Bit());
            else
                qunsetenv(v);
        }
    }
    ~Environment() {
        for (int i = 0; i < 3; ++i) {
            if (saved_[i].isEmpty())
                qunsetenv(kVars[i]);
            else
                qputenv(kVars[i], saved_[i]);
        }
    }
    const QProcessEnvironment &env() const { return env_; }

private:
    static constexpr const char *kVars[] = {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME"};
    QProcessEnvironment env_;
    QList<QByteArray> saved_;
};

bool mutexHeld(const QString &instance) {
    HANDLE m = OpenMutex(MUTEX_ALL_ACCESS, false, flipdeck::MutexName(instance));
    if (m) CloseHandle(m);
    return m != nullptr;
}

std::unique_ptr<QProcess> startFlipdeck(const QProcessEnvironment &env, const QStringList &args) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(program(), args);
    return p;
}

// The running copy of the instance, up and owning it.
std::unique_ptr<QProcess> startRunningCopy(const QProcessEnvironment &env, const QStringList &args) {
    auto p = startFlipdeck(env, args);
    EXPECT_TRUE(p->waitForStarted(10000));
    EXPECT_TRUE(test::WaitFor([&] { return mutexHeld(args.first()); }, 30s)) << "the first start owns the instance";
    return p;
}

flipdeck::TabsData readTabs(const QString &file) {
    TStringList saved;
    saved.LoadFromFile(file);
    return flipdeck::ReadTabsLines(saved.lines());
}

QString tabsFileOf(const QString &instance) {
    return flipdeck::TabsFileName(qEnvironmentVariable("BUNDLE_BIN_DIR"), instance);
}

QString video(int seconds) {
    test::VideoSpec spec;
    spec.seconds = seconds;
    return test::Video(spec);
}
}  // namespace

// The hand-over in the session's own folder, and with the temporary folder's runtime folder
// made first by someone else (another account when the test may act as one): the later start
// still finds the running copy instead of becoming a second one.
TEST(TwoProcesses, LaterStartHandsOverAndTheRunningCopyPlaysFromThePosition) {
    ASSERT_TRUE(QFile::exists(program())) << program().toStdString();
    const QString movie = video(30);
    for (const bool squatted : {false, true}) {
        SCOPED_TRACE(squatted ? "runtime folder taken" : "own runtime folder");
        const QString scratch = test::ScratchDir(squatted ? "two-processes-squatted" : "two-processes");
        const QString instance = uniqueInstance("e2e/");
        const QString tabsFile = tabsFileOf(instance);
        QFile::remove(tabsFile);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BUNDLE_MESSAGE_LOG", scratch + "/messages.log");
        if (squatted) {
            env.remove("XDG_RUNTIME_DIR");
            const QString temp = scratch + "/temp", cache = scratch + "/cache";
            const QString taken = temp + "/bundle-runtime-" + QString::number(geteuid());
            QDir().mkpath(taken);
            QDir().mkpath(cache);
            chmod(temp.toLocal8Bit().constData(), 01777);
            chmod(taken.toLocal8Bit().constData(), 0777);
            chmod(cache.toLocal8Bit().constData(), 0700);
            if (geteuid() == 0) {
                ASSERT_EQ(chown(taken.toLocal8Bit().constData(), 65534, 65534), 0);
            }
            env.insert("TMPDIR", temp);
            env.insert("XDG_CACHE_HOME", cache);
        }
        const Environment here(env);
        EXPECT_FALSE(kernel::RuntimeFolder().isEmpty());

        auto running = startRunningCopy(env, {instance});
        auto later = startFlipdeck(env, {instance, "Переданные", movie, "10", "50", "12"});
        ASSERT_TRUE(later->waitForFinished(30000)) << "a later start ends after handing over";
        EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(later->exitCode(), 0);
        EXPECT_EQ(running->state(), QProcess::Running);

        // Written a few seconds after the hand-over was applied, without a close.
        ASSERT_TRUE(test::WaitFor([&] { return QFile::exists(tabsFile) && readTabs(tabsFile).records.size() == 1; }, 30s));
        running->terminate();
        ASSERT_TRUE(running->waitForFinished(15000));
        EXPECT_FALSE(mutexHeld(instance));

        const flipdeck::TabsData data = readTabs(tabsFile);
        QFile::remove(tabsFile);
        ASSERT_EQ(data.groups.value(data.selected), "Переданные");
        ASSERT_EQ(data.records.size(), 1);
        const flipdeck::MovieRecord &r = data.records[0];
        EXPECT_EQ(r[0], "Переданные");
        EXPECT_EQ(r[1], movie);
        const int position = r[5].toInt();
        EXPECT_GE(position, 12) << "resumed at second 12, not from the start";
        EXPECT_LE(position, 30);
        EXPECT_EQ(r[6], "10");
        EXPECT_EQ(r[7], "50");
        EXPECT_FALSE(QFile::exists(scratch + "/messages.log")) << "no message was shown";
    }
}

// Ten later starts within a second: every one reaches the running copy, in the order they
// were started, and each ends with success once its request was taken.
TEST(TwoProcesses, ABurstOfLaterStartsIsAppliedInOrder) {
    const QString scratch = test::ScratchDir("burst");
    const QString instance = uniqueInstance("burst-");
    const QString tabsFile = tabsFileOf(instance);
    QFile::remove(tabsFile);
    QStringList movies;
    for (int i = 0; i < 10; ++i) {
        movies << scratch + QStringLiteral("/movie-%1.mp4").arg(i);
        ASSERT_TRUE(QFile::link(video(5), movies.last()));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BUNDLE_MESSAGE_LOG", scratch + "/messages.log");
    auto running = startRunningCopy(env, {instance});

    // Each start is let reach its place in the queue before the next one is made: on a loaded
    // machine a process may take longer to get going than the next one takes to be started.
    const QDir queue(kernel::QueueFolderPath(flipdeck::QueueName(instance)));
    std::vector<std::unique_ptr<QProcess>> later;
    for (const QString &m : movies) {
        later.push_back(startFlipdeck(env, {instance, "Пачка", m}));
        QProcess &p = *later.back();
        ASSERT_TRUE(p.waitForStarted(10000));
        const QString entry = QStringLiteral("*-%1.turn").arg(p.processId(), 10, 10, QChar(u'0'));
        ASSERT_TRUE(test::WaitFor([&] { return !queue.entryList({entry}).isEmpty() || p.state() == QProcess::NotRunning; }, 30s));
    }
    for (size_t i = 0; i < later.size(); ++i) {
        // (waitForFinished says false for a process that has finished already)
        ASSERT_TRUE(later[i]->state() == QProcess::NotRunning || later[i]->waitForFinished(120000)) << i;
        EXPECT_EQ(later[i]->exitCode(), 0) << "start " << i << " was not taken";
    }
    running->terminate();
    ASSERT_TRUE(running->waitForFinished(15000));

    const flipdeck::TabsData data = readTabs(tabsFile);
    QFile::remove(tabsFile);
    QStringList applied;
    for (const flipdeck::MovieRecord &r : data.records) applied << r[1];
    EXPECT_EQ(applied, movies);
    EXPECT_EQ(data.groups.value(data.selected), "Пачка");
    EXPECT_EQ(data.currents.value(data.selected), 9) << "the last one handed over plays";
    EXPECT_FALSE(QFile::exists(scratch + "/messages.log"));
}

// A running copy that never looks into its block (here this test holds the instance's objects
// itself): the later start gives up after its bound, says so and fails, and takes its request
// back, so that nothing is applied behind its failure.
TEST(TwoProcesses, ALaterStartThatIsNotTakenSaysSoAndFails) {
    const QString scratch = test::ScratchDir("not-taken");
    const QString instance = uniqueInstance("deaf-");
    HANDLE block = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 2000, flipdeck::BlockName(instance));
    HANDLE mutex = CreateMutex(nullptr, true, flipdeck::MutexName(instance));
    ASSERT_NE(block, nullptr);
    ASSERT_NE(mutex, nullptr);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BUNDLE_MESSAGE_LOG", scratch + "/messages.log");

    auto later = startFlipdeck(env, {instance, "g", video(5)});
    ASSERT_TRUE(later->waitForFinished(flipdeck::kTakeTimeoutMs + 30000));
    EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later->exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(test::ReadBytes(scratch + "/messages.log")),
              flipdeck::NotTakenMessage(instance) + "\n\x1e\n");
    EXPECT_EQ(flipdeck::TakeHandedOverRequest(instance), "") << "the request was taken back";
    CloseHandle(mutex);
    CloseHandle(block);
}

// kill -9 of the running copy: the tabs file it wrote a few seconds after its start holds the
// movie. The next running copy takes the crashed copy's block over and removes it at its end.
TEST(TwoProcesses, AKilledCopyLosesLittleAndItsBlockGoesWithTheNextCopy) {
    const QString instance = uniqueInstance("crash-");
    const QString tabsFile = tabsFileOf(instance);
    QFile::remove(tabsFile);
    const QString movie = video(30);
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString blockFile = kernel::SharedBlockPath(flipdeck::BlockName(instance));

    auto crashing = startRunningCopy(env, {instance, "Упавшие", movie, "10", "50", "3"});
    const auto saved = [&] {
        if (!QFile::exists(tabsFile)) return false;
        const flipdeck::TabsData data = readTabs(tabsFile);
        return data.records.size() == 1 && data.records[0][1] == movie;
    };
    ASSERT_TRUE(test::WaitFor(saved, 30s)) << "written without a close";
    crashing->kill();
    ASSERT_TRUE(crashing->waitForFinished(10000));
    EXPECT_TRUE(QFile::exists(blockFile)) << "a killed copy cleans nothing up";
    EXPECT_FALSE(mutexHeld(instance)) << "but its mutex is free";

    auto next = startRunningCopy(env, {instance});
    next->terminate();
    ASSERT_TRUE(next->waitForFinished(15000));
    EXPECT_FALSE(QFile::exists(blockFile));
    const flipdeck::TabsData data = readTabs(tabsFile);
    QFile::remove(tabsFile);
    ASSERT_EQ(data.records.size(), 1);
    EXPECT_EQ(data.records[0][0], "Упавшие");
    EXPECT_GE(data.records[0][5].toInt(), 3);
}
