// The writer every settings file, document, picture and database of the bundle goes through:
// never a half-written or named copy, never through a link, and what killed writers left behind
// is cleared by the next write.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/picture/AnimatedGif.h"
#include "platform/picture/PictureFiles.h"
#include "platform/picture/TBitmap.h"
#include "platform/text/IniFile.h"
#include "platform/text/ReplacingFile.h"
#include "platform/text/TStringList.h"
#include "tests/support/test_videos.h"

using namespace std::chrono_literals;

namespace {
const char kChildTarget[] = "BUNDLE_REPLACING_CHILD_TARGET";

QStringList entriesOf(const QString &dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString hiddenFileIn(const QString &dir, const QString &target) {
    for (const QString &e : entriesOf(dir))
        if (e.startsWith("." + target + ".")) return dir + "/" + e;
    return {};
}

// A writer in a process of its own, stopped between writing its content and the rename.
std::unique_ptr<QProcess> startChildWriter(const QString &target) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildTarget, target);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(),
             {"--gtest_also_run_disabled_tests", "--gtest_filter=ReplacingFile.DISABLED_ChildWritesAndWaits"});
    return p;
}
}  // namespace

// Run only as the child of the test below.
TEST(ReplacingFile, DISABLED_ChildWritesAndWaits) {
    const QString target = qEnvironmentVariable(kChildTarget);
    ASSERT_FALSE(target.isEmpty());
    ReplacingFile file(target);
    file.Write("new content\r\n");
    ::fsync(file.Descriptor());
    for (;;) ::pause();  // until killed
}

// kill -9 between the write and the rename: the target is the old file, the only trace is the
// hidden file, and the next write removes it, but not the hidden files of live processes, of
// another machine or of another account.
TEST(ReplacingFile, AWriterKilledHalfWayLeavesTheOldFileAndTheNextWriteClearsItsTrace) {
    const QString dir = test::ScratchDir("replacing-killed");
    const QString target = dir + "/Lensfold.ini";
    test::WriteBytes(target, "old\r\n");

    auto child = startChildWriter(target);
    ASSERT_TRUE(child->waitForStarted(10000));
    QString leftover;
    ASSERT_TRUE(test::WaitFor([&] {
        leftover = hiddenFileIn(dir, "Lensfold.ini");
        return !leftover.isEmpty() && test::ReadBytes(leftover) == "new content\r\n";
    }, 60s)) << "the child wrote its content";
    ::kill(static_cast<pid_t>(child->processId()), SIGKILL);
    ASSERT_TRUE(child->waitForFinished(10000));
    EXPECT_EQ(test::ReadBytes(target), "old\r\n");
    EXPECT_EQ(entriesOf(dir), QStringList({QFileInfo(leftover).fileName(), "Lensfold.ini"}))
        << "nothing but the hidden file beside the target";

    // Hidden files that are not a dead writer's of this machine and this account stay.
    const QString hostTag = QFileInfo(leftover).fileName().section('.', -2, -2).section('-', 0, 0);
    const QString live = dir + QStringLiteral("/.Lensfold.ini.%1-%2-00000000000000aa.part").arg(hostTag).arg(getpid());
    const QString otherHost = dir + QStringLiteral("/.Lensfold.ini.0badc0de-%1-00000000000000bb.part").arg(child->processId());
    const QString otherUser = dir + QStringLiteral("/.Lensfold.ini.%1-%2-00000000000000cc.part").arg(hostTag).arg(child->processId());
    const QString otherName = dir + QStringLiteral("/.Lensfold.ini.%1-%2-00000000000000dd.bak").arg(hostTag).arg(child->processId());
    for (const QString &f : {live, otherHost, otherUser, otherName}) test::WriteBytes(f, "keep");
    const bool foreignOwner = chown(QFile::encodeName(otherUser).constData(), 65534, 65534) == 0;

    TStringList lines;
    lines.Add("next");
    lines.SaveToFile(target);
    EXPECT_EQ(test::ReadBytes(target), "\xEF\xBB\xBFnext\r\n");
    EXPECT_FALSE(QFile::exists(leftover)) << "the killed writer's file is removed";
    EXPECT_TRUE(QFile::exists(live));
    EXPECT_TRUE(QFile::exists(otherHost));
    EXPECT_EQ(QFile::exists(otherUser), foreignOwner);
    EXPECT_TRUE(QFile::exists(otherName));
}

// A link planted under the target's name, in a folder others may write to, is replaced by the
// new file: the file it points to is never written. Every writer of the bundle's files.
TEST(ReplacingFile, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
    TBitmap bitmap;
    bitmap.SetSize(4, 4);
    const struct {
        const char *name;
        std::function<void(const QString &)> write;
    } writers[] = {
        {"text.txt", [](const QString &p) { TStringList l; l.Add("x"); l.SaveToFile(p); }},
        {"settings.ini", [](const QString &p) { TIniFile(p).WriteString("Main", "Key", "v"); }},
        {"picture.png", [&](const QString &p) { SavePngFile(bitmap, p, false); }},
        {"picture.bmp", [&](const QString &p) { SaveBmpFile(bitmap, p); }},
        {"scene.gif", [](const QString &p) { picture::AnimatedGif(4, 4).SaveToFile(p); }},
    };
    const QString dir = test::ScratchDir("replacing-link");
    chmod(QFile::encodeName(dir).constData(), 01777);
    const QString victim = dir + "/victim";
    for (const auto &w : writers) {
        SCOPED_TRACE(w.name);
        test::WriteBytes(victim, "victim's own");
        const QString target = dir + "/" + w.name;
        ASSERT_TRUE(QFile::link(victim, target));
        ASSERT_NO_THROW(w.write(target));
        EXPECT_EQ(test::ReadBytes(victim), "victim's own");
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_FALSE(test::ReadBytes(target).isEmpty());
        EXPECT_EQ(QFileInfo(target).ownerId(), geteuid());
        QFile::remove(target);
    }
    EXPECT_EQ(entriesOf(dir), QStringList{"victim"}) << "no temporary file is left";
}

// The file replaced keeps its permissions; a new one gets the usual mode (the umask's).
TEST(ReplacingFile, KeepsTheModeOfTheFileItReplaces) {
    const QString dir = test::ScratchDir("replacing-mode");
    const QString kept = dir + "/kept.txt", fresh = dir + "/fresh.txt";
    test::WriteBytes(kept, "old");
    chmod(QFile::encodeName(kept).constData(), 0640);
    TStringList l;
    l.Add("x");
    l.SaveToFile(kept);
    l.SaveToFile(fresh);
    struct stat a {}, b {};
    ASSERT_EQ(stat(QFile::encodeName(kept).constData(), &a), 0);
    ASSERT_EQ(stat(QFile::encodeName(fresh).constData(), &b), 0);
    EXPECT_EQ(a.st_mode & 0777, 0640u);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(b.st_mode & 0777, 0666u & ~mask);
}
