// Playing the selected movie from its record, the refresh that writes it back, the keys, the
// wheel, previous/next/rewind and the hand-over reader of the running copy.
#include <QKeyEvent>
#include <QWheelEvent>
#include <QLineEdit>
#include <QTest>

#include <unistd.h>

#include "form_fixture.h"
#include "platform/files/FileNames.h"
#include "platform/media/PlaybackHelpers.h"
#include "platform/media/WaveVolume.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "platform/text/FloatText.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TStatusBar.h"
#include "tabs/HandOver.h"
#include "tabs/KeyPositions.h"
#include "tabs/PlaybackNumbers.h"

using namespace flipdeck_test;
using namespace std::chrono_literals;

namespace {
// Group name used for records without a group; in a request a group of "-" becomes this name.
const QString kUngrouped = QStringLiteral("Без разделения");

// Playback rate from the global seeking interface, where 1.0 is normal speed; it starts at zero in
// case the call writes nothing.
double rate() {
    double r = 0;
    g_pSeek->GetRate(&r);
    return r;
}
// The seeking interface counts position in 100-nanosecond units, so dividing by 1e7 gives seconds:
// 50,000,000 units read as 5.0.
double seconds() {
    LONGLONG p = 0;
    g_pSeek->GetCurrentPosition(&p);
    return p / 1e7;
}
// Volume of wave-out device 0, as one 32-bit value with a 16-bit level for each channel.
std::uint32_t volume() {
    std::uint32_t v = 0;
    waveOutGetVolume(0, &v);
    return v;
}
}  // namespace

// Speeds are in tenths, so 10 plays at rate 1.0 and 20 at 2.0; each 120 of wheel delta is one
// step. Below 20 a step is 1, from 20 to 50 it is 5, and above 50 it is 10, held within 5..100. A
// value off that grid moves to the next grid point: 51 down gives 50, not 41. A delta of 60 is
// less than a step and leaves 10 at 10, yet 4 is still raised to the minimum of 5.
TEST(WheelSteps, SpeedTable) {
    const struct {
        int from, delta, to;
    } cases[] = {
        {19, 120, 20}, {20, 120, 25}, {45, 120, 50}, {49, 120, 50}, {50, 120, 60}, {100, 120, 100},
        {10, 240, 12}, {19, 360, 20}, {30, 360, 45},
        {50, -120, 45}, {21, -120, 20}, {20, -120, 19}, {5, -120, 5}, {51, -120, 50}, {60, -120, 50},
        {100, -240, 80}, {10, 60, 10}, {4, 60, 5},
    };
    // The failure message names the starting speed and the delta, so a wrong case in the table can
    // be found.
    for (const auto &c : cases) EXPECT_EQ(SpeedAfterWheel(c.from, c.delta), c.to) << c.from << " " << c.delta;
}

// A percentage becomes one 16-bit level copied into both channels, since multiplying by 0x10001
// repeats it in the high half. The start and step conversions can differ by one unit, 37355
// against 37354 for 57, and reading the step value back gives 57 again.
TEST(WheelSteps, VolumeConversions) {
    EXPECT_EQ(StartVolume(50), 32767u * 0x10001u);
    EXPECT_EQ(StartVolume(57), 37355u * 0x10001u);
    EXPECT_EQ(StepVolume(57), 37354u * 0x10001u);
    EXPECT_EQ(StartVolume(100), 0xFFFFFFFFu);
    EXPECT_EQ(StepVolume(100), 0xFFFFFFFFu);
    EXPECT_EQ(StartVolume(250), 0xFFFFFFFFu) << "a percentage from the command line is held within 0..100";
    EXPECT_EQ(StartVolume(-5), 0u);
    EXPECT_EQ(media::WaveVolumePercent(37354u * 0x10001u), 57);
    // The wheel holds volume within 0..100: a step up from full stays at 100, a step down from
    // zero stays at 0, and 57 up one step gives 58.
    EXPECT_EQ(VolumeAfterWheel(0xFFFFFFFFu, 1), 100);
    EXPECT_EQ(VolumeAfterWheel(0, -1), 0);
    EXPECT_EQ(VolumeAfterWheel(StepVolume(57), 1), 58);
}

// Scan code 57 maps to 'N' whether the key arrives as Latin N or as a Cyrillic letter, while Key_N
// on scan code 46 maps to 0. The key's position decides, not the layout. With scan code 0 the key
// code is used instead: O maps to 'O' and X to 0.
TEST(LetterKeys, ToldByKeyPositionNotByLayout) {
    const struct {
        unsigned scanCode;
        int key;
        int letter;
    } cases[] = {
        {57, Qt::Key_N, 'N'}, {57, 0x0442 /* Cyrillic te, same key */, 'N'}, {33, 0x0437, 'P'},
        {27, 0x043A, 'R'}, {32, 0x0449, 'O'}, {46, Qt::Key_N, 0} /* N elsewhere on the keyboard */,
        {0, Qt::Key_O, 'O'}, {0, Qt::Key_X, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(LetterOfKey(c.scanCode, c.key), c.letter) << c.scanCode;
}

// A path with no record plays from 0 s at speed 10 and volume 50. The 20-second length goes into
// column 4 and also becomes the progress bar's maximum.
TEST_F(FormTest, NewRecordPlaysFromTheStartAtNormalSpeed) {
    const QString m = Movie("new.mp4");
    Start({"-", m});
    ASSERT_TRUE(OPENED);
    EXPECT_DOUBLE_EQ(rate(), 1.0);
    EXPECT_LT(seconds(), 0.5);
    EXPECT_EQ(volume(), 32767u * 0x10001u);
    EXPECT_EQ(Cell(4, CURRENT), "20");
    EXPECT_EQ(form->ProgressBar1->maximum(), 20);
    EXPECT_TRUE(form->Panel1->isVisibleTo(form.get()));
}

// The record gives position 5 s, speed 15 (rate 1.5) and volume 57. The Russian locale gives the
// Russian status texts and the comma in "1,5".
TEST_F(FormTest, PlaysFromTheRecordAndWritesItBack) {
    SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
    const QString m = Movie("resume.mp4");
    WriteTabsFile({"1", "0", kUngrouped + "\t0", kUngrouped + "\t" + m + "\t5\t15\t57"});
    Start();
    ASSERT_TRUE(OPENED);
    EXPECT_NEAR(seconds(), 5.0, 0.3);
    EXPECT_DOUBLE_EQ(rate(), 1.5);
    EXPECT_EQ(volume(), 37355u * 0x10001u);

    // The record is written back only by the periodic refresh, so the test waits until column 5
    // reaches 7 s, about two seconds of playing.
    ASSERT_TRUE(test::WaitFor([&] { return Cell(5, CURRENT).toInt() >= 7; }, 5s)) << "the refresh writes the position";
    EXPECT_EQ(form->windowTitle(), "Flipdeck - [" + instance + "] -" + m);
    EXPECT_EQ(form->StatusBar1->PanelText(0), "Продолжительность: 0:00:20 (20 сек)");
    EXPECT_TRUE(form->StatusBar1->PanelText(1).startsWith("Текущее положение: 0:00:0"));
    EXPECT_TRUE(form->StatusBar1->PanelText(2).startsWith("Осталось: 0:00:1"));
    EXPECT_EQ(form->StatusBar1->PanelText(3), "Скорость: 1,5");
    EXPECT_EQ(form->StatusBar1->PanelText(4), "Громкость: 57");
    EXPECT_EQ(Cell(7, CURRENT), "57");

    // A volume changed outside the program is recorded too.
    waveOutSetVolume(0, StepVolume(20));
    // Info1Click reads the device volume again, so a level set from outside replaces the recorded
    // 57 with 20.
    form->Info1Click(nullptr);
    EXPECT_EQ(Cell(7, CURRENT), "20");

    // The position bar seeks to the clicked second.
    form->ProgressBar1->resize(200, 17);
    // A click at x = 150 on a bar 200 wide with maximum 20 seeks to 150 / 200 × 20 = 15 s.
    form->ProgressBar1MouseDown(Qt::LeftButton, 150, 5);
    EXPECT_NEAR(seconds(), 15.0, 0.3);
    // Moving the mouse to x = 50 shows 50 / 200 × 20 = 5 s in the tooltip, without seeking.
    form->ProgressBar1MouseMove(50, 5);
    EXPECT_EQ(form->ProgressBar1->toolTip(), "0:00:05 (5 сек)");
    // The locale is set back so later tests get the default texts.
    SetUserLocale(QLocale::system());
}

// A missing file gives one message and opens nothing. The selection stays on record 0 and the
// video panel stays hidden.
TEST_F(FormTest, MissingFileIsReportedAndStaysSelected) {
    WriteTabsFile({"1", "0", kUngrouped + "\t0", kUngrouped + "\t/nowhere/x.mkv\t1\t10\t50"});
    Start();
    EXPECT_EQ(test::TakeMessages(), QStringList{"Файл не найден: /nowhere/x.mkv"});
    EXPECT_FALSE(OPENED);
    EXPECT_EQ(CURRENT, 0);
    EXPECT_FALSE(form->Panel1->isVisibleTo(form.get()));
}

// A file that exists but cannot be rendered fails while the graph is built. The message comes from
// that build, and COM is uninitialised as often as it was initialised.
TEST_F(FormTest, NotAMovieIsReportedByTheBuild) {
    const QString bad = folder + "/bad.mkv";
    test::WriteBytes(bad, "not a movie");
    Start({"-", bad});
    EXPECT_EQ(test::TakeMessages(), QStringList{"hdshow: unable to render " + bad});
    EXPECT_FALSE(OPENED);
    EXPECT_EQ(CoInitializeCount(), 0) << "a failed build uninitialises what it initialised";
}

// With the tab control focused, Space toggles pause. While a name is being edited, Space goes into
// the edit instead: the cursor sits after "a", so the text becomes "a b" and playback keeps
// running.
TEST_F(FormTest, SpaceKeyPausesUnlessRenaming) {
    const QString m = Movie("space.mp4");
    Start({"Комедии", m});
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(OPENED);
    QTest::keyClick(form->TabControl2, Qt::Key_Space);
    EXPECT_TRUE(PAUSED);
    QTest::keyClick(form->TabControl2, Qt::Key_Space);
    EXPECT_FALSE(PAUSED);

    form->Rename1Click(nullptr);
    form->Edit1->setText("ab");
    form->Edit1->setCursorPosition(1);
    QTest::keyClick(form->Edit1, Qt::Key_Space);
    EXPECT_FALSE(PAUSED);
    EXPECT_EQ(form->Edit1->text(), "a b");
    // Escape ends the rename so the edit does not stay open after the test.
    form->Edit1KeyDown(Qt::Key_Escape);
}

// The start speed is 19 and the volume 100. The movie is paused first to show that a speed step
// resumes it.
TEST_F(FormTest, WheelStepsSpeedAndVolume) {
    const QString m = Movie("wheel.mp4");
    Start({"-", m, "19", "100"});
    ASSERT_TRUE(OPENED);
    form->pause1Click(nullptr);
    bool handled = false;
    form->FormMouseWheel(Qt::ControlModifier, 120, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(Cell(6, CURRENT), "20");
    EXPECT_DOUBLE_EQ(rate(), 2.0);
    EXPECT_FALSE(PAUSED) << "a speed step leaves the movie running";
    form->FormMouseWheel(Qt::ControlModifier, 120, handled);
    EXPECT_EQ(Cell(6, CURRENT), "25");
    // The speed text goes through FloatToStr, so its decimal separator follows the current locale.
    EXPECT_EQ(form->StatusBar1->PanelText(3), "Speed: " + FloatToStr(2.5));

    // Shift alone steps the volume; volume is already at 100 and stays there, at full level on
    // both channels.
    form->FormMouseWheel(Qt::ShiftModifier, 120, handled);
    EXPECT_EQ(Cell(7, CURRENT), "100");
    EXPECT_EQ(volume(), 0xFFFFFFFFu);
    // Both modifiers on the same turn change both values: volume goes from 100 to 98 and speed
    // from 25 to 20.
    form->FormMouseWheel(Qt::ShiftModifier | Qt::ControlModifier, -240, handled);
    EXPECT_EQ(Cell(7, CURRENT), "98");
    EXPECT_EQ(Cell(6, CURRENT), "20");
    EXPECT_EQ(form->StatusBar1->PanelText(4), "Volume: 98");

    // A turn that no control takes reaches the window (made-up events do not travel up, so it
    // is sent to the window itself).
    QWheelEvent turn(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    // The event is sent straight to the form; the window's own wheel handling raises speed from 20
    // to 25.
    QCoreApplication::sendEvent(form.get(), &turn);
    EXPECT_EQ(Cell(6, CURRENT), "25");
    // The speed is turned back down to 20, the value checked once the movie is stopped.
    form->FormMouseWheel(Qt::ControlModifier, -120, handled);

    // Once stopped, the wheel is not handled and the recorded speed stays at 20.
    form->Stop1Click(nullptr);
    handled = false;
    form->FormMouseWheel(Qt::ControlModifier, 120, handled);
    EXPECT_FALSE(handled) << "nothing open, nothing done";
    EXPECT_EQ(Cell(6, CURRENT), "20");
}

// The three records start at 4, 6 and 8 seconds, so the position after a move shows which record
// was loaded.
TEST_F(FormTest, PreviousNextAndRewind) {
    const QString a = Movie("a.mp4"), b = Movie("b.mp4"), c = Movie("c.mp4");
    WriteTabsFile({"1", "0", kUngrouped + "\t0", kUngrouped + "\t" + a + "\t4", kUngrouped + "\t" + b + "\t6",
                   kUngrouped + "\t" + c + "\t8"});
    Start();
    // Starting selects record 0, movie a.
    ASSERT_EQ(LoadedPath(), a);
    // Previous and next wrap around the list. They change the loaded movie but leave the saved
    // selection index at 0.
    form->Previousmovie1Click(nullptr);
    EXPECT_EQ(LoadedPath(), c) << "previous on the first selects the last";
    EXPECT_EQ(CURRENTS[0], 0) << "previous and next do not write the selected-movie index";
    form->Nextmovie1Click(nullptr);
    EXPECT_EQ(LoadedPath(), a) << "next on the last selects the first";
    form->Nextmovie1Click(nullptr);
    EXPECT_EQ(LoadedPath(), b);
    // Movie b resumes at its recorded 6 s.
    EXPECT_NEAR(seconds(), 6.0, 0.3);

    // Rewind keeps the same movie, writes 0 into its position column and seeks to the start.
    form->Rewind1Click(nullptr);
    EXPECT_EQ(LoadedPath(), b);
    EXPECT_EQ(Cell(5, CURRENT), "0");
    EXPECT_LT(seconds(), 0.5);

    // The letter keys, with any modifier, and only while no name is being edited.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Key clicks are handled later through the event loop, hence the waits. Alt+N still counts as
    // next, and a bare P goes back from c to b.
    QTest::keyClick(form->TabControl2, Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(test::WaitFor([&] { return LoadedPath() == c; }, 10s));
    QTest::keyClick(form->TabControl2, Qt::Key_P);
    ASSERT_TRUE(test::WaitFor([&] { return LoadedPath() == b; }, 10s));

    // With nothing open, next does nothing.
    form->Stop1Click(nullptr);
    form->Nextmovie1Click(nullptr);
    EXPECT_FALSE(OPENED) << "next acts only while a movie is open";
}

// Drama holds one record for m at 2 s, speed 10 and volume 50.
TEST_F(FormTest, HandOverReader) {
    const QString m = Movie("handed.mp4"), other = Movie("other.mp4");
    WriteTabsFile({"2", "0", kUngrouped + "\t0", "Drama\t0", "Drama\t" + m + "\t2\t10\t50"});
    Start();
    // Column 4 of record 0 is set to 20 before any hand-over, so the later check can show that a
    // hand-over leaves it alone.
    form->StringGrid1.SetCell(4, 0, "20");
    // Writes the request into the instance block, then runs the timer handler directly, which
    // takes the request and acts on it at once.
    const auto handOver = [&](const QStringList &args) {
        ASSERT_TRUE(HandOverToRunningCopy(instance, QStringList{instance} + args));
        form->Timer2Timer(nullptr);
    };

    // An empty request loads nothing.
    handOver({});  // an empty request does nothing
    EXPECT_EQ(LoadedPath(), "");
    // A group without a path reports an empty file name and adds no record; the count stays at 1.
    handOver({"Drama"});
    EXPECT_EQ(test::TakeMessages(), QStringList{"File not found: "});
    EXPECT_EQ(ELEMENTS, 1);

    // Every field is given: seek to 9 s, speed 20 (rate 2.0) and volume 40. The existing record of
    // m is used and its column 4 is not rewritten.
    handOver({"Drama", m, "20", "40", "9"});
    ASSERT_TRUE(OPENED);
    EXPECT_EQ(SelectedGroup(), "Drama");
    EXPECT_EQ(LoadedPath(), m);
    EXPECT_NEAR(seconds(), 9.0, 0.3);
    EXPECT_DOUBLE_EQ(rate(), 2.0);
    EXPECT_EQ(Cell(4, 0), "20");
    EXPECT_TRUE(test::TakeMessages().isEmpty());

    // Exact comparisons: another letter case is another group and another record.
    handOver({"drama", other});
    EXPECT_EQ(GroupTabs(), (QStringList{kUngrouped, "Drama", "drama"}));
    EXPECT_EQ(SelectedGroup(), "drama");
    EXPECT_EQ(LoadedPath(), other);
    EXPECT_EQ(form->StringGrid1.Record(1), (MovieRecord{"drama", other, "", "", "20", "0", "10", "50"}));

    // With no window to raise, the call reports failure.
    EXPECT_FALSE(BringWindowToForeground(nullptr));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Another window takes the focus first, to show that the hand-over raises the form.
    auto *elsewhere = new QWidget;  // another window has the focus
    elsewhere->show();
    elsewhere->activateWindow();
    ASSERT_TRUE(test::WaitFor([&] { return elsewhere->isActiveWindow(); }, 10s));
    // A request for m under "-" moves m's record from Drama into the ungrouped group and selects
    // tab 0. The record is not copied, and its position is reset to 0.
    handOver({"-", m});
    EXPECT_TRUE(form->isActiveWindow()) << "a hand-over brings the window to the front";
    delete elsewhere;
    EXPECT_EQ(form->TabControl2->TabIndex(), 0);
    EXPECT_EQ(Records(), (QStringList{kUngrouped + "|" + m, "drama|" + other}));
    EXPECT_EQ(Cell(5, 0), "0") << "values not given become the defaults";
    EXPECT_EQ(MovieTabs(), QStringList{"handed.mp4"});
}

// A message box runs the event loop: the next hand-over can arrive while a failed build's
// message is shown, and what that hand-over plays must survive the end of the failed build.
TEST_F(FormTest, AHandOverDuringAFailedBuildsMessageKeepsItsMovie) {
    // Record 0 points to a missing file and record 1 to a file that cannot be rendered.
    const QString good = Movie("good.mp4"), notAMovie = folder + "/text.mp4";
    test::WriteBytes(notAMovie, "not a movie");
    WriteTabsFile({"1", "0", kUngrouped + "\t0", kUngrouped + "\t" + folder + "/missing.mp4", kUngrouped + "\t" + notAMovie});
    Start();
    // Clears the message from the start, which selects the missing record 0.
    test::TakeMessages();
    for (int tab : {0, 1}) {  // a missing file, a file that is no movie
        bool nested = false;
        // The first message box of each click runs a nested hand-over of the good movie before it
        // returns.
        SetMessageHook([&](MessageKind, const QString &) {
            if (!nested) {
                nested = true;
                // The request goes into the block, and the timer handler inside the message box
                // plays it.
                HandOverToRunningCopy(instance, QStringList{instance, "-", good});
                form->Timer2Timer(nullptr);
            }
            return MessageAnswer::Ok;
        });
        // Clicking the bad record fails. The message hook then opens the good movie, and that
        // movie must still be open once the failed attempt unwinds.
        ClickMovie(tab);
        // Puts the message recorder back in place of the hook before the next pass.
        test::InstallMessageRecorder();
        EXPECT_TRUE(nested);
        ASSERT_TRUE(OPENED) << tab;
        EXPECT_EQ(LoadedPath(), good);
        // The failed build must not release the graph that the nested hand-over built.
        ASSERT_NE(pControl, nullptr) << tab;
        EXPECT_TRUE(form->Panel1->isVisibleTo(form.get())) << tab;
        form->pause1Click(nullptr);
        EXPECT_TRUE(PAUSED);
    }
}

namespace {
// A static list of the paths passed to the shell hook, kept across calls.
QStringList &opened() {
    static QStringList list;
    return list;
}
// Stands in for the shell open: it records the path and reports success.
bool recordOpen(const UnicodeString &what) {
    opened() << what;
    return true;
}
}  // namespace

TEST_F(FormTest, HelpOpensTheHelpFileBesideTheProgram) {
    Start();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    SetShellOpenHook(&recordOpen);
    // Before Flipdeck.chm exists the menu item opens the HTML page beside the program; F1, pressed
    // after the file is written, opens the .chm.
    form->Help1Click(nullptr);
    test::WriteBytes(folder + "/Flipdeck.chm", "help");
    QTest::keyClick(form.get(), Qt::Key_F1);
    // The hook is reset so later tests use the real shell open.
    SetShellOpenHook(nullptr);
    EXPECT_EQ(opened(), (QStringList{folder + "/Flipdeck-help.html", folder + "/Flipdeck.chm"}));
    EXPECT_TRUE(QFile::exists(qEnvironmentVariable("BUNDLE_BIN_DIR") + "/Flipdeck-help.html"))
        << "the help page is shipped into the program directory";
    EXPECT_TRUE(test::TakeMessages().isEmpty());
}

// At ten times the normal speed a minute of playing is ten minutes of film: the tabs file is
// written often enough that the saved position never lags far behind the film's.
TEST_F(FormTest, AFastMovieIsSavedByItsFilmTimeToo) {
    // The video is 240 seconds at 10 fps, with no audio track; speed 100 plays it at ten times
    // normal.
    test::VideoSpec spec;
    spec.width = 160;
    spec.height = 120;
    spec.fps = 10;
    spec.seconds = 240;
    spec.audioCodec = "";
    const QString path = folder + "/fast.mp4";
    ASSERT_TRUE(QFile::copy(test::Video(spec), path));
    Start({"Быстрые", path, "100"});
    ASSERT_TRUE(OPENED);
    const QString file = TabsFileName(folder, instance);
    // Reads the saved position, column 5, of this path from the tabs file. It gives 0 while the
    // file or its record does not exist yet.
    const auto savedSecond = [&] {
        if (!QFile::exists(file)) return 0;
        for (const MovieRecord &r : ReadTabsLines(ReadTabsFile()).records)
            if (r[1] == path) return r[5].toInt();
        return 0;
    };
    int worst = 0;
    // At each poll it measures how far the saved second lags behind the shown one, until film time
    // reaches 200 s, which takes about 20 s of clock time at this speed.
    ASSERT_TRUE(test::WaitFor([&] {
        const int now = Cell(5, CURRENT).toInt();
        worst = std::max(worst, now - savedSecond());
        return now >= 200;
    }, 180s)) << "the movie plays on (" << Cell(5, CURRENT).toStdString() << ")";
    // Under a minute and a half of film: the bound, and the film of a few late refreshes on a
    // slow machine (saved by the clock only, it lags three minutes behind at the end).
    EXPECT_LE(worst, 90);
}

// A movie whose name is not UTF-8, from the command line and from a later start: found and
// played by its bytes, shown with U+FFFD in its tab, the window title and a message, and kept
// apart from one that differs only in that byte.
TEST_F(FormTest, AMovieWhoseNameIsNotUtf8PlaysUnderAReadableName) {
    // Two names that differ in one byte, neither valid UTF-8.
    const QByteArray film = QFile::encodeName(folder) + "/film\xe9.mp4", twin = QFile::encodeName(folder) + "/film\xe8.mp4";
    const QString shown = folder + QStringLiteral("/film\uFFFD.mp4");
    // The odd name is a symlink to an ordinary video, so only its name is unusual.
    ASSERT_EQ(::symlink(QFile::encodeName(Movie("source.mp4")).constData(), film.constData()), 0);
    // FileNameFromBytes turns the raw bytes into the path string the program takes.
    Start({"Фильмы", FileNameFromBytes(film)});
    ASSERT_TRUE(OPENED);
    EXPECT_TRUE(test::TakeMessages().isEmpty());
    EXPECT_EQ(MovieTabs(), QStringList{QStringLiteral("film\uFFFD.mp4")});
    form->Info1Click(nullptr);
    EXPECT_EQ(form->windowTitle(), "Flipdeck - [" + instance + "] -" + shown);

    // The twin does not exist yet; the message shows the name with U+FFFD, and the twin is not
    // confused with the open film.
    ASSERT_TRUE(HandOverToRunningCopy(instance, {instance, "Фильмы", FileNameFromBytes(twin)}));
    form->Timer2Timer(nullptr);
    EXPECT_EQ(test::TakeMessages(), QStringList{"File not found: " + shown});
    // Once the twin exists, the same request opens it.
    ASSERT_EQ(::symlink(film.constData(), twin.constData()), 0);
    ASSERT_TRUE(HandOverToRunningCopy(instance, {instance, "Фильмы", FileNameFromBytes(twin)}));
    form->Timer2Timer(nullptr);
    ASSERT_TRUE(OPENED);
    EXPECT_TRUE(test::TakeMessages().isEmpty());
    // The loaded path maps back to the twin's bytes, not the film's, although both show the same
    // readable name.
    EXPECT_EQ(FileNameBytes(LoadedPath()), twin);
    // Each name gets its own tab, and both tabs read the same.
    EXPECT_EQ(MovieTabs(), (QStringList{QStringLiteral("film\uFFFD.mp4"), QStringLiteral("film\uFFFD.mp4")}));
}
