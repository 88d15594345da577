// The main window on a real playing video: key-point capture on the picture, transport, volume,
// opening and its failures, the settings files.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>

#include "platform/media/WaveVolume.h"
#include "platform/text/FloatText.h"
#include "platform/shell/Shell.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TSaveDialog.h"
#include "platform/ui/TStatusBar.h"
#include "tests/zoom/lensfold_fixture.h"
#include "zoom/rules/Effects.h"
#include "zoom/KeyPointTable.h"

namespace lensfold {
namespace {
using namespace std::chrono_literals;
constexpr LONGLONG kSecond = 10'000'000;

test::VideoSpec smallVideo() { return {.width = 320, .height = 240, .fps = 25, .seconds = 10, .audioCodec = ""}; }

// Presses and releases a button on the widget (the picture when none is named), and returns
// how long that took to handle, in ms. (QTest would move a click at 0,0 to the middle.)
qint64 clickPicture(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at, QWidget *w = nullptr) {
    if (!w) w = LensfoldWindows::picture();
    QElapsedTimer t;
    t.start();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonPress ? button : Qt::NoButton, mods);
        QApplication::sendEvent(w, &e);
    }
    return t.elapsed();
}

// A turn of the vertical wheel; with Alt held the X11 platform reports it as a horizontal one.
void turnWheel(int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget *w = LensfoldWindows::picture();
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPoint angle = mods & Qt::AltModifier ? QPoint(delta, 0) : QPoint(0, delta);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), angle, Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

using MainWindow = LensfoldWindows;

TEST_F(MainWindow, ClicksOnThePlayingPictureBecomeKeyPoints) {
    openPlaying(test::Video(smallVideo()));
    Form1->Timer1Timer(nullptr);  // the time and frame the point takes
    const std::int64_t frame = CurFrame;
    ASSERT_GT(frame, 0);
    const int w = Form1->Panel2->width(), h = Form1->Panel2->height();
    ASSERT_EQ(picture()->size(), Form1->Panel2->size());

    // While playing: pauses, waits, then adds the point where the picture was clicked.
    EXPECT_GE(clickPicture(Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, {w / 4, h - 1}), 300);
    EXPECT_TRUE(PAUSED);
    EXPECT_EQ(Form1->BitBtn1->text(), "Воспроизведение");
    ASSERT_FALSE(IsEmptyTable(table()));
    EXPECT_EQ(table().Cell(ColFrame, 1), QString::number(frame));
    EXPECT_EQ(table().Cell(ColTime, 1), CurTime);
    EXPECT_EQ(table().Cell(ColScale, 1), "100");
    EXPECT_EQ(table().Cell(ColX, 1), QString::number(int((w / 4) * 100.0 / (w - 1))));
    EXPECT_EQ(table().Cell(ColY, 1), "100");
    EXPECT_EQ(table().Cell(ColEffect, 1), EffectFast());

    // While paused: no wait; the same frame, so the row is replaced.
    EXPECT_LT(clickPicture(Qt::LeftButton, Qt::NoModifier, {0, 0}), 250);
    EXPECT_EQ(table().RowCount(), 2);
    EXPECT_EQ(XX, 0);
    EXPECT_EQ(YY, 0);
    EXPECT_EQ(table().Cell(ColEffect, 1), EffectLinear());

    // The right button only resumes, though it still takes the effect of the keys held.
    clickPicture(Qt::RightButton, Qt::AltModifier, {10, 10});
    EXPECT_FALSE(PAUSED);
    EXPECT_EQ(Form1->BitBtn1->text(), "Пауза");
    EXPECT_EQ(Effect, EffectSlow());
    EXPECT_EQ(table().RowCount(), 2);

    // The middle button takes the whole frame at a later frame: a second row.
    ASSERT_TRUE(test::WaitFor([&] { Form1->Timer1Timer(nullptr); return CurFrame > frame + 5; }, 5s));
    SCALE = 40;
    clickPicture(Qt::MiddleButton, Qt::ControlModifier, {5, 5});
    ASSERT_EQ(table().RowCount(), 3);
    EXPECT_EQ(table().Row(), 2);
    const QStringList second{CurTime, QString::number(CurFrame), "100", "50", "50", EffectNormal()};
    for (int c = 0; c < KeyPointColumns; ++c) EXPECT_EQ(table().Cell(c, 2), second[c]) << c;
}

TEST_F(MainWindow, WheelChangesTheSizeAndAddsAPointEachTurn) {
    openPlaying(test::Video(smallVideo()));
    Form1->Pause1Click(nullptr);
    turnWheel(120);  // away from the user at 100: stays, still a point
    EXPECT_EQ(SCALE, 100);
    EXPECT_EQ(table().Cell(ColScale, 1), "100");
    for (int i = 0; i < 10; ++i) turnWheel(-120, Qt::ShiftModifier);
    EXPECT_EQ(SCALE, 80);
    EXPECT_EQ(table().Cell(ColScale, 1), "80");
    EXPECT_EQ(table().Cell(ColEffect, 1), EffectFast());
    turnWheel(-120, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(SCALE, 78);
    EXPECT_EQ(table().Cell(ColEffect, 1), EffectSlow());
    turnWheel(-120 * 40);
    EXPECT_EQ(SCALE, 10);
    turnWheel(60);  // half a notch
    EXPECT_EQ(SCALE, 11);
}

TEST_F(MainWindow, CapturesNeedAnOpenVideo) {
    clickPicture(Qt::LeftButton, Qt::NoModifier, {1, 1}, Form1->Panel2);  // no picture yet
    Form1->FormMouseWheel(Qt::NoModifier, -120);
    EXPECT_TRUE(IsEmptyTable(table()));
    EXPECT_EQ(SCALE, 100);
}

TEST_F(MainWindow, SeekButtonsStayInsideTheVideo) {
    openPlaying(test::Video(smallVideo()));
    Form1->Pause1Click(nullptr);
    const struct { LONGLONG from; QPushButton *button; LONGLONG low, high; } cases[] = {
        {2 * kSecond, Form1->BitBtn3, 0, 0},
        {Duration - 3 * kSecond, Form1->BitBtn5, Duration - kSecond / 25, Duration},
        {4 * kSecond, Form1->BitBtn2, 3 * kSecond, 3 * kSecond},
        {4 * kSecond, Form1->BitBtn4, 5 * kSecond, 5 * kSecond},
        {4 * kSecond, Form1->BitBtn6, 0, 0},
    };
    for (const auto &c : cases) {
        LONGLONG from = c.from;
        g_pSeek->SetPositions(&from, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
        c.button->click();
        const LONGLONG p = position();
        EXPECT_GE(p, c.low) << c.button->text().toStdString();
        EXPECT_LE(p, c.high) << c.button->text().toStdString();
    }
    // The position bar: second = maximum x X / width, truncated.
    const int w = Form1->ProgressBar1->width();
    Form1->ProgressBar1MouseDown(Qt::LeftButton, w * 7 / 10 + 1, 5);
    EXPECT_EQ(position(), 7 * kSecond);
    Form1->ProgressBar1MouseMove(w - 1, 5);
    EXPECT_EQ(Form1->ProgressBar1->toolTip(), "0:00:09");
}

QStringList &shellOpened() {
    static QStringList list;
    return list;
}

TEST_F(MainWindow, KeysReachTheirCommands) {
    openPlaying(test::Video(smallVideo()));
    Form2->hide();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    QTest::keyClick(Form1, Qt::Key_F3);
    EXPECT_TRUE(PAUSED);
    QTest::keyClick(Form1, Qt::Key_F2);
    EXPECT_FALSE(PAUSED);
    Form1->Pause1Click(nullptr);
    QTest::keyClick(Form1, Qt::Key_F4);
    EXPECT_EQ(position(), 0);
    QTest::keyClick(Form1, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(Form2->isVisible());
    // The main menu's keys work from the points window too, which opening a video brings forward.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form2));
    Form2->activateWindow();
    ASSERT_TRUE(test::WaitFor([] { return QApplication::activeWindow() == Form2; }, 10s));
    QTest::keyClick(Form2->StringGrid1, Qt::Key_F2);
    EXPECT_FALSE(PAUSED);
    QTest::keyClick(Form2->StringGrid1, Qt::Key_F3);
    EXPECT_TRUE(PAUSED);

    int opened = 0, saved = 0;
    SetOpenDialogHook([&](TOpenDialog &) { return ++opened, false; });
    SetSaveDialogHook([&](TSaveDialog &) { return ++saved, false; });
    SetShellOpenHook([](const UnicodeString &what) { return shellOpened().append(what), true; });
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    QTest::keyClick(Form1, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(Form1, Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(opened, 2);
    QTest::keyClick(Form1, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(saved, 1);
    // Process: no project yet, so a save is offered first, then the render dialog shows.
    EXPECT_TRUE(whileShown(Form5, [] { QTest::keyClick(Form1, Qt::Key_S, Qt::ControlModifier); }, [] {}));
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(test::TakeMessages(), QStringList{"Необходимо сперва сохранить проект!"});
    QTest::keyClick(Form1, Qt::Key_F1);
    QTest::keyClick(Form1, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(shellOpened(), (QStringList{dir + "/Lensfold.chm", "file://" + dir + "/Lensfold-help.html"}));
    SetOpenDialogHook(nullptr);
    SetSaveDialogHook(nullptr);
    SetShellOpenHook(nullptr);
    EXPECT_TRUE(OPENED);  // none of it touched the video
}

TEST_F(MainWindow, VolumeBarSetsBothChannels) {
    const struct { int bar; std::uint32_t channel; } cases[] = {{10, 65535}, {5, 32767}, {0, 0}, {1, 6553}};
    for (const auto &c : cases) {
        Form1->TrackBar1->setValue(c.bar);
        Form1->TrackBar1Change(nullptr);
        std::uint32_t v = 0;
        waveOutGetVolume(0, &v);
        EXPECT_EQ(v, c.channel * 0x10001u) << c.bar;
    }
}

TEST_F(MainWindow, OpeningAVideoResetsTheZoomAndClearsThePoints) {
    openPlaying(test::Video(smallVideo()));
    Form1->Pause1Click(nullptr);
    Form1->FormMouseWheel(Qt::NoModifier, -600);
    XX = 20;
    ASSERT_FALSE(IsEmptyTable(table()));
    Form2->hide();

    const QString second = test::Video({.width = 160, .height = 90, .fps = 30, .seconds = 3, .audioCodec = ""});
    open(second);
    EXPECT_TRUE(OPENED);
    EXPECT_FALSE(PAUSED);
    EXPECT_TRUE(IsEmptyTable(table()));
    EXPECT_EQ(SCALE, 100);
    EXPECT_EQ(XX, 50);
    EXPECT_EQ(YY, 50);
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_EQ(Form1->windowTitle(), "Lensfold - " + second);
    EXPECT_EQ(Form1->StatusBar1->PanelText(0), "Продолжительность: 0:00:03");
    EXPECT_EQ(Form1->StatusBar1->PanelText(2), "160x90@30");
    EXPECT_EQ(RESULT_WIDTH, 160);
    EXPECT_EQ(RESULT_HEIGHT, 90);
    EXPECT_EQ(SourceFile, second);
    EXPECT_EQ(Form1->ProgressBar1->Max(), 3);
    EXPECT_EQ(CoInitializeCount(), 1);  // the first video's graph was torn down

    Form1->Timer2Timer(nullptr);  // the panel takes the video's aspect
    EXPECT_EQ(Form1->Panel2->height(), 90 * Form1->Panel2->width() / 160);
}

TEST_F(MainWindow, FilesThatDoNotPlayAreReportedAndLeaveNothingOpen) {
    const QString text = dir + "/notes.txt";
    test::WriteBytes(text, "not a video\n");
    for (const QString &file : {text, dir + "/missing.mp4"}) {
        open(file);
        EXPECT_FALSE(OPENED);
        EXPECT_EQ(test::TakeMessages(), QStringList{"hdshow: unable to render " + file});
        EXPECT_EQ(CoInitializeCount(), 0);
    }
    Form1->Timer1Timer(nullptr);  // the tick does nothing without a video
    EXPECT_FALSE(Form3->isVisible());
}

TEST_F(MainWindow, SettingsAreWrittenOnCloseInTheUsersLocale) {
    const QLocale saved = UserLocale();
    SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
    Form1->Readinifile1Click(nullptr);  // no file yet
    EXPECT_EQ(NORMAL, 2.0);
    EXPECT_EQ(FFMPEG, "");

    NORMAL = 2.5;
    FFMPEG = "/opt/ffmpeg/bin/ffmpeg";
    Form1->close();
    const QByteArray ini = test::ReadBytes(dir + "/Lensfold.ini");
    EXPECT_TRUE(ini.contains("[EFFECT]\r\nNORMAL=2,5\r\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("[PATH]\r\nFFMPEG=/opt/ffmpeg/bin/ffmpeg\r\n")) << ini.toStdString();

    NORMAL = 0;
    FFMPEG.clear();
    Form1->Readinifile1Click(nullptr);
    EXPECT_EQ(NORMAL, 2.5);
    EXPECT_EQ(FFMPEG, "/opt/ffmpeg/bin/ffmpeg");
    SetUserLocale(saved);
}

// "Выход" ends the message loop at once: the window is not closed and nothing is written.
TEST_F(MainWindow, QuitEndsTheLoopWithoutTheCloseSteps) {
    QFile::remove(dir + "/Lensfold.ini");
    QTimer::singleShot(0, Form1, [] { Form1->N6->trigger(); });
    QTimer::singleShot(5000, qApp, [] { qApp->exit(1); });  // a loop that does not end fails
    EXPECT_EQ(qApp->exec(), 0);
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_FALSE(QFileInfo::exists(dir + "/Lensfold.ini"));
}

// The ini file is read first, then "ffmpeg.path", whose first line wins.
TEST_F(MainWindow, ReadsTheIniFileThenTheFfmpegPath) {
    EXPECT_EQ(TForm1().windowTitle(), "Lensfold");
    EXPECT_EQ(CurPath, TApplication::ProgramDirectory());  // where a new main window looks
    CurPath = dir;
    const QString ini = dir + "/Lensfold.ini", path = dir + "/ffmpeg.path";
    test::WriteBytes(ini, "[EFFECT]\r\nNORMAL=4\r\n[PATH]\r\nFFMPEG=/from/ini\r\n");
    Form1->ReadSettings();
    EXPECT_EQ(NORMAL, 4);
    EXPECT_EQ(FFMPEG, "/from/ini");
    test::WriteBytes(path, "\xEF\xBB\xBF/from/path file\r\nsecond line\r\n");
    Form1->ReadSettings();
    EXPECT_EQ(FFMPEG, "/from/path file");
    test::WriteBytes(path, "");  // no line: the ini file's path stands
    Form1->ReadSettings();
    EXPECT_EQ(FFMPEG, "/from/ini");
    test::WriteBytes(ini, "[EFFECT]\r\nNORMAL=fast\r\n");  // no float, no path: the defaults
    Form1->ReadSettings();
    EXPECT_EQ(NORMAL, 2.0);
    EXPECT_EQ(FFMPEG, "");
    QFile::remove(ini);
    QFile::remove(path);
    NORMAL = 7;
    FFMPEG = "x";
    Form1->ReadSettings();
    EXPECT_EQ(NORMAL, 2.0);
    EXPECT_EQ(FFMPEG, "");
}

}  // namespace
}  // namespace lensfold
