// Real processes: a running copy of an instance and later starts of the same instance that hand
// over a movie and end. What the running copy applied is read back from its tabs file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUuid>

#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/FileNames.h"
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

namespace {
// Every start's process, until it ends or the bound passes.
bool waitForAll(std::vector<std::unique_ptr<QProcess>> &starts, int exceptRunning, std::chrono::milliseconds bound) {
    return test::WaitFor([&] {
        int running = 0;
        for (auto &p : starts) running += p->state() != QProcess::NotRunning;
        return running <= exceptRunning;
    }, bound);
}

QStringList appliedMovies(const QString &tabsFile) {
    QStringList applied;
    if (QFile::exists(tabsFile))
        for (const flipdeck::MovieRecord &r : readTabs(tabsFile).records) applied << r[1];
    applied.sort();
    return applied;
}

QStringList linkedMovies(const QString &folder, int n) {
    QStringList movies;
    for (int i = 0; i < n; ++i) {
        movies << folder + QStringLiteral("/movie-%1.mp4").arg(i);
        EXPECT_TRUE(QFile::link(video(5), movies.last()));
    }
    movies.sort();
    return movies;
}
}  // namespace

// Ten first starts of a new instance at the same moment: one becomes the running copy, the
// nine others hand over to it and end, and every movie arrives.
TEST(TwoProcesses, SimultaneousFirstStartsLeaveOneCopyThatHasEveryRequest) {
    const QString scratch = test::ScratchDir("simultaneous");
    const QString instance = uniqueInstance("together-");
    const QString tabsFile = tabsFileOf(instance);
    QFile::remove(tabsFile);
    const QStringList movies = linkedMovies(scratch, 10);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BUNDLE_MESSAGE_LOG", scratch + "/messages.log");

    std::vector<std::unique_ptr<QProcess>> starts;
    for (const QString &m : movies) starts.push_back(startFlipdeck(env, {instance, "Вместе", m}));
    ASSERT_TRUE(waitForAll(starts, 1, 180s)) << "all but one end";
    std::unique_ptr<QProcess> *copy = nullptr;
    for (auto &p : starts) {
        if (p->state() != QProcess::NotRunning) {
            copy = &p;
            continue;
        }
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << "a start that did not become the copy handed over";
    }
    ASSERT_NE(copy, nullptr) << "one copy runs";
    EXPECT_TRUE(mutexHeld(instance));
    ASSERT_TRUE(test::WaitFor([&] { return appliedMovies(tabsFile) == movies; }, 60s)) << appliedMovies(tabsFile).join(", ").toStdString();
    (*copy)->terminate();
    ASSERT_TRUE((*copy)->waitForFinished(15000));
    EXPECT_EQ(appliedMovies(tabsFile), movies);
    QFile::remove(tabsFile);
    EXPECT_FALSE(QFile::exists(scratch + "/messages.log"));
}

// The folder of the named objects chosen differently by the running copy and a later start:
// the later start finds the copy where it lives and hands over (its relative movie path made
// absolute in its own folder first), and no second copy appears.
TEST(TwoProcesses, ALaterStartFindsTheCopyWhateverFolderEitherChose) {
    const QString movie = video(30);
    enum Case { SquatterLeft, SessionFolderForTheLaterStartOnly };
    for (const Case c : {SquatterLeft, SessionFolderForTheLaterStartOnly}) {
        SCOPED_TRACE(c == SquatterLeft ? "temporary folder taken, then freed" : "session folder named only later");
        const QString scratch = test::ScratchDir(c == SquatterLeft ? "folders-squatter" : "folders-session");
        const QString instance = uniqueInstance("where-");
        const QString tabsFile = tabsFileOf(instance);
        QFile::remove(tabsFile);
        QDir().mkpath(scratch + "/here");
        ASSERT_TRUE(QFile::link(movie, scratch + "/here/film.mp4"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BUNDLE_MESSAGE_LOG", scratch + "/messages.log");
        env.remove("XDG_RUNTIME_DIR");
        const QString temp = scratch + "/temp", cache = scratch + "/cache";
        QDir().mkpath(temp);
        QDir().mkpath(cache);
        chmod(QFile::encodeName(temp).constData(), 01777);
        chmod(QFile::encodeName(cache).constData(), 0700);
        env.insert("TMPDIR", temp);
        env.insert("XDG_CACHE_HOME", cache);
        const QString taken = temp + "/bundle-runtime-" + QString::number(geteuid());
        if (c == SquatterLeft) {
            QDir().mkpath(taken);
            chmod(QFile::encodeName(taken).constData(), 0777);
            if (geteuid() == 0) ASSERT_EQ(chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
        }
        QProcessEnvironment laterEnv = env;
        if (c == SessionFolderForTheLaterStartOnly) {
            QDir().mkpath(scratch + "/session");
            chmod(QFile::encodeName(scratch + "/session").constData(), 0700);
            laterEnv.insert("XDG_RUNTIME_DIR", scratch + "/session");
        }

        std::unique_ptr<QProcess> running;
        {
            const Environment here(env);
            running = startRunningCopy(env, {instance});
        }
        if (c == SquatterLeft) ASSERT_TRUE(QDir(taken).removeRecursively());

        const Environment here(laterEnv);
        auto later = std::make_unique<QProcess>();
        later->setProcessEnvironment(laterEnv);
        later->setProcessChannelMode(QProcess::ForwardedChannels);
        later->setWorkingDirectory(scratch + "/here");
        later->start(program(), {instance, "Найденные", "film.mp4"});
        ASSERT_TRUE(later->waitForFinished(60000));
        EXPECT_EQ(later->exitCode(), 0) << "handed over, not a second copy";
        ASSERT_TRUE(test::WaitFor([&] { return appliedMovies(tabsFile).size() == 1; }, 30s));
        EXPECT_EQ(appliedMovies(tabsFile), QStringList{scratch + "/here/film.mp4"}) << "the later start's own folder";
        EXPECT_EQ(running->state(), QProcess::Running);
        running->terminate();
        ASSERT_TRUE(running->waitForFinished(15000));
        QFile::remove(tabsFile);
        EXPECT_FALSE(QFile::exists(scratch + "/messages.log"));
    }
}

// The running copy shows a message (a real modal box: no message log) for a request whose file
// is missing; a later start meanwhile is still taken, at once, and its movie is kept.
TEST(TwoProcesses, RequestsAreTakenWhileTheCopyShowsAMessage) {
    const QString scratch = test::ScratchDir("while-message");
    const QString instance = uniqueInstance("boxed-");
    const QString tabsFile = tabsFileOf(instance);
    QFile::remove(tabsFile);
    const QString movie = scratch + "/kept.mp4";
    ASSERT_TRUE(QFile::link(video(5), movie));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("BUNDLE_MESSAGE_LOG");
    auto running = startRunningCopy(env, {instance});

    auto missing = startFlipdeck(env, {instance, "g", scratch + "/missing.mp4"});
    ASSERT_TRUE(missing->waitForFinished(60000));
    EXPECT_EQ(missing->exitCode(), 0);
    auto later = startFlipdeck(env, {instance, "Ждавшие", movie});
    ASSERT_TRUE(later->waitForFinished(flipdeck::kTakeTimeoutMs + 60000));
    EXPECT_EQ(later->exitCode(), 0) << "taken although a message box is shown";

    // Closed while the box still stands: the request it took is in the file.
    running->terminate();
    ASSERT_TRUE(test::WaitFor([&] { return appliedMovies(tabsFile) == QStringList{movie}; }, 30s));
    EXPECT_EQ(readTabs(tabsFile).records.value(0)[0], "Ждавшие");
    running->kill();
    running->waitForFinished(15000);
    QFile::remove(tabsFile);
}

// A request to end that comes while the start is still on its way to its window (held here
// at the instance's objects) ends it as a close does: its movie is in the tabs file.
TEST(TwoProcesses, ASignalRightAfterTheStartStillSaves) {
    const QString instance = uniqueInstance("early-");
    const QString tabsFile = tabsFileOf(instance);
    QFile::remove(tabsFile);
    const QString movie = video(5);
    const QByteArray guard = (kernel::RuntimeFolder() + "/.guard").toLocal8Bit();
    const int fd = ::open(guard.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    auto start = startFlipdeck(QProcessEnvironment::systemEnvironment(), {instance, "Ранние", movie});
    ASSERT_TRUE(start->waitForStarted(10000));
    const QString status = QStringLiteral("/proc/%1/status").arg(start->processId());
    const auto catchesTerm = [&] {
        for (const QByteArray &line : test::ReadBytes(status).split('\n'))
            if (line.startsWith("SigCgt:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
        return 0ull;
    };
    const bool caught = test::WaitFor([&] { return catchesTerm() != 0 || start->state() == QProcess::NotRunning; }, 30s) &&
                        start->state() == QProcess::Running;
    ::kill(static_cast<pid_t>(start->processId()), SIGTERM);
    ::close(fd);
    ASSERT_TRUE(caught) << "the start catches the signal before it reaches the instance's objects";
    ASSERT_TRUE(start->waitForFinished(60000));
    EXPECT_EQ(start->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(appliedMovies(tabsFile), QStringList{movie});
    QFile::remove(tabsFile);
}

namespace {
// QProcess hands its arguments over as UTF-8 text, which cannot carry a byte that is not
// UTF-8: a shell's printf makes each argument from its bytes.
std::unique_ptr<QProcess> startWithBytes(const QProcessEnvironment &env, const QList<QByteArray> &args) {
    QString script = QStringLiteral("exec \"$0\"");
    for (const QByteArray &a : args) {
        QString octal;
        for (const char c : a) octal += QStringLiteral("\\%1").arg(static_cast<unsigned char>(c), 3, 8, QChar(u'0'));
        script += QStringLiteral(" \"$(printf '%1')\"").arg(octal);
    }
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, program()});
    return p;
}

// The record of the movie by its bytes, once the copy has played it past the second given.
std::optional<flipdeck::MovieRecord> playedPast(const QString &tabsFile, const QByteArray &movie, int second) {
    if (!QFile::exists(tabsFile)) return std::nullopt;
    for (const flipdeck::MovieRecord &r : readTabs(tabsFile).records)
        if (FileNameBytes(r[1]) == movie && r[5].toInt() > second) return r;
    return std::nullopt;
}
}  // namespace

// A film whose name is not UTF-8 (Latin-1), on the first start's command line, and its twin
// that differs only in that byte, handed over by a later start: each plays (its position moves
// on), the tabs file is UTF-8 text that keeps both names as their bytes, and after a restart the
// film selected plays again from where it was.
TEST(TwoProcesses, AFilmWhoseNameIsNotUtf8PlaysAndIsKeptAsItsBytes) {
    const QString scratch = test::ScratchDir("not-utf8");
    const QString instance = uniqueInstance("bytes-");
    const QString tabsFile = tabsFileOf(instance);
    QFile::remove(tabsFile);
    const QByteArray film = QFile::encodeName(scratch) + "/film\xe9.mp4", twin = QFile::encodeName(scratch) + "/film\xe8.mp4";
    for (const QByteArray &name : {film, twin})
        ASSERT_EQ(::symlink(QFile::encodeName(video(60)).constData(), name.constData()), 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BUNDLE_MESSAGE_LOG", scratch + "/messages.log");
    const QByteArray group = QStringLiteral("Латиница").toUtf8();

    auto running = startWithBytes(env, {instance.toUtf8(), group, film});
    ASSERT_TRUE(test::WaitFor([&] { return mutexHeld(instance); }, 30s));
    ASSERT_TRUE(test::WaitFor([&] { return playedPast(tabsFile, film, 0).has_value(); }, 90s)) << "the first start plays it";
    auto later = startWithBytes(env, {instance.toUtf8(), group, twin});
    ASSERT_TRUE(later->waitForFinished(60000));
    EXPECT_EQ(later->exitCode(), 0);
    ASSERT_TRUE(test::WaitFor([&] { return playedPast(tabsFile, twin, 0).has_value(); }, 90s)) << "the handed-over one plays";
    running->terminate();
    ASSERT_TRUE(running->waitForFinished(15000));

    const QByteArray saved = test::ReadBytes(tabsFile);
    ASSERT_TRUE(saved.startsWith("\xef\xbb\xbf"));
    EXPECT_EQ(QString::fromUtf8(saved).toUtf8(), saved.mid(3)) << "the tabs file is UTF-8 text";
    EXPECT_TRUE(QString::fromUtf8(saved).contains(QStringLiteral("/film\uFFFD.mp4")));
    flipdeck::TabsData data = readTabs(tabsFile);
    ASSERT_EQ(data.records.size(), 2);
    EXPECT_EQ(FileNameBytes(data.records[0][1]), film);
    EXPECT_EQ(FileNameBytes(data.records[1][1]), twin);
    const int left = data.records[1][5].toInt();

    auto restarted = startRunningCopy(env, {instance});
    EXPECT_TRUE(test::WaitFor([&] { return playedPast(tabsFile, twin, left).has_value(); }, 90s)) << "plays again after a restart";
    restarted->terminate();
    ASSERT_TRUE(restarted->waitForFinished(15000));
    data = readTabs(tabsFile);
    QFile::remove(tabsFile);
    ASSERT_EQ(data.records.size(), 2);
    EXPECT_EQ(FileNameBytes(data.records[0][1]), film);
    EXPECT_EQ(FileNameBytes(data.records[1][1]), twin);
    EXPECT_FALSE(QFile::exists(scratch + "/messages.log")) << test::ReadBytes(scratch + "/messages.log").toStdString();
}

// The running copy and a later start made with other environments (the temporary folder, the
// session folder, each set, unset or another): the later start hands over to the copy instead
// of becoming a second one, and so does a plain start after it.
TEST(TwoProcesses, ACopyIsFoundFromEveryEnvironment) {
    const QString scratch = test::ScratchDir("environments");
    for (const QString &name : {"temp-a", "temp-b", "session-a", "session-b"}) {
        QDir().mkpath(scratch + "/" + name);
        chmod(QFile::encodeName(scratch + "/" + name).constData(), 0700);
    }
    const QStringList movies = linkedMovies(scratch, 2);
    using Vars = QList<std::pair<QString, QString>>;  // set (a folder) or, when empty, unset
    const struct {
        const char *what;
        Vars copy, later;
    } cases[] = {
        {"no TMPDIR, then one", {{"TMPDIR", ""}, {"XDG_RUNTIME_DIR", ""}}, {{"TMPDIR", "temp-a"}, {"XDG_RUNTIME_DIR", ""}}},
        {"a TMPDIR, then none", {{"TMPDIR", "temp-a"}, {"XDG_RUNTIME_DIR", ""}}, {{"TMPDIR", ""}, {"XDG_RUNTIME_DIR", ""}}},
        {"two TMPDIRs", {{"TMPDIR", "temp-a"}}, {{"TMPDIR", "temp-b"}}},
        {"a session folder, then none", {{"XDG_RUNTIME_DIR", "session-a"}}, {{"XDG_RUNTIME_DIR", ""}}},
        {"two session folders", {{"XDG_RUNTIME_DIR", "session-a"}}, {{"XDG_RUNTIME_DIR", "session-b"}, {"TMPDIR", "temp-b"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString instance = uniqueInstance("env-");
        const QString tabsFile = tabsFileOf(instance);
        QFile::remove(tabsFile);
        QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
        plain.insert("BUNDLE_MESSAGE_LOG", scratch + "/messages.log");
        const auto with = [&](const Vars &vars) {
            QProcessEnvironment env = plain;
            for (const auto &[var, folder] : vars) {
                if (folder.isEmpty())
                    env.remove(var);
                else
                    env.insert(var, scratch + "/" + folder);
            }
            return env;
        };
        auto running = startFlipdeck(with(c.copy), {instance});
        ASSERT_TRUE(test::WaitFor([&] { return mutexHeld(instance); }, 30s));
        int i = 0;
        for (const QProcessEnvironment &env : {with(c.later), plain}) {
            auto later = startFlipdeck(env, {instance, "Везде", movies[i++]});
            ASSERT_TRUE(later->waitForFinished(60000)) << "a second copy runs";
            EXPECT_EQ(later->exitCode(), 0);
        }
        EXPECT_EQ(running->state(), QProcess::Running);
        ASSERT_TRUE(test::WaitFor([&] { return appliedMovies(tabsFile) == movies; }, 30s))
            << appliedMovies(tabsFile).join(", ").toStdString();
        running->terminate();
        ASSERT_TRUE(running->waitForFinished(15000));
        EXPECT_EQ(appliedMovies(tabsFile), movies) << "no request lost";
        QFile::remove(tabsFile);
    }
    EXPECT_FALSE(QFile::exists(scratch + "/messages.log"));
}

// A later start whose arguments hold a TAB, CR or LF hands nothing over: it says what the first
// start says of such a name and fails. The running copy gets only the start after them.
TEST(TwoProcesses, ALaterStartRefusesArgumentsThatCannotBeHandedOver) {
    const QString scratch = test::ScratchDir("unfit-arguments");
    const QString instance = uniqueInstance("unfit-");
    const QString tabsFile = tabsFileOf(instance);
    QFile::remove(tabsFile);
    const QString movie = scratch + "/film.mp4";
    ASSERT_TRUE(QFile::link(video(5), movie));
    ASSERT_TRUE(QFile::link(video(5), scratch + "/Tab"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BUNDLE_MESSAGE_LOG", scratch + "/messages.log");
    auto running = startRunningCopy(env, {instance});

    const struct {
        QStringList arguments;
        QString unfit;
    } cases[] = {
        {{instance, "Bad\tTab", scratch + "/Tab"}, "Bad\tTab"},
        {{instance, "G\tfilm.mp4"}, "G\tfilm.mp4"},
        {{instance, "G", movie + "\t"}, movie + "\t"},
        {{instance, "G", movie, "1\t0"}, "1\t0"},
        {{instance, "G", movie, "10", "50\r", "0"}, "50\r"},
        {{instance, "G\n", movie}, "G\n"},
        {{instance, "G", movie, "10", "50", "0", "seventh\targument"}, "seventh\targument"},
    };
    QByteArray expected;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(" | ").toStdString());
        auto later = startFlipdeck(env, c.arguments);
        ASSERT_TRUE(later->waitForFinished(60000));
        EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(later->exitCode(), 1);
        expected += flipdeck::UnfitNameMessage(c.unfit).toUtf8() + "\n\x1e\n";
    }
    EXPECT_EQ(test::ReadBytes(scratch + "/messages.log"), expected);

    auto fit = startFlipdeck(env, {instance, "Годные", movie});
    ASSERT_TRUE(fit->waitForFinished(60000));
    EXPECT_EQ(fit->exitCode(), 0);
    ASSERT_TRUE(test::WaitFor([&] { return appliedMovies(tabsFile) == QStringList{movie}; }, 30s));
    running->terminate();
    ASSERT_TRUE(running->waitForFinished(15000));
    const flipdeck::TabsData data = readTabs(tabsFile);
    QFile::remove(tabsFile);
    ASSERT_EQ(data.records.size(), 1);
    EXPECT_EQ(data.records[0][0], "Годные");
    for (const QString &group : data.groups)
        EXPECT_FALSE(group.startsWith("G") || group.startsWith("Bad")) << "a refused start's group arrived: " << group.toStdString();
    EXPECT_EQ(test::ReadBytes(scratch + "/messages.log"), expected) << "and the copy had nothing to say";
}

// The same film named through "." and ".." parts, from the first start and from later starts
// in other folders: one record, under its clean name.
TEST(TwoProcesses, AFilmNamedThroughDotPartsHasOneRecord) {
    const QString scratch = test::ScratchDir("dot-parts");
    const QString instance = uniqueInstance("dots-");
    const QString tabsFile = tabsFileOf(instance);
    QFile::remove(tabsFile);
    for (const char *folder : {"/relA", "/relB/deeper"}) QDir().mkpath(scratch + folder);
    const QString film = scratch + "/relA/film.mp4";
    ASSERT_TRUE(QFile::link(video(5), film));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BUNDLE_MESSAGE_LOG", scratch + "/messages.log");
    const auto startIn = [&](const QString &folder, const QStringList &arguments) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->setWorkingDirectory(scratch + folder);
        p->start(program(), arguments);
        return p;
    };

    auto running = startIn("/relB", {instance, "Точки", "./../relA/./film.mp4"});
    ASSERT_TRUE(test::WaitFor([&] { return mutexHeld(instance); }, 30s));
    for (const auto &[folder, name] : {std::pair<QString, QString>{"/relB", "./../relA/film.mp4"},
                                       {"/relB/deeper", "../.././relA//film.mp4"},
                                       {"/relA", scratch + "/relB/./../relA/film.mp4"}}) {
        auto later = startIn(folder, {instance, "Точки", name});
        ASSERT_TRUE(later->waitForFinished(60000));
        EXPECT_EQ(later->exitCode(), 0) << name.toStdString();
    }
    ASSERT_TRUE(test::WaitFor([&] { return appliedMovies(tabsFile) == QStringList{film}; }, 30s))
        << appliedMovies(tabsFile).join(", ").toStdString();
    running->terminate();
    ASSERT_TRUE(running->waitForFinished(15000));
    EXPECT_EQ(appliedMovies(tabsFile), QStringList{film});
    QFile::remove(tabsFile);
    EXPECT_FALSE(QFile::exists(scratch + "/messages.log")) << test::ReadBytes(scratch + "/messages.log").toStdString();
}

// A tabs file's name in the program folder that leads to a private file of the user, planted
// by another account or standing where others may plant names: the start reads nothing from
// it, says so, and the file it writes there is no more open than the private one. A link of
// the user's own in the user's own folder is read, and its file's mode kept.
TEST(TwoProcesses, ATabsFileNameLeadingElsewhereIsReadOnlyWhenTheUserMadeIt) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: the cases make names and folders of another account";
    constexpr uid_t kOther = 65534;  // an account other than this one
    const QString scratch = test::ScratchDir("tabs-links");
    const QString secret = scratch + "/private.txt";
    const QByteArray secretText = "\xef\xbb\xbf" "2\r\n1\r\nБез разделения\t0\r\nСекрет\t0\r\nСекрет\t/private/diary.mp4\t7\t10\t50\r\n";
    const auto writeSecret = [&] {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(secretText);
        f.close();
        ASSERT_EQ(chmod(QFile::encodeName(secret).constData(), 0640), 0);
    };
    enum Name { SymbolicLink, SecondName };
    const struct {
        const char *what;
        mode_t folderMode;
        uid_t folderOwner, nameOwner;
        Name name;
        bool read;
    } cases[] = {
        {"another account's link in a folder open to all", 01777, 0, kOther, SymbolicLink, false},
        {"another account's link in the user's folder", 0755, 0, kOther, SymbolicLink, false},
        {"the user's link in another account's folder open to all", 01777, kOther, 0, SymbolicLink, false},
        {"a second name of the file in another account's folder open to all", 01777, kOther, 0, SecondName, false},
        {"the user's link in the user's folder", 0755, 0, 0, SymbolicLink, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeSecret();
        const QString folder = scratch + QStringLiteral("/program-%1").arg(n++);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString copy = folder + "/Flipdeck";
        if (::link(QFile::encodeName(program()).constData(), QFile::encodeName(copy).constData()) != 0)
            ASSERT_TRUE(QFile::copy(program(), copy));
        ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        ASSERT_EQ(chown(QFile::encodeName(folder).constData(), c.folderOwner, c.folderOwner), 0);
        const QString instance = uniqueInstance("links-");
        const QString tabsFile = flipdeck::TabsFileName(folder, instance);
        const QByteArray name = QFile::encodeName(tabsFile);
        if (c.name == SymbolicLink) {
            ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), name.constData()), 0);
            ASSERT_EQ(::lchown(name.constData(), c.nameOwner, c.nameOwner), 0);
        } else {
            ASSERT_EQ(::link(QFile::encodeName(secret).constData(), name.constData()), 0);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString log = scratch + QStringLiteral("/messages-%1.log").arg(n);
        env.insert("BUNDLE_MESSAGE_LOG", log);
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(copy, {instance});
        ASSERT_TRUE(test::WaitFor([&] { return mutexHeld(instance); }, 30s));
        p->terminate();
        ASSERT_TRUE(p->waitForFinished(15000));

        EXPECT_EQ(test::ReadBytes(secret), secretText) << "the private file is never written";
        struct stat st {};
        ASSERT_EQ(lstat(name.constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "the name was replaced by the new tabs file";
        EXPECT_EQ(st.st_mode & 0777, 0640u) << "no more open than the file it replaces";
        const QByteArray written = test::ReadBytes(tabsFile);
        const QString said = QString::fromUtf8(test::ReadBytes(log));
        if (c.read) {
            EXPECT_TRUE(readTabs(tabsFile).groups.contains("Секрет"));
            EXPECT_FALSE(said.contains(QStringLiteral("Файл вкладок"))) << said.toStdString();
        } else {
            EXPECT_FALSE(written.contains("Секрет") || written.contains("diary")) << written.toStdString();
            EXPECT_TRUE(said.startsWith(QStringLiteral("Файл вкладок не прочитан"))) << said.toStdString();
            EXPECT_TRUE(said.contains(tabsFile)) << said.toStdString();
        }
        QFile::remove(tabsFile);
    }
}

// As an account that is not root, in a program folder open to all like /tmp: another
// account's link to the user's private file is not read, and, since the user cannot take that
// name from its owner, the saves fail and say so, and nothing private lands anywhere.
TEST(TwoProcesses, AUserDoesNotReadAnotherAccountsLinkInAFolderOpenToAll) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to make a temporary user to run the program as";
    for (const char *tool : {"useradd", "userdel", "setpriv"})
        if (QStandardPaths::findExecutable(tool, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}).isEmpty())
            GTEST_SKIP() << "no " << tool << " to make and use a temporary user";
    const QString user = "fdk" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    if (QProcess::execute("useradd", {"--no-create-home", "--shell", "/usr/sbin/nologin", user}) != 0)
        GTEST_SKIP() << "useradd could not make the temporary user " << user.toStdString();
    const passwd *pw = getpwnam(user.toLocal8Bit().constData());
    ASSERT_NE(pw, nullptr);
    const uid_t uid = pw->pw_uid;
    const gid_t gid = pw->pw_gid;
    const auto removeUser = qScopeGuard([&] {
        QDir(QStringLiteral("/tmp/bundle-runtime-%1").arg(uid)).removeRecursively();
        QDir(QStringLiteral("/tmp/runtime-%1").arg(user)).removeRecursively();
        QProcess::execute("userdel", {user});
    });

    const QString scratch = test::ScratchDir("tabs-link-user");
    const QString home = scratch + "/home", open = scratch + "/open";
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(chown(QFile::encodeName(home).constData(), uid, gid), 0);
    ASSERT_EQ(chmod(QFile::encodeName(home).constData(), 0700), 0);
    ASSERT_EQ(chmod(QFile::encodeName(open).constData(), 01777), 0);
    const QString copy = open + "/Flipdeck";
    if (::link(QFile::encodeName(program()).constData(), QFile::encodeName(copy).constData()) != 0)
        ASSERT_TRUE(QFile::copy(program(), copy));
    ASSERT_EQ(chmod(QFile::encodeName(copy).constData(), 0755), 0);

    const QString secret = home + "/private.txt";
    const QByteArray secretText = "\xef\xbb\xbf" "1\r\n0\r\nСекрет\t0\r\nСекрет\t/private/diary.mp4\t7\t10\t50\r\n";
    test::WriteBytes(secret, secretText);
    ASSERT_EQ(chown(QFile::encodeName(secret).constData(), uid, gid), 0);
    ASSERT_EQ(chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const QString instance = uniqueInstance("user-");
    const QString tabsFile = flipdeck::TabsFileName(open, instance);
    const QByteArray name = QFile::encodeName(tabsFile);
    ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), name.constData()), 0);
    ASSERT_EQ(::lchown(name.constData(), 65534, 65534), 0);  // planted by another account

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString log = home + "/messages.log";
    env.insert("BUNDLE_MESSAGE_LOG", log);
    env.insert("HOME", home);
    env.remove("XDG_RUNTIME_DIR");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start("setpriv", {"--reuid", QString::number(uid), "--regid", QString::number(gid), "--clear-groups", "--", copy, instance});
    ASSERT_TRUE(p.waitForStarted(10000));
    const auto said = [&] { return QString::fromUtf8(test::ReadBytes(log)); };
    ASSERT_TRUE(test::WaitFor([&] { return said().contains(QStringLiteral("Файл вкладок не прочитан")); }, 60s)) << said().toStdString();
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_TRUE(said().contains(QStringLiteral("Cannot create file"))) << "the close could not take the name from its owner";

    EXPECT_EQ(test::ReadBytes(secret), secretText);
    struct stat st {};
    ASSERT_EQ(lstat(name.constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the other account's name stands";
    for (const QString &f : QDir(open).entryList(QDir::Files | QDir::Hidden | QDir::System))
        EXPECT_FALSE(f != "Flipdeck" && !QFileInfo(open + "/" + f).isSymLink()) << "left in the open folder: " << f.toStdString();
    EXPECT_FALSE(said().contains(QStringLiteral("Секрет")));
}
