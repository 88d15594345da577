// A request to end the process (SIGTERM) while the main window is still being made: the window
// is not left half made and running, it closes once it stands, as it would later, so the tabs
// file is written and the instance's objects go. (Its own executable: it installs the
// program's signal handling.)
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

#include "platform/kernel/KernelObjects.h"
#include "platform/kernel/ObjectNames.h"
#include "platform/text/TStringList.h"
#include "platform/ui/Dialogs.h"
#include "tabs/Globals.h"
#include "tabs/MainWindow.h"
#include "platform/ui/Application.h"
#include "tabs/HandOver.h"
#include "tabs/ProgramWindows.h"
#include "tabs/TabsFile.h"
#include "tests/support/test_videos.h"

TEST(Termination, ASignalDuringStartUpSavesAndCleansUp) {
    const QString folder = test::ScratchDir("termination");
    const QString instance = "term-" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString missing = folder + "/gone.mp4";
    // The message about the missing movie is shown from the constructor; the signal comes
    // while it is up, and the box's event loop sees it.
    SetMessageHook([](MessageKind, const QString &) {
        std::raise(SIGTERM);
        test::Pump(std::chrono::milliseconds(200));
        return MessageAnswer::Ok;
    });
    flipdeck::TForm1 *form = flipdeck::CreateWindows({instance, "Группа", missing}, folder);
    test::InstallMessageRecorder();
    EXPECT_EQ(form, nullptr) << "no window to show";
    EXPECT_EQ(flipdeck::Form1, nullptr);

    TStringList saved;
    ASSERT_NO_THROW(saved.LoadFromFile(flipdeck::TabsFileName(folder, instance)));
    const flipdeck::TabsData data = flipdeck::ReadTabsLines(saved.lines());
    ASSERT_EQ(data.records.size(), 1);
    EXPECT_EQ(data.records[0][1], missing);
    EXPECT_EQ(data.groups.value(data.selected), "Группа");
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, flipdeck::MutexName(instance)), nullptr);
    EXPECT_FALSE(QFile::exists(kernel::SharedBlockPath(flipdeck::BlockName(instance))));
}

namespace {
// The helper's end of the talk: one line, read a byte at a time (stdin is not buffered here,
// so that the events go on between bytes).
QByteArray readCommand() {
    QByteArray line;
    for (;;) {
        pollfd p{0, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) {
            char c = 0;
            if (::read(0, &c, 1) != 1) return "ok";
            if (c == '\n') return line;
            line += c;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

void say(const char *line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
}  // namespace

// Helper process: the program's window, whose saves fail (a folder stands at the tabs file's
// name); each message box says "box" and stands, its events running, until told "ok". On
// "ping" it lets the events run, then says "pong".
TEST(Termination, DISABLED_WindowWithAFailingSave) {
    SetMessageHook([](MessageKind, const QString &) {
        say("box");
        for (QByteArray command = readCommand(); command != "ok"; command = readCommand()) {
            for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            say("pong");
        }
        return MessageAnswer::Ok;
    });
    flipdeck::TForm1 *form = flipdeck::CreateWindows({qEnvironmentVariable("TERMINATION_INSTANCE")},
                                                     qEnvironmentVariable("TERMINATION_FOLDER"));
    ASSERT_NE(form, nullptr);
    form->show();
    form->TabsChanged();
    Application()->Run();
    flipdeck::DestroyWindows();
    say("ended");
}

// Requests to end while the box of a failing save stands: the window closes once, after the
// box, and no box is added (each request used to close the window again under the box, and
// each close showed the failure again).
TEST(Termination, RequestsToEndWhileABoxStandsCloseOnceAfterIt) {
    const QString folder = test::ScratchDir("termination-box");
    const QString instance = "box-" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    ASSERT_TRUE(QDir().mkpath(flipdeck::TabsFileName(folder, instance) + "/taken"));
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TERMINATION_FOLDER", folder);
    env.insert("TERMINATION_INSTANCE", instance);
    helper.setProcessEnvironment(env);
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests", "--gtest_filter=Termination.DISABLED_WindowWithAFailingSave"});
    ASSERT_TRUE(helper.waitForStarted(10000));
    int boxes = 0;
    // The helper's next line of its own (gtest writes lines too); boxes are counted on the way.
    const auto next = [&]() -> QByteArray {
        for (;;) {
            while (!helper.canReadLine())
                if (!helper.waitForReadyRead(60000)) return {};
            const QByteArray line = helper.readLine().trimmed();
            if (line == "box") ++boxes;
            if (line == "box" || line == "pong" || line == "ended") return line;
        }
    };
    ASSERT_EQ(next(), "box") << "the failing save shows its box";
    for (int request = 0; request < 3; ++request) {
        ASSERT_EQ(::kill(static_cast<pid_t>(helper.processId()), SIGTERM), 0);
        // Answered once the request has been seen by the events; a box shown meanwhile is
        // asked again.
        QByteArray answer;
        do {
            helper.write("ping\n");
            answer = next();
        } while (answer == "box");
        ASSERT_EQ(answer, "pong");
    }
    EXPECT_EQ(boxes, 1) << "the requests showed no box";
    QByteArray line;
    do {
        helper.write("ok\n");
        line = next();
    } while (line == "box");
    EXPECT_EQ(line, "ended") << "the window closed after the box";
    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_EQ(boxes, 1) << "nor did the close that came after it";
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, flipdeck::MutexName(instance)), nullptr) << "the instance was let go";
}
