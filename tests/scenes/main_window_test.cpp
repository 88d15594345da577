// Episodra's main window on the real engine: opening, the failures of the build, seeks, speed,
// volume, the status timer, the aspect fit, and a window with no video that ignores everything.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QTimer>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <functional>
#include <unistd.h>

#include "platform/media/DirectShow.h"
#include "platform/media/WaveVolume.h"
#include "platform/shell/Shell.h"
#include "platform/text/Exceptions.h"
#include "platform/text/FloatText.h"
#include "platform/ui/Styles.h"
#include "platform/ui/TOpenDialog.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TStatusBar.h"
#include "scenes/Globals.h"
#include "scenes/MainWindow.h"
#include "scenes/ProgramWindows.h"
#include "scenes/SceneDialog.h"
#include "scenes/SceneTable.h"
#include "tests/support/test_videos.h"

using namespace episodra;
using namespace std::chrono_literals;

namespace {
// One second in the engine's 100-nanosecond reference time. At 25 frames a second one frame is
// kSecond / 25 = 400000, the figure the frame-step and tolerance checks below use.
constexpr LONGLONG kSecond = 10000000;

// 320x240 at 25 frames a second for 10 seconds. The first test expects exactly these in the status
// texts "320x240@25" and "0:00:10".
QString smallVideo() { return test::Video({.width = 320, .height = 240, .fps = 25, .seconds = 10}); }
// A 70-second video with no sound track. The minute seeks need a full minute on either side of a
// point inside it.
QString longVideo() {
    return test::Video({.width = 160, .height = 120, .fps = 25, .seconds = 70, .audioCodec = ""});
}

// Reads the engine's current position through whatever g_pSeek is at the moment. It gives -1 if
// the call leaves the value untouched.
LONGLONG enginePosition() {
    LONGLONG p = -1;
    g_pSeek->GetCurrentPosition(&p);
    return p;
}

// Stands between the window and the real seeking interface and remembers what the window
// read and asked for, so that the computed seek targets can be checked to the unit.
class SeekRecorder : public IMediaSeeking {
public:
    // Puts itself in place of the global seeking interface for as long as it lives, and the
    // destructor puts the real one back. A recorder must therefore be destroyed before anything
    // else relies on g_pSeek being the real engine.
    SeekRecorder() : real_(g_pSeek) { g_pSeek = this; }
    ~SeekRecorder() override { g_pSeek = real_; }

    // The position most recently returned to the window by GetCurrentPosition. The expected
    // targets are computed from it, so they match what the window actually read.
    LONGLONG lastRead = -1;
    LONGLONG lastTarget = -1;
    int seeks = 0;

    HRESULT QueryInterface(REFIID iid, void **out) override { return real_->QueryInterface(iid, out); }
    // Reference counting is a no-op: the recorder lives on the stack and is never freed through
    // Release.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // Records the position after forwarding the call, so lastRead is the very value the window got
    // back.
    HRESULT GetCurrentPosition(LONGLONG *current) override {
        const HRESULT r = real_->GetCurrentPosition(current);
        lastRead = *current;
        return r;
    }
    HRESULT GetDuration(LONGLONG *d) override { return real_->GetDuration(d); }
    HRESULT GetStopPosition(LONGLONG *stop) override { return real_->GetStopPosition(stop); }
    HRESULT GetPositions(LONGLONG *current, LONGLONG *stop) override { return real_->GetPositions(current, stop); }
    // Counts each seek and keeps its target. The flag checks demand that every seek the window
    // makes is absolute and leaves the stop position alone.
    HRESULT SetPositions(LONGLONG *current, DWORD currentFlags, LONGLONG *stop, DWORD stopFlags) override {
        ++seeks;
        lastTarget = *current;
        EXPECT_EQ(currentFlags, AM_SEEKING_AbsolutePositioning);
        EXPECT_EQ(stopFlags, AM_SEEKING_NoPositioning);
        return real_->SetPositions(current, currentFlags, stop, stopFlags);
    }
    HRESULT SetRate(double rate) override { return real_->SetRate(rate); }
    HRESULT GetRate(double *rate) override { return real_->GetRate(rate); }

private:
    // The interface that was in g_pSeek on construction; every call other than AddRef and Release
    // is forwarded to it.
    IMediaSeeking *real_;
};

class MainWindow : public ::testing::Test {
protected:
    // Starts every test from a fresh window with the shared globals reset, so that no state
    // carries over from a previous test.
    void SetUp() override {
        OPENED = PAUSED = INITIALIZED = false;
        Duration = 0;
        fps = 25.0;
        // Russian formatting is why the expected texts use a decimal comma ("0,5") and a space as
        // the thousands separator ("1 625").
        SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
        // Sets both channels of the wave device to full volume. The low and the high word each
        // hold one channel, 0xFFFF apiece.
        waveOutSetVolume(0, 0xFFFFFFFFu);
        CreateWindows()->show();
        // Discards any messages raised while the windows were being created, so each test sees
        // only its own.
        test::TakeMessages();
    }
    void TearDown() override {
        SetOpenDialogHook({});
        SetShellOpenHook(nullptr);
        DestroyWindows();
        TStyleManager::TrySetStyle(QStringLiteral("Windows"));
        // Checks that every engine build was torn down by the time the windows were destroyed.
        EXPECT_EQ(CoInitializeCount(), 0) << "every initialisation is paired";
        SetUserLocale(QLocale::system());
    }

    // File > Open, answering the dialog with the file.
    static void open(const QString &file) {
        // The dialog hook answers the open dialog in place of a user. Returning true accepts the
        // file; the cancel test returns false.
        SetOpenDialogHook([file](TOpenDialog &dialog) {
            dialog.FileName = file;
            return true;
        });
        Form1->N3Click(nullptr);
    }
    // Opens the video paused at the given second.
    static void openPausedAt(const QString &file, double seconds) {
        // With INITIALIZED already set, the open builds the graph once instead of the two builds a
        // first open makes.
        INITIALIZED = true;  // one build is enough here
        open(file);
        ASSERT_TRUE(OPENED);
        Form1->Pause1Click(nullptr);
        // Seconds are converted to reference time: 2.5 s becomes 25000000.
        seekAndSettle(static_cast<LONGLONG>(seconds * kSecond));
    }
    static void seekAndSettle(LONGLONG target) {
        g_pSeek->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
        // Waits until the engine is within one frame (kSecond / 25 = 400000) of the target,
        // because a seek lands asynchronously.
        ASSERT_TRUE(test::WaitFor([&] { return std::llabs(enginePosition() - target) <= kSecond / 25; }, 10s))
            << "engine at " << enginePosition() << ", asked for " << target;
    }
    static QList<QWidget *> videoWindows() {
        // Only direct children of the video panel count, so a video window left behind by a
        // previous graph would show up as a second entry.
        return Form1->Panel3->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    }
};

TEST_F(MainWindow, FirstOpenBuildsTwiceAndShowsTheVideo) {
    const QString file = smallVideo();
    open(file);

    EXPECT_TRUE(test::TakeMessages().isEmpty());
    ASSERT_TRUE(OPENED);
    EXPECT_FALSE(PAUSED);
    EXPECT_TRUE(INITIALIZED);
    // Two builds on the first open, yet only one initialisation is outstanding, because the first
    // build was torn down before the second.
    EXPECT_EQ(CoInitializeCount(), 1) << "the first build was torn down by the second";
    EXPECT_EQ(videoWindows().size(), 1);
    EXPECT_EQ(pVidWin->Widget()->parentWidget(), Form1->Panel3);
    EXPECT_EQ(Form1->OpenDialog1FileName(), file);
    EXPECT_TRUE(Form3->isVisible());
    EXPECT_EQ(Form1->StatusBar1->PanelText(0), "Продолжительность: 0:00:10 (10 sec)");
    EXPECT_EQ(Form1->StatusBar1->PanelText(2), "320x240@25");
    // The position bar's maximum is the duration in whole seconds.
    EXPECT_EQ(Form1->ProgressBar1->Max(), 10);
    EXPECT_EQ(Form1->windowTitle(), "Episodra - " + file);
    EXPECT_EQ(Form1->BitBtn5->text(), "[]");
    EXPECT_EQ(Form1->N22->text(), "Пауза");
    // 0.2 s of progress shows that the video is actually playing, not merely opened.
    EXPECT_TRUE(test::WaitFor([] { return enginePosition() > kSecond / 5; }, 10s)) << "the video plays";
    EXPECT_TRUE(test::WaitFor([] { return Form1->GroupBox1->title() == "Скорость: 1"; }, 10s))
        << "the status timer runs";
}

// The usual kinds of film play in the window: the test picture's many colours fill the video
// panel, not one flat colour.
TEST_F(MainWindow, CommonFilmKindsPlayWithTheirPicture) {
    // Skips the double build so that each of the four formats is opened once.
    INITIALIZED = true;
    const struct {
        const char *container, *videoCodec, *audioCodec;
    } kinds[] = {{"mp4", "libx264", "aac"}, {"avi", "mpeg4", "mp3"}, {"mkv", "mpeg4", "aac"}, {"mkv", "libx264", "mp3"}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(std::string(k.container) + " " + k.videoCodec + " " + k.audioCodec);
        open(test::Video({.seconds = 4, .container = k.container, .videoCodec = k.videoCodec, .audioCodec = k.audioCodec}));
        EXPECT_TRUE(test::TakeMessages().isEmpty());
        ASSERT_TRUE(OPENED);
        EXPECT_EQ(Form1->StatusBar1->PanelText(0), "Продолжительность: 0:00:04 (4 sec)");
        EXPECT_EQ(Form1->StatusBar1->PanelText(2), "320x240@25");
        EXPECT_TRUE(test::WaitFor([] { return enginePosition() > kSecond / 2; }, 10s)) << "the film plays";
        QSet<QRgb> colours;
        // Samples every 8th pixel in both directions, masking each colour to the top four bits of
        // its channels so that near-equal shades count as one colour. A picture with at least 8
        // distinct colours cannot be one flat fill.
        test::WaitFor([&] {
            const QImage shot = Form1->Panel3->grab().toImage();
            colours.clear();
            for (int y = 0; y < shot.height(); y += 8)
                for (int x = 0; x < shot.width(); x += 8) colours.insert(shot.pixel(x, y) & 0xF0F0F0u);
            return colours.size() >= 8;
        }, 10s);
        EXPECT_GE(colours.size(), 8) << "the picture is shown in the video panel";
    }
}

// A missing file exercises the failure path of both builds and of a later build.
TEST_F(MainWindow, FailingFirstOpenShowsItsMessageTwiceAndLaterOpensOnce) {
    const QString missing = test::ScratchDir("missing") + "/no such video.mp4";
    open(missing);
    // The first open builds twice and each build fails, hence the message appears twice.
    EXPECT_EQ(test::TakeMessages(), QStringList({"Failed open file", "Failed open file"}));
    EXPECT_FALSE(OPENED);
    EXPECT_TRUE(INITIALIZED);
    // No initialisation is outstanding after a failed open.
    EXPECT_EQ(CoInitializeCount(), 0);

    // INITIALIZED is now set, so a second try builds once and reports once.
    open(missing);
    EXPECT_EQ(test::TakeMessages(), QStringList({"Failed open file"}));

    // A good file still opens after the failures, with exactly one outstanding initialisation.
    open(smallVideo());
    EXPECT_TRUE(test::TakeMessages().isEmpty());
    EXPECT_TRUE(OPENED);
    EXPECT_EQ(CoInitializeCount(), 1);
}

TEST_F(MainWindow, CancelledOpenChangesNothing) {
    SetOpenDialogHook([](TOpenDialog &) { return false; });
    Form1->N3Click(nullptr);
    EXPECT_FALSE(OPENED);
    EXPECT_FALSE(INITIALIZED);
    EXPECT_FALSE(Form3->isVisible()) << "no scene document was loaded";
    EXPECT_EQ(CoInitializeCount(), 0);
    EXPECT_TRUE(test::TakeMessages().isEmpty());
    EXPECT_EQ(Form1->windowTitle(), "Episodra");
}

// Opening a second video while the first plays has to release the first graph and its video
// window.
TEST_F(MainWindow, OpeningWhilePlayingTearsTheOldGraphDown) {
    open(smallVideo());
    ASSERT_TRUE(OPENED);
    const QString second = longVideo();
    open(second);
    EXPECT_TRUE(test::TakeMessages().isEmpty());
    ASSERT_TRUE(OPENED);
    EXPECT_EQ(CoInitializeCount(), 1);
    // Exactly one video window shows that the old one was removed rather than kept beside the new.
    EXPECT_EQ(videoWindows().size(), 1) << "the old video window is gone";
    EXPECT_EQ(Form1->StatusBar1->PanelText(2), "160x120@25");
    EXPECT_EQ(Form1->windowTitle(), "Episodra - " + second);
}

// Each kind of bad input must drop the video that was playing and leave no graph or video window
// behind.
TEST_F(MainWindow, FailingOpensLeaveNothingOpen) {
    const QString dir = test::ScratchDir("failing-opens");
    QFile text(dir + "/notes.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Это не видео, а просто текст.\r\n");
    text.close();
    QFile garbage(dir + "/broken.mp4");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // 4096 repeated bytes under an .mp4 name, which no demuxer can read as video.
    garbage.write(QByteArray(4096, '\x5a'));
    garbage.close();
    QStringList files{dir + "/missing.avi", dir + "/notes.txt", dir + "/broken.mp4"};
    // A file with all permissions removed is still readable by root, so the locked case is only
    // added for other users.
    if (geteuid() != 0) {  // the super-user reads every file
        QFile::copy(smallVideo(), dir + "/locked.mp4");
        QFile::setPermissions(dir + "/locked.mp4", QFileDevice::Permissions());
        files << dir + "/locked.mp4";
    }

    open(smallVideo());
    ASSERT_TRUE(OPENED);
    // The failing opens must leave this duration text in place.
    const QString status0 = Form1->StatusBar1->PanelText(0);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        open(file);
        EXPECT_EQ(test::TakeMessages(), QStringList({"Failed open file"}));
        EXPECT_FALSE(OPENED);
        EXPECT_EQ(CoInitializeCount(), 0);
        EXPECT_TRUE(videoWindows().isEmpty());
        EXPECT_EQ(Form1->StatusBar1->PanelText(0), status0) << "the status keeps its texts";
    }
}

// Every seek button is checked against the target it computes from the position it read, including
// the clamps at both ends.
TEST_F(MainWindow, SeeksComputeTheirTargetsAndClamp) {
    openPausedAt(longVideo(), 1);
    LONGLONG duration = 0;
    g_pSeek->GetDuration(&duration);
    ASSERT_EQ(Duration, duration);
    // The video must run past 69 s, or the "near the end" and "last minute" cases would not reach
    // the clamp.
    ASSERT_GT(duration, 69 * kSecond);
    using Handler = void (TForm1::*)(QObject *);
    struct Case {
        const char *button;
        Handler handler;
        double startSeconds;
        std::function<LONGLONG(LONGLONG position)> target;
    };
    // Targets below 0 clamp to 0, and targets past the end clamp to duration - 1. For example, "1
    // сек >" at 69.5 s asks for 70.5 s, past the 70 s end, and "1 мин >" at 30 s asks for 90 s, so
    // both expect duration - 1.
    const Case cases[] = {
        {"Перемотать", &TForm1::BitBtn1Click, 30, [](LONGLONG) { return LONGLONG(0); }},
        {"< 1 мин at 30 s", &TForm1::BitBtn2Click, 30, [](LONGLONG) { return LONGLONG(0); }},
        {"< 1 мин at 65 s", &TForm1::BitBtn2Click, 65, [](LONGLONG p) { return p - 60 * kSecond; }},
        {"< 1 сек", &TForm1::BitBtn3Click, 30, [](LONGLONG p) { return p - kSecond; }},
        {"< 1 сек at 0.5 s", &TForm1::BitBtn3Click, 0.5, [](LONGLONG) { return LONGLONG(0); }},
        {"< 1 кадр", &TForm1::BitBtn4Click, 30, [](LONGLONG p) { return p - 400000; }},
        {"< 1 кадр at 0", &TForm1::BitBtn4Click, 0, [](LONGLONG) { return LONGLONG(0); }},
        {"1 кадр >", &TForm1::BitBtn6Click, 30, [](LONGLONG p) { return p + 400000; }},
        {"1 сек >", &TForm1::BitBtn7Click, 30, [](LONGLONG p) { return p + kSecond; }},
        {"1 сек > near the end", &TForm1::BitBtn7Click, 69.5, [&](LONGLONG) { return duration - 1; }},
        {"1 мин >", &TForm1::BitBtn8Click, 5, [](LONGLONG p) { return p + 60 * kSecond; }},
        {"1 мин > in the last minute", &TForm1::BitBtn8Click, 30, [&](LONGLONG) { return duration - 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // Each case starts from its own settled position.
        seekAndSettle(static_cast<LONGLONG>(c.startSeconds * kSecond));
        LONGLONG target = -1;
        {
            // The recorder is scoped to this block so that it restores the real interface before
            // the engine is polled below.
            SeekRecorder recorder;
            (Form1->*c.handler)(nullptr);
            ASSERT_EQ(recorder.seeks, 1);
            target = recorder.lastTarget;
            // A target of 0 is expected only when the step would go negative, as with 60 s back
            // from 30 s.
            EXPECT_EQ(target, c.target(recorder.lastRead));
        }
        // One frame of tolerance, since the engine may land on a frame boundary.
        EXPECT_TRUE(test::WaitFor([&] { return std::llabs(enginePosition() - target) <= 400000; }, 10s))
            << "the engine went to " << enginePosition();
    }
    EXPECT_TRUE(PAUSED) << "seeks keep the pause";
}

TEST_F(MainWindow, FrameStepsAndTheStatusTimer) {
    openPausedAt(longVideo(), 2);
    // Three frames forward from 2 s is 20000000 + 3 × 400000 = 21200000. The single step back
    // after the loop leaves 20800000.
    for (int i = 0; i < 3; ++i) {
        Form1->BitBtn6Click(nullptr);
        test::Pump(50ms);
    }
    Form1->BitBtn4Click(nullptr);
    // 20800000 is 2.08 s, and 2.08 × 25 gives the frame 52 checked below.
    ASSERT_TRUE(test::WaitFor([] { return std::llabs(enginePosition() - 20800000) < 1000; }, 10s))
        << enginePosition();
    // The status timer is called directly so the check does not depend on its 100 ms tick.
    Form1->Timer1Timer(nullptr);
    EXPECT_EQ(pos, enginePosition());
    EXPECT_EQ(CurFrame, 52);
    EXPECT_EQ(CurTime, "0:00:02 (2 sec)");
    EXPECT_EQ(Form1->StatusBar1->PanelText(1), "Положение: 0:00:02 (2 sec)");
    EXPECT_EQ(Form1->StatusBar1->PanelText(3), "Кадр: 52");
    EXPECT_EQ(Form1->ProgressBar1->value(), 2);

    seekAndSettle(65 * kSecond);
    Form1->Timer1Timer(nullptr);
    EXPECT_EQ(Form1->StatusBar1->PanelText(1), "Положение: 0:01:05 (65 sec)");
    // 65 s × 25 = 1625 frames, printed with the Russian thousands separator.
    EXPECT_EQ(Form1->StatusBar1->PanelText(3), "Кадр: 1 625");
    EXPECT_EQ(Form1->ProgressBar1->value(), 65);
}

// A film whose sound runs on 0.3 s past its picture (frames 5 to 104): at its end the status
// shows the last picture's frame, "Начало" takes that picture's time, and a frame back moves.
TEST_F(MainWindow, TheEndOfAFilmWhoseSoundOutlastsItsPictureIsItsLastPicture) {
    const QString silent =
        test::Video({.width = 160, .height = 120, .fps = 25, .seconds = 4, .audioCodec = "", .numbered = true});
    for (const char *container : {"mp4", "mkv"}) {
        SCOPED_TRACE(container);
        openPausedAt(test::WithSoundPastPicture(silent, container), 2);
        // Presses a seek button, waits for the position to stop changing, refreshes the status and
        // returns the frame text.
        const auto frameAfter = [](void (TForm1::*key)(QObject *)) {
            (Form1->*key)(nullptr);
            EXPECT_TRUE(test::WaitUntilSteady(enginePosition));
            Form1->Timer1Timer(nullptr);
            return Form1->StatusBar1->PanelText(3);
        };
        // A minute forward from 2 s goes past the 4 s end, so the seek is clamped to the end.
        EXPECT_EQ(frameAfter(&TForm1::BitBtn8Click), "Кадр: 104");
        Form1->BitBtn10Click(nullptr);
        // Frame 104 at 25 frames a second is 104 × 0.04 = 4.16 s.
        EXPECT_EQ(Form2->Edit1->text(), "4.16");
        Form2->hide();
        // The frame after the last picture steps back by exactly one.
        EXPECT_EQ(frameAfter(&TForm1::BitBtn4Click), "Кадр: 103");
    }
}

TEST_F(MainWindow, KeysReachTheirCommands) {
    openPausedAt(longVideo(), 30);
    // Key clicks only reach the window's shortcuts once it is the active window.
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<LONGLONG(LONGLONG position)> target;
    };
    // F7 clamps because 30 s + 60 s passes the 70 s end.
    const Case cases[] = {
        {Qt::Key_F2, Qt::NoModifier, [](LONGLONG) { return LONGLONG(0); }},
        {Qt::Key_F3, Qt::NoModifier, [](LONGLONG p) { return p - kSecond; }},
        {Qt::Key_F4, Qt::NoModifier, [](LONGLONG p) { return p - 400000; }},
        {Qt::Key_F5, Qt::NoModifier, [](LONGLONG p) { return p + 400000; }},
        {Qt::Key_F6, Qt::NoModifier, [](LONGLONG p) { return p + kSecond; }},
        {Qt::Key_F7, Qt::NoModifier, [](LONGLONG) { return Duration - 1; }},
        {Qt::Key_R, Qt::ControlModifier, [](LONGLONG) { return LONGLONG(0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        seekAndSettle(30 * kSecond);
        SeekRecorder recorder;
        QTest::keyClick(Form1, c.key, c.modifiers);
        ASSERT_EQ(recorder.seeks, 1);
        EXPECT_EQ(recorder.lastTarget, c.target(recorder.lastRead));
    }
    // Ctrl+P toggles between playing and paused, so two presses return to the pause.
    QTest::keyClick(Form1, Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(PAUSED);
    QTest::keyClick(Form1, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(PAUSED);
}

TEST_F(MainWindow, RejectedSceneDocumentStopsTheOpen) {
    const QString dir = test::ScratchDir("rejected-scenes");
    const QString video = dir + "/clip.mp4";
    ASSERT_TRUE(QFile::copy(smallVideo(), video));
    QFile scenes(video + ".scenes");
    ASSERT_TRUE(scenes.open(QIODevice::WriteOnly));
    // A scene document cut off in the middle of an element.
    scenes.write("<scenes><scene><start>1");
    scenes.close();
    SetOpenDialogHook([video](TOpenDialog &dialog) {
        dialog.FileName = video;
        return true;
    });

    // A direct call lets the Exception escape to the caller.
    EXPECT_THROW(Form1->N3Click(nullptr), Exception);
    EXPECT_FALSE(OPENED);
    // INITIALIZED stays false, so the scene document is read before any graph is built.
    EXPECT_FALSE(INITIALIZED);

    // From the keyboard the error reaches the application's message box.
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    // The same open through its shortcut ends in a single message that names the bad document.
    QTest::keyClick(Form1, Qt::Key_O, Qt::ControlModifier);
    const QStringList messages = test::TakeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(video + ".scenes")) << messages[0].toStdString();
    EXPECT_FALSE(OPENED);
    EXPECT_EQ(CoInitializeCount(), 0);
}

TEST_F(MainWindow, SaveWritesTheOpenVideosSceneDocument) {
    const QString dir = test::ScratchDir("save-scenes");
    const QString video = dir + "/clip.mp4";
    ASSERT_TRUE(QFile::copy(smallVideo(), video));
    INITIALIZED = true;
    open(video);
    ASSERT_TRUE(OPENED);
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    // Ctrl+S writes the table to the playing video's name with ".scenes" appended.
    QTest::keyClick(Form1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(video + ".scenes"));
    EXPECT_TRUE(test::TakeMessages().isEmpty());
}

// After a failed open, "Сохранить" writes the table into the document of the video that plays,
// or nowhere when none does: never into the document of the video that failed.
TEST_F(MainWindow, SaveAfterAFailedOpenWritesOnlyTheOpenVideosDocument) {
    const QString dir = test::ScratchDir("save-after-failed-open");
    const QString a = dir + "/a.mp4";
    ASSERT_TRUE(QFile::copy(smallVideo(), a));
    ASSERT_TRUE(QFile::copy(smallVideo(), dir + "/damaged.mp4"));
    test::WriteBytes(dir + "/silent.mp4", QByteArray(4096, '\x5a'));
    // A damaged document that stops inside a title, under a video that would otherwise play.
    const QByteArray damaged = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<scenes>\r\n\t<scene>\r\n\t\t<title>B";
    test::WriteBytes(dir + "/damaged.mp4.scenes", damaged);
    SceneFields scene;
    scene[0] = "12.5";
    scene[5] = "Сцена фильма A";
    const struct {
        const char *video;
        bool throws, aPlaysOn;
    } cases[] = {{"damaged.mp4", true, true}, {"silent.mp4", false, false}};
    // Both cases open with a single build.
    INITIALIZED = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.video);
        const QString b = dir + "/" + c.video;
        // The document of a is rewritten before each case, so each case starts with the same one
        // scene.
        WriteSceneDocument(a + ".scenes", {scene});
        open(a);
        ASSERT_TRUE(OPENED);
        ASSERT_EQ(Form3->Scenes().size(), 1u);
        // The failed video's document is captured here so the save can be shown not to touch it.
        const QByteArray bBefore = test::ReadBytes(b + ".scenes");
        // damaged.mp4 throws while its document is read and a keeps playing. silent.mp4 fails as
        // video, which leaves nothing open.
        if (c.throws)
            EXPECT_THROW(open(b), Exception);
        else
            open(b);
        test::TakeMessages();
        EXPECT_EQ(OPENED, c.aPlaysOn);
        // Removing a's document first means that its reappearance can only come from this save.
        QFile::remove(a + ".scenes");
        Form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
        QTest::keyClick(Form1, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(test::ReadBytes(b + ".scenes"), bBefore) << "the failed video's document is untouched";
        EXPECT_EQ(QFile::exists(b + ".scenes"), !bBefore.isEmpty());
        ASSERT_EQ(QFile::exists(a + ".scenes"), c.aPlaysOn) << "the save writes the document of the video that plays";
        if (c.aPlaysOn) {
            const QDomDocument saved = ParseSceneDocument(test::ReadBytes(a + ".scenes"), a + ".scenes");
            EXPECT_EQ(ScenesOfDocument(saved, a + ".scenes"), std::vector<SceneFields>{scene});
        }
    }
}

TEST_F(MainWindow, PositionBarSeeksToTheClickedSecondAndHintsIt) {
    openPausedAt(longVideo(), 10);
    const int w = Form1->ProgressBar1->width();
    ASSERT_GT(w, 100);
    struct Case {
        int x;
        LONGLONG seconds;
        const char *hint;
    };
    // The bar maps x linearly onto 0 to 70 seconds: the left edge gives 0, the middle 35 and the
    // last pixel 70.
    const Case cases[] = {{0, 0, "0:00:00 (0 sec)"}, {w / 2, 35, "0:00:35 (35 sec)"}, {w - 1, 70, "0:01:10 (70 sec)"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        SeekRecorder recorder;
        // A right-button press seeks as well as a left one.
        emit Form1->ProgressBar1->MouseDown(Qt::RightButton, c.x, 5);
        EXPECT_EQ(recorder.lastTarget, c.seconds * kSecond);
        // Hovering shows the time under the pointer as the tooltip.
        emit Form1->ProgressBar1->MouseMove(c.x, 5);
        EXPECT_EQ(Form1->ProgressBar1->toolTip(), c.hint);
    }
}

TEST_F(MainWindow, PlayAndPauseToggle) {
    INITIALIZED = true;
    open(smallVideo());
    Form1->BitBtn5Click(nullptr);
    EXPECT_TRUE(PAUSED);
    EXPECT_EQ(Form1->BitBtn5->text(), ">");
    EXPECT_EQ(Form1->N22->text(), "Воспроизведение");
    OAFilterState state = State_Stopped;
    // Waits at most 100 ms for the graph to report its state.
    pControl->GetState(100, &state);
    EXPECT_EQ(state, State_Paused);
    ASSERT_TRUE(test::WaitUntilSteady(enginePosition)) << "a paused video comes to stand";
    const LONGLONG pausedAt = enginePosition();
    // The position may move by at most one frame while paused.
    test::Pump(300ms);
    EXPECT_LE(std::llabs(enginePosition() - pausedAt), 400000) << "a paused video stands still";

    // Pause on an already paused video changes nothing.
    Form1->Pause1Click(nullptr);  // already paused: nothing
    EXPECT_TRUE(PAUSED);
    Form1->BitBtn5Click(nullptr);
    EXPECT_FALSE(PAUSED);
    EXPECT_EQ(Form1->BitBtn5->text(), "[]");
    EXPECT_EQ(Form1->N22->text(), "Пауза");
    // Resuming restarts the aspect-fit timer.
    EXPECT_TRUE(Form1->Timer2->isActive()) << "resuming restarts the aspect fit";
    EXPECT_TRUE(test::WaitFor([&] { return enginePosition() > pausedAt + 2000000; }, 10s));
}

TEST_F(MainWindow, SpeedBarSetsTheRate) {
    INITIALIZED = true;
    open(smallVideo());
    struct Case {
        int position;
        double rate;
        const char *caption;
    };
    // Negative positions step by tenths and positive ones by halves. For example, -9 gives 1 - 0.9
    // = 0.1, 3 gives 1 + 3/2 = 2.5 and 10 gives 6.
    const Case cases[] = {{-9, 0.1, "Скорость: 0,1"}, {10, 6.0, "Скорость: 6"}, {0, 1.0, "Скорость: 1"},
                          {-1, 0.9, "Скорость: 0,9"}, {3, 2.5, "Скорость: 2,5"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        Form1->TrackBar1->setValue(c.position);
        EXPECT_DOUBLE_EQ(speed, c.rate);
        double rate = 0;
        g_pSeek->GetRate(&rate);
        EXPECT_NEAR(rate, c.rate, 1e-9);
        EXPECT_EQ(Form1->GroupBox1->title(), c.caption);
        EXPECT_FALSE(PAUSED) << "a playing video goes on playing";
    }
    Form1->Pause1Click(nullptr);
    // Changing speed while paused sets the rate (-5 gives 0.5) without resuming.
    Form1->TrackBar1->setValue(-5);
    double rate = 0;
    g_pSeek->GetRate(&rate);
    EXPECT_NEAR(rate, 0.5, 1e-9);
    EXPECT_TRUE(PAUSED) << "a paused video stays paused";
    // The timer's caption shows the rate read back from the graph.
    Form1->Timer1Timer(nullptr);
    EXPECT_EQ(Form1->GroupBox1->title(), "Скорость: 0,5") << "the status timer shows the graph's rate";

    // A new open resets the speed bar and the rate to normal.
    open(smallVideo());
    EXPECT_EQ(Form1->TrackBar1->value(), 0) << "a new video starts at normal speed";
    g_pSeek->GetRate(&rate);
    EXPECT_NEAR(rate, 1.0, 1e-9);
    EXPECT_TRUE(test::TakeMessages().isEmpty());
}

TEST_F(MainWindow, VolumeBarSetsBothChannels) {
    INITIALIZED = true;
    open(smallVideo());
    struct Case {
        int position;
        std::uint32_t channel;
        const char *caption;
    };
    // The percentage is scaled to 0..65535 and truncated: 50 % gives 32767.5, which becomes 32767,
    // and 1 % gives 655.
    for (const Case &c : {Case{50, 32767, "Громкость: 50%"}, Case{0, 0, "Громкость: 0%"},
                          Case{100, 65535, "Громкость: 100%"}, Case{1, 655, "Громкость: 1%"}}) {
        SCOPED_TRACE(c.position);
        Form1->TrackBar3->setValue(c.position);
        std::uint32_t volume = 0;
        waveOutGetVolume(0, &volume);
        // Multiplying by 0x10001 puts the same level in both words. For example, 32767 becomes
        // 0x7FFF7FFF.
        EXPECT_EQ(volume, c.channel * 0x10001u);
        Form1->Timer1Timer(nullptr);
        EXPECT_EQ(Form1->GroupBox3->title(), c.caption);
    }
    // Opening sets the device from the bar.
    Form1->TrackBar3->setValue(50);
    // The device is zeroed so the check below shows that opening applies the bar's 50 %.
    waveOutSetVolume(0, 0);
    open(smallVideo());
    std::uint32_t volume = 0;
    waveOutGetVolume(0, &volume);
    EXPECT_EQ(volume, 32767u * 0x10001u);
}

TEST_F(MainWindow, HeightFitGivesTheVideoPanelTheSourceShape) {
    INITIALIZED = true;
    open(smallVideo());
    EXPECT_TRUE(Form1->Timer2->isActive());
    // One run of the fit resizes the panel and stops its own timer.
    Form1->Timer2Timer(nullptr);
    EXPECT_FALSE(Form1->Timer2->isActive());
    // 320x240 is a 4:3 shape, so the panel's height becomes three quarters of its width.
    ASSERT_TRUE(test::WaitFor([] { return Form1->Panel3->height() == 240 * Form1->Panel3->width() / 320; }, 10s))
        << Form1->Panel3->width() << " x " << Form1->Panel3->height();
    Form1->Timer2->stop();
    // A resize of the window arms the fit again.
    Form1->resize(Form1->width() - 100, Form1->height());
    EXPECT_TRUE(test::WaitFor([] { return Form1->Timer2->isActive(); }, 10s)) << "a resize restarts the fit";
    Form1->Timer1Timer(nullptr);
    long left, top, width, height;
    pVidWin->GetWindowPosition(&left, &top, &width, &height);
    // The status timer sizes the video window to fill the whole panel.
    EXPECT_EQ(QRect(left, top, width, height), QRect(QPoint(0, 0), Form1->Panel3->size()));
}

TEST_F(MainWindow, SoundOnlyFileHasNoShapeToFit) {
    INITIALIZED = true;
    open(test::Video({.seconds = 3, .container = "mkv", .withVideo = false}));
    EXPECT_TRUE(test::TakeMessages().isEmpty());
    ASSERT_TRUE(OPENED);
    // With no frame time to read, the rate falls back to 25 frames a second.
    EXPECT_EQ(Form1->StatusBar1->PanelText(2), "0x0@25") << "no frame time: 25 frames a second";
    const QSize before = Form1->size();
    // With no picture there is no shape to fit, and the window keeps its size.
    Form1->Timer2Timer(nullptr);
    test::Pump(50ms);
    EXPECT_EQ(Form1->size(), before);
    Form1->Pause1Click(nullptr);
    seekAndSettle(2 * kSecond);
    Form1->Timer1Timer(nullptr);
    // 2 s at the fallback 25 frames a second is frame 50.
    EXPECT_EQ(Form1->StatusBar1->PanelText(3), "Кадр: 50");
}

TEST_F(MainWindow, StopTearsDownAndKeepsTheTexts) {
    INITIALIZED = true;
    open(smallVideo());
    const QString status2 = Form1->StatusBar1->PanelText(2);
    // The popup's last item is expected to be Stop.
    QAction *stop = Form1->PopupMenu1->actions().last();
    ASSERT_EQ(stop->text(), "Stop");
    stop->trigger();
    EXPECT_FALSE(OPENED);
    EXPECT_EQ(CoInitializeCount(), 0);
    EXPECT_TRUE(videoWindows().isEmpty());
    EXPECT_EQ(Form1->StatusBar1->PanelText(2), status2);
    // Stop leaves the play button showing "[]".
    EXPECT_EQ(Form1->BitBtn5->text(), "[]");
}

TEST_F(MainWindow, WithNoVideoEveryControlDoesNothing) {
    // Static so the captureless hook below can reach it.
    static QStringList opened;
    opened.clear();
    SetShellOpenHook([](const UnicodeString &what) {
        opened << what;
        return true;
    });
    const QStringList statusBefore = {Form1->StatusBar1->PanelText(0), Form1->StatusBar1->PanelText(1),
                                      Form1->StatusBar1->PanelText(2), Form1->StatusBar1->PanelText(3)};
    // Every button, every popup item except Open, the three menu items, both bars, both timers and
    // a bar click are all tried without a video.
    for (QPushButton *b : Form1->Panel1->findChildren<QPushButton *>()) b->click();
    for (QAction *a : Form1->PopupMenu1->actions())
        if (a->text() != "Open") a->trigger();
    // ("О программе" shows the About box, which the program's start makes: see the programs' tests.)
    for (QAction *a : {Form1->GIF1, Form1->SQLite1, Form1->N22}) a->trigger();
    // Position 4 gives 1 + 4/2 = 3, the caption checked below; the speed caption still follows the
    // bar.
    Form1->TrackBar1->setValue(4);
    Form1->TrackBar3->setValue(30);
    Form1->Timer1Timer(nullptr);
    Form1->Timer2Timer(nullptr);
    emit Form1->ProgressBar1->MouseDown(Qt::LeftButton, 10, 3);

    EXPECT_FALSE(OPENED);
    EXPECT_FALSE(Form1->Timer2->isActive()) << "the aspect fit stops itself";
    EXPECT_TRUE(test::TakeMessages().isEmpty());
    EXPECT_EQ(Form1->GroupBox1->title(), "Скорость: 3");
    // The volume caption keeps its bare text, without a percentage.
    EXPECT_EQ(Form1->GroupBox3->title(), "Громкость");
    EXPECT_EQ(Form1->BitBtn5->text(), ">");
    const QStringList statusAfter = {Form1->StatusBar1->PanelText(0), Form1->StatusBar1->PanelText(1),
                                     Form1->StatusBar1->PanelText(2), Form1->StatusBar1->PanelText(3)};
    EXPECT_EQ(statusAfter, statusBefore);

    // Before any video the bar's maximum is 100.
    const int w = Form1->ProgressBar1->width();
    // With the default maximum of 100, the last pixel maps to 100 s, shown as 0:01:40.
    emit Form1->ProgressBar1->MouseMove(w - 1, 3);
    EXPECT_EQ(Form1->ProgressBar1->toolTip(), "0:01:40 (100 sec)");

    // The two help items ask the shell for the local help file and for the help page as a file
    // URL.
    Form1->N8->trigger();
    Form1->N10->trigger();
    EXPECT_EQ(opened, QStringList({CurPath + "/Episodra.chm",
                                   QUrl::fromLocalFile(CurPath + "/Episodra-help.html").toString()}));
    EXPECT_TRUE(QFile::exists(qEnvironmentVariable("BUNDLE_BIN_DIR") + "/Episodra-help.html"))
        << "the help page is shipped into the program directory";
}

TEST_F(MainWindow, LayoutAndMenus) {
    EXPECT_EQ(Form1->windowTitle(), "Episodra");
    // Fixed layout sizes: the video panel gets what is left of the 698 pixels after the 58-pixel
    // tool row and the status bar.
    EXPECT_EQ(Form1->centralWidget()->size(), QSize(1214, 698));
    EXPECT_EQ(Form1->Panel1->height(), 58);
    EXPECT_EQ(Form1->Panel3->height(), 698 - 58 - Form1->StatusBar1->height());
    EXPECT_EQ(Form1->GroupBox1->width(), 100);
    EXPECT_EQ(Form1->GroupBox4->width(), 138);
    EXPECT_EQ(Form1->GroupBox5->width(), 545);
    EXPECT_EQ(Form1->GroupBox3->width(), 100);
    EXPECT_GT(Form1->GroupBox2->width(), 100) << "the position group takes the rest";
    EXPECT_EQ(Form1->TrackBar1->minimum(), -9);
    EXPECT_EQ(Form1->TrackBar1->maximum(), 10);
    EXPECT_EQ(Form1->TrackBar3->value(), 100);
    EXPECT_EQ(Form1->Timer1->interval(), 100);
    EXPECT_TRUE(Form1->Timer1->isActive());
    EXPECT_EQ(Form1->Timer2->interval(), 2000);
    ASSERT_EQ(Form1->StatusBar1->PanelCount(), 5);
    // Widths of the five status panels, in order.
    const int widths[] = {270, 200, 200, 200, 50};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Form1->StatusBar1->PanelWidth(i), widths[i]) << i;

    QStringList buttons;
    for (QPushButton *b : Form1->GroupBox5->findChildren<QPushButton *>()) buttons << b->text();
    EXPECT_EQ(buttons, QStringList({"Перемотать", "< 1 мин", "< 1 сек", "< 1 кадр", ">", "1 кадр >", "1 сек >",
                                    "1 мин >"}));

    // Every item with its shortcut; "-" is a separator.
    QStringList menus;
    for (QAction *m : Form1->menuBar()->actions()) {
        QStringList items;
        // Each item is written as its text and its shortcut, if any. A separator becomes "-".
        for (QAction *a : m->menu()->actions())
            items << (a->isSeparator() ? QString("-")
                                       : a->text() + (a->shortcut().isEmpty() ? "" : " " + a->shortcut().toString()));
        menus << m->text() + ": " + items.join(" | ");
    }
    EXPECT_EQ(menus,
              QStringList({"Файл: Открыть Ctrl+O | - | Сохранить Ctrl+S | Экспорт сцен в GIF Ctrl+G | "
                           "Экспорт сцен в SQLite Ctrl+L | - | Выход",
                           "Выделение: Начало Ctrl+B | Конец Ctrl+E",
                           "Навигация: Назад на 1 минуту F2 | Назад на 1 секунду F3 | Назад на 1 кадр F4 | - | "
                           "Вперёд на 1 кадр F5 | Впрерёд на 1 секунду F6 | Вперёд на 1 минуту F7 | - | "
                           "Воспроизведение Ctrl+P | - | Перемотать на начало Ctrl+R",
                           "Помощь: Справка F1 | - | Сетевая справка (обновляется) Shift+F1 | - | О программе Ctrl+F1"}));
    QStringList popup;
    // The popup's items in order; Stop being last is what the stop test relies on.
    for (QAction *a : Form1->PopupMenu1->actions()) popup << a->text();
    EXPECT_EQ(popup, QStringList({"Play", "Pause", "Open", "Close", "Stop"}));
    ASSERT_EQ(Form1->PopupMenu2->actions().size(), 1);
    EXPECT_EQ(Form1->PopupMenu2->actions().first()->text(), "Обновить");
}

}  // namespace
