// Playing the selected movie: building and tearing down its graph, the one-second refresh that
// writes position and volume back into the movie's record, the position bar, the keys and the
// wheel.
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include "platform/files/FileNames.h"
#include "platform/media/PlaybackHelpers.h"
#include "platform/media/WaveVolume.h"
#include "platform/shell/Shell.h"
#include "platform/text/FloatText.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TStatusBar.h"
#include "tabs/Globals.h"
#include "tabs/PlaybackNumbers.h"
#include "tabs/TTabControl.h"
#include "tabs/MainWindow.h"
#include "toolkit/text/TextFunctions.h"
#include "toolkit/about/AboutBox.h"

namespace flipdeck {

namespace {
using media::kUnitsPerSecond;

// Whole seconds as movie-time text in the Sek form, used by the status panels and the bar's hint.
UnicodeString timeText(int seconds) { return GetTimeForMovie(seconds, TimeTextForm::Sek); }
}  // namespace

// Releases the video window, seeking, event, control and graph interfaces together. Every failure
// after the graph exists comes through here, and so does Stop1Click after it stops the graph.
void TForm1::releaseGraph() {
    ReleaseGraphInterfaces(pVidWin, g_pSeek, pEvent, pControl, pGraph);
}

// Fills all of Panel1 with the video; without a video window it does nothing.
void TForm1::placeVideoWindow() {
    if (pVidWin) pVidWin->SetWindowPosition(0, 0, Panel1->width(), Panel1->height());
}

// An absolute position from the start: 90 seconds becomes 90 * kUnitsPerSecond units.
void TForm1::seekToSeconds(long long seconds) { media::SeekAbsolute(g_pSeek, seconds * kUnitsPerSecond); }

// Plays the movie of the selected movie tab: it finds the record, builds and runs the graph, then
// restores the record's speed, position and volume. CURRENT stays -1 until a record matches, so
// after an early return no row is current.
void TForm1::Play2Click(QObject *) {
    Stop1Click(this);  // every caller has torn down already; a graph is never left behind
    CURRENT = -1;
    if (ELEMENTS == 0) {
        Panel1->hide();
        return;
    }
    const UnicodeString group = selectedGroup();
    const int wanted = TabControl1->TabIndex();
    int count = 0;
    // The tab index counts only the records of the selected group, in table order. With the group
    // on rows 0, 2 and 5 and tab 2 wanted, CURRENT becomes 5, and the loop ends.
    for (int r = 0; r < ELEMENTS && CURRENT < 0; ++r) {
        if (StringGrid1.Cell(0, r) != group) continue;
        if (count == wanted) CURRENT = r;
        ++count;
    }
    // No tab is selected (index -1), or the index goes past the group's records.
    if (CURRENT < 0) {
        Panel1->hide();
        return;
    }
    const UnicodeString path = StringGrid1.Cell(1, CURRENT);
    // A message box runs the event loop, where the next hand-over may already build another
    // movie: every failure settles its own state before it shows its message.
    if (!IsExistingFile(path)) {
        Panel1->hide();
        ShowMessage(QStringLiteral("Файл не найден: ") + ShownFileName(path));
        return;
    }

    if (const media::GraphStart start = media::StartFilterGraph(pGraph, hr); start != media::GraphStart::Started) {
        ShowMessage(start == media::GraphStart::NoComLibrary ? QStringLiteral("hdshow: CoInitialize() failure\n")
                                                             : QStringLiteral("hdshow: CoCreateInstance() failure\n"));
        return;
    }
    // Control and events are required: without either one, the graph is released before the
    // message is shown.
    hr = pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&pControl));
    if (FAILED(hr)) {
        releaseGraph();
        ShowMessage(QStringLiteral("hdshow: unable to obtain IMediaControl interface\n"));
        return;
    }
    hr = pGraph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void **>(&pEvent));
    if (FAILED(hr)) {
        releaseGraph();
        ShowMessage(QStringLiteral("hdshow: unable to obtain IMediaEvent interface\n"));
        return;
    }
    // Seeking is optional; g_pSeek is tested before it is used for duration and rate.
    pGraph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void **>(&g_pSeek));
    // The render result is checked only after the panel is shown and the video window is attached
    // to it.
    hr = pGraph->RenderFile(path, nullptr);
    Panel1->show();
    if (SUCCEEDED(pGraph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void **>(&pVidWin)))) {
        pVidWin->put_Owner(Panel1);
        pVidWin->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
        placeVideoWindow();
    }
    if (FAILED(hr)) {
        releaseGraph();
        ShowMessage(QStringLiteral("hdshow: unable to render ") + ShownFileName(path));
        return;
    }
    // OPENED is set even when Run fails, so a later Stop1Click still stops and releases this
    // graph.
    hr = pControl->Run();
    PAUSED = false;
    OPENED = true;
    if (FAILED(hr)) {
        ShowMessage(QStringLiteral("hdshow: unable to run ") + ShownFileName(path));
        return;
    }

    // Without seeking the duration stays 0, so column 4 and the bar's maximum become 0. A duration
    // of 5400.7 seconds in units is truncated to 5400.
    LONGLONG duration = 0;
    if (g_pSeek) g_pSeek->GetDuration(&duration);
    const int seconds = static_cast<int>(duration / kUnitsPerSecond);
    StringGrid1.SetCell(4, CURRENT, QString::number(seconds));
    ProgressBar1->SetMax(seconds);
    // Column 6 holds speed x 10; missing text counts as 10, which gives a rate of 1.0. Column 5 is
    // the resume second (default 0), and column 7 is volume percent (default 50).
    if (g_pSeek) g_pSeek->SetRate(RecordNumber(StringGrid1.Cell(6, CURRENT), 10) * 0.1);
    seekToSeconds(RecordNumber(StringGrid1.Cell(5, CURRENT), 0));
    waveOutSetVolume(0, StartVolume(RecordNumber(StringGrid1.Cell(7, CURRENT), 50)));
    TabsChanged();  // its duration, and that it plays
}

void TForm1::Stop1Click(QObject *) {
    // A second call returns at once, because OPENED is already false.
    if (!OPENED) return;
    if (pControl) pControl->Stop();
    releaseGraph();
    OPENED = false;
}

void TForm1::Init1Click(QObject *) {
    OPENED = false;
    for (int i = 0; i < 5; ++i) StatusBar1->SetPanelText(i, {});
    TabControl1->ClearTabs();
    ProgressBar1->setValue(0);
    Panel1->hide();
}

void TForm1::Timer1Timer(QObject *) {
    // Info1Click runs first and writes the current position into column 5, so the check below
    // compares the current second.
    if (!OPENED) return;
    Info1Click(Timer1);
    // A minute of playing at a high speed is minutes of film: the film's own time bounds
    // what a crash may lose as well.
    if (CURRENT >= 0 && CURRENT < ELEMENTS &&
        (StringGrid1.Cell(1, CURRENT) != savedPath_ ||
         std::abs(RecordNumber(StringGrid1.Cell(5, CURRENT), 0) - savedSecond_) >= kSaveEveryFilmSeconds))
        saveInPassing();
}

void TForm1::Info1Click(QObject *) {
    if (!OPENED || CURRENT < 0 || CURRENT >= ELEMENTS) return;
    // Column 5 follows the graph each tick. Volume is read back from the output into column 7, so
    // a change made outside the wheel is still kept.
    const int s = static_cast<int>(media::CurrentPosition(g_pSeek) / kUnitsPerSecond);
    StringGrid1.SetCell(5, CURRENT, QString::number(s));
    setWindowTitle(QStringLiteral("Flipdeck - [") + INSTANCE + QStringLiteral("] -") + ShownFileName(StringGrid1.Cell(1, CURRENT)));
    const int duration = RecordNumber(StringGrid1.Cell(4, CURRENT), 0);
    const int at = RecordNumber(StringGrid1.Cell(5, CURRENT), 0);
    StatusBar1->SetPanelText(0, QStringLiteral("Продолжительность: ") + timeText(duration));
    StatusBar1->SetPanelText(1, QStringLiteral("Текущее положение: ") + timeText(at));
    // Remaining time is column 4 minus column 5: 5400 and 1200 show 4200 seconds.
    StatusBar1->SetPanelText(2, QStringLiteral("Осталось: ") + timeText(duration - at));
    StatusBar1->SetPanelText(3, QStringLiteral("Скорость: ") + FloatToStr(RecordNumber(StringGrid1.Cell(6, CURRENT), 10) * 0.1));
    // Clamped so that a 0 maximum or a position past the duration keeps the bar in range.
    ProgressBar1->setValue(std::clamp(s, 0, ProgressBar1->Max()));
    std::uint32_t volume = 0;
    waveOutGetVolume(0, &volume);
    const int p = media::WaveVolumePercent(volume);
    StringGrid1.SetCell(7, CURRENT, QString::number(p));
    StatusBar1->SetPanelText(4, QStringLiteral("Громкость: ") + QString::number(p));
}

void TForm1::FormResize(QObject *) {
    if (OPENED) placeVideoWindow();
}

// The bar's whole width stands for its maximum.
long long TForm1::barSecondAt(int x) const {
    // Callers act only on a result of 0 or more.
    return media::BarValueAt(ProgressBar1->Max(), x, ProgressBar1->width(), media::BarSpan::Width);
}

void TForm1::ProgressBar1MouseDown(Qt::MouseButton, int x, int) {
    // Seeking needs an open movie; the hint on mouse move works without one.
    if (const long long second = barSecondAt(x); OPENED && second >= 0) seekToSeconds(second);
}

void TForm1::ProgressBar1MouseMove(int x, int) {
    if (const long long second = barSecondAt(x); second >= 0) ProgressBar1->SetHint(timeText(static_cast<int>(second)));
}

void TForm1::Play1Click(QObject *) {
    // Play1Click and pause1Click act only on an open movie in the opposite state, so PAUSED always
    // matches the last command given to the graph.
    if (OPENED && PAUSED) {
        pControl->Run();
        PAUSED = false;
    }
}

void TForm1::pause1Click(QObject *) {
    if (OPENED && !PAUSED) {
        pControl->Pause();
        PAUSED = true;
    }
}

bool TForm1::ApplicationEvents1Message(int key) {
    // Space is passed on while Edit1 is shown, so a name being typed keeps its spaces. Otherwise
    // Space is consumed even with no movie open.
    if (key != Qt::Key_Space || !Edit1->isHidden()) return false;
    if (OPENED) {
        if (PAUSED) {
            pControl->Run();
            PAUSED = false;
        } else {
            pControl->Pause();
            PAUSED = true;
        }
    }
    return true;
}

void TForm1::Rewind1Click(QObject *) {
    Stop1Click(this);
    // Stopping first, then zeroing column 5, makes Play2Click's restore seek to second 0.
    if (CURRENT >= 0 && CURRENT < ELEMENTS) StringGrid1.SetCell(5, CURRENT, QStringLiteral("0"));
    Play2Click(this);
}

void TForm1::Previousmovie1Click(QObject *) { playNeighbourMovie(-1); }

void TForm1::Nextmovie1Click(QObject *) { playNeighbourMovie(1); }

void TForm1::playNeighbourMovie(int step) {
    if (!OPENED) return;
    Stop1Click(this);
    const int n = TabControl1->Count();
    // Past either end the row of movie tabs continues at the other.
    TabControl1->SetTabIndex(n > 0 ? ((TabControl1->TabIndex() + step) % n + n) % n : -1);
    Play2Click(this);
}

void TForm1::ApplicationEvents1ShortCut(int letter) {
    // No letter acts while Edit1 is shown.
    if (!Edit1->isHidden()) return;
    // Run after the key's own delivery, as a menu command would be.
    switch (letter) {
    case 'N': QTimer::singleShot(0, this, Guarded([this] { Nextmovie1Click(this); })); break;
    case 'P': QTimer::singleShot(0, this, Guarded([this] { Previousmovie1Click(this); })); break;
    case 'R': QTimer::singleShot(0, this, Guarded([this] { Rewind1Click(this); })); break;
    case 'O': QTimer::singleShot(0, this, Guarded([this] { Open1Click(this); })); break;
    default: break;
    }
}

void TForm1::FormMouseWheel(Qt::KeyboardModifiers shift, int wheelDelta, bool &handled) {
    // WHEEL_BUSY makes a turn that arrives while another is being handled do nothing.
    if (!OPENED || WHEEL_BUSY || CURRENT < 0) return;
    WHEEL_BUSY = true;
    // Notches are used for volume only; speed takes the raw delta.
    const int n = wheelDelta / 120;
    if (shift & Qt::ControlModifier) {
        // For example, speed 10 and one notch up gives 11, a rate of 1.1. The rate is set between
        // Pause and Run, so afterwards the movie plays even if it was paused.
        const int speed = SpeedAfterWheel(RecordNumber(StringGrid1.Cell(6, CURRENT), 10), wheelDelta);
        StringGrid1.SetCell(6, CURRENT, QString::number(speed));
        StatusBar1->SetPanelText(3, QStringLiteral("Speed: ") + FloatToStr(speed * 0.1));
        if (!PAUSED) {
            pControl->Pause();
            PAUSED = true;
        }
        if (g_pSeek) g_pSeek->SetRate(speed * 0.1);
        pControl->Run();
        PAUSED = false;
    }
    // Both modifiers can apply in one turn.
    if (shift & Qt::ShiftModifier) {
        std::uint32_t volume = 0;
        waveOutGetVolume(0, &volume);
        // A left channel of 32767 is 49.9992 percent; one notch adds 1, which rounds to 51.
        // StepVolume then sets 51 percent on both channels.
        const int p = VolumeAfterWheel(volume, n);
        StringGrid1.SetCell(7, CURRENT, QString::number(p));
        StatusBar1->SetPanelText(4, QStringLiteral("Volume: ") + QString::number(p));
        waveOutSetVolume(0, StepVolume(p));
    }
    handled = true;
    TabsChanged();
    WHEEL_BUSY = false;
}

void TForm1::Help1Click(QObject *) {
    // The compiled help when it is installed beside the program, otherwise the shipped page.
    const UnicodeString chm = CurPath + QStringLiteral("/Flipdeck.chm");
    ShellOpen(QFileInfo::exists(chm) ? chm : CurPath + QStringLiteral("/Flipdeck-help.html"));
}

void TForm1::About1Click(QObject *) { AboutBox->exec(); }

}  // namespace flipdeck
