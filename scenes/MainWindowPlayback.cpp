// The main window's playback: building the graph for the chosen video, tearing it down,
// play and pause, the seeks, speed and volume, the status timer and the aspect fit.
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "platform/media/PanelShape.h"
#include "platform/media/DirectShow.h"
#include "platform/media/PlaybackHelpers.h"
#include "platform/media/WaveVolume.h"
#include "platform/text/FloatText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TStatusBar.h"
#include "scenes/Globals.h"
#include "scenes/MainWindow.h"
#include "toolkit/text/TextFunctions.h"

namespace episodra {
namespace {
using media::kUnitsPerSecond;

// The second count is narrowed to 32 bits before formatting.
UnicodeString timeText(LONGLONG seconds) {
    return GetTimeForMovie(static_cast<std::int32_t>(seconds), TimeTextForm::Sec);
}
}  // namespace

// Both Stop1Click and every failure path of Open1Click end here, so a half-built graph is dropped
// the same way as a playing one.
void TForm1::releaseGraph() {
    ReleaseGraphInterfaces(pEvent, pControl, pGraph, g_pSeek, pVidWin, pBasVid);
    OPENED = false;
}

void TForm1::Open1Click(QObject *) {
    // The name is read before any running video is stopped, and the old graph is released before
    // the new one is built.
    const UnicodeString file = OpenDialog1FileName();
    if (OPENED) Stop1Click(nullptr);

    if (const media::GraphStart start = media::StartFilterGraph(pGraph, hr); start != media::GraphStart::Started) {
        ShowMessage(start == media::GraphStart::NoComLibrary ? QStringLiteral("hdshow: CoInitialize() failure\n")
                                                             : QStringLiteral("hdshow: CoCreateInstance() failure\n"));
        return;
    }
    // Each failed step shows its own text and releases whatever was obtained so far. The returned
    // void lets each check end Open1Click in one line.
    const auto fail = [this](const char *message) {
        ShowMessage(QString::fromUtf8(message));
        releaseGraph();
    };
    hr = pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&pControl));
    if (FAILED(hr)) return fail("hdshow: unable to obtain IMediaControl interface\n");
    hr = pGraph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void **>(&pEvent));
    if (FAILED(hr)) return fail("hdshow: unable to obtain IMediaEvent interface\n");
    hr = pGraph->QueryInterface(IID_IBasicVideo, reinterpret_cast<void **>(&pBasVid));
    if (FAILED(hr)) return fail("hdshow: unable to obtain IBasicVideo interface\n");
    hr = pGraph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void **>(&g_pSeek));
    if (FAILED(hr)) return fail("Failed query interface");
    hr = pGraph->RenderFile(file, nullptr);
    if (FAILED(hr)) return fail("Failed open file");
    hr = pGraph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void **>(&pVidWin));
    if (FAILED(hr)) return fail("Failed query interface 2");
    hr = pVidWin->put_Owner(Panel3);
    // A success code other than S_OK only warns; only a failure code aborts the opening.
    if (hr != S_OK) ShowMessage(QStringLiteral("!=S_OK"));
    if (FAILED(hr)) return fail("Failed pin owner");
    hr = pVidWin->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
    if (FAILED(hr)) return fail("Failed WindowStyle");
    hr = pVidWin->SetWindowPosition(0, 0, Panel3->width(), Panel3->height());
    if (hr != S_OK) ShowMessage(QStringLiteral("!=S_OK"));

    const media::PictureSize source = media::SourceSizeOf(pBasVid);
    srcWidth = source.width;
    srcHeight = source.height;
    // When the source reports no usable frame rate, the fallback is used, and the frame seeks and
    // frame counter depend on it.
    fps = media::FrameRateOf(pBasVid, media::kFallbackFps);

    // Every new video starts at normal speed with the speed bar centred.
    speed = 1.0;
    g_pSeek->SetRate(1.0);
    TrackBar1->setValue(0);

    hr = pControl->Run();
    PAUSED = false;
    // OPENED is set before the Run result is checked. After a failed Run the graph still counts as
    // open, so Stop1Click can release it, but the duration and status panels are not filled.
    OPENED = true;
    if (FAILED(hr)) {
        ShowMessage(QStringLiteral("hdshow: unable to run ") + file);
        return;
    }

    Duration = 0;
    g_pSeek->GetDuration(&Duration);
    // Duration is in media units; whole seconds set the bar's maximum, so a 90.7 s video gives a
    // bar of 0 to 90.
    const LONGLONG seconds = Duration / kUnitsPerSecond;
    ProgressBar1->SetMax(static_cast<int>(seconds));
    StatusBar1->SetPanelText(0, QStringLiteral("Продолжительность: ") + timeText(seconds));
    // The frame rate text is cut to seven characters, e.g. "29.97002997" becomes "29.9700".
    StatusBar1->SetPanelText(2, QString::number(srcWidth) + QStringLiteral("x") + QString::number(srcHeight) +
                                    QStringLiteral("@") + FloatToStr(fps).left(7));

    setVolumeFromBar();
    BitBtn5->setText(QStringLiteral("[]"));
    N22->setText(QStringLiteral("Пауза"));
    setWindowTitle(QStringLiteral("Episodra - ") + file);
    // The fit timer resizes the window to the video's shape once playback has begun.
    media::RestartFitTimer(Timer2);
}

void TForm1::Stop1Click(QObject *) {
    if (!OPENED) return;
    pControl->Stop();
    releaseGraph();
}

void TForm1::Play1Click(QObject *) {
    // Play acts only from pause, and Pause only while playing, so BitBtn5 can toggle between them
    // on PAUSED alone.
    if (!OPENED || !PAUSED) return;
    pControl->Run();
    PAUSED = false;
    BitBtn5->setText(QStringLiteral("[]"));
    N22->setText(QStringLiteral("Пауза"));
    media::RestartFitTimer(Timer2);
}

void TForm1::Pause1Click(QObject *) {
    if (!OPENED || PAUSED) return;
    pControl->Pause();
    PAUSED = true;
    BitBtn5->setText(QStringLiteral(">"));
    N22->setText(QStringLiteral("Воспроизведение"));
}

void TForm1::BitBtn5Click(QObject *) {
    if (!OPENED) return;
    if (PAUSED)
        Play1Click(nullptr);
    else
        Pause1Click(nullptr);
}

// Every seek moves from the position the graph reports now, not from the status timer's last
// reading; a backward target stops at 0, a forward one at the last instant of the video.
void TForm1::seekBy(LONGLONG offset) {
    if (!OPENED) return;
    const LONGLONG target = media::CurrentPosition(g_pSeek) + offset;
    // The sign of the offset picks the clamp: with 30 s played, a one-minute step back targets -30
    // s and lands at 0.
    media::SeekAbsolute(g_pSeek, offset < 0 ? media::ClampToStart(target) : media::ClampBeforeEnd(target, Duration));
}

void TForm1::BitBtn1Click(QObject *) {
    if (OPENED) media::SeekAbsolute(g_pSeek, 0);
}

// The steps are one minute, one second and one frame of the current frame rate, each way.
void TForm1::BitBtn2Click(QObject *) { seekBy(-60 * kUnitsPerSecond); }
void TForm1::BitBtn3Click(QObject *) { seekBy(-kUnitsPerSecond); }
void TForm1::BitBtn4Click(QObject *) { seekBy(-media::FrameTime(fps)); }
void TForm1::BitBtn6Click(QObject *) { seekBy(media::FrameTime(fps)); }
void TForm1::BitBtn7Click(QObject *) { seekBy(kUnitsPerSecond); }
void TForm1::BitBtn8Click(QObject *) { seekBy(60 * kUnitsPerSecond); }

// The last pixel of the bar is its maximum.
LONGLONG TForm1::barSecondAt(int x) const {
    // A negative result means the point gives no bar value, and both mouse handlers skip it.
    return media::BarValueAt(ProgressBar1->Max(), x, ProgressBar1->width(), media::BarSpan::WidthLessOne);
}

void TForm1::ProgressBar1MouseDown(Qt::MouseButton, int x, int) {
    if (!OPENED) return;
    const LONGLONG seconds = barSecondAt(x);
    // Bar values are whole seconds, so a click seeks to the start of that second.
    if (seconds >= 0) media::SeekAbsolute(g_pSeek, seconds * kUnitsPerSecond);
}

void TForm1::ProgressBar1MouseMove(int x, int) {
    if (const LONGLONG seconds = barSecondAt(x); seconds >= 0) ProgressBar1->SetHint(timeText(seconds));
}

void TForm1::TrackBar1Change(QObject *) {
    const int p = TrackBar1->value();
    // Steps above the centre add 0.5 and steps below subtract 0.1. A value of 2 gives 2.0 and a
    // value of -3 gives 0.7.
    speed = p > 0 ? 1 + 0.5 * p : p < 0 ? 1 + 0.1 * p : 1.0;
    if (OPENED) {
        if (PAUSED) {
            g_pSeek->SetRate(speed);
        } else {
            pControl->Pause();
            if (g_pSeek->SetRate(speed) != S_OK) {
                ShowMessage(QStringLiteral("Error set rate"));
                TrackBar1->setValue(0);
            }
            pControl->Run();
        }
    }
    // The caption shows the computed speed even when the graph refused it; the next status tick
    // replaces it with the rate the graph reports.
    GroupBox1->setTitle(QStringLiteral("Скорость: ") + FloatToStr(speed));
}

void TForm1::setVolumeFromBar() {
    waveOutSetVolume(0, media::WaveVolumeForBar(TrackBar3->value(), 0.0100001));
}

void TForm1::TrackBar3Change(QObject *) { setVolumeFromBar(); }

void TForm1::readVolume() {
    std::uint32_t volume = 0;
    // When the level cannot be read, the caption keeps its last text.
    if (waveOutGetVolume(0, &volume) != MMSYSERR_NOERROR) return;
    GroupBox3->setTitle(QStringLiteral("Громкость: %1%").arg(media::WaveVolumePercent(volume)));
}

void TForm1::placeVideoWindow() { pVidWin->SetWindowPosition(0, 0, Panel3->width(), Panel3->height()); }

void TForm1::Timer1Timer(QObject *) {
    if (!OPENED) return;
    // The global position, which the window's own pos() would hide.
    const LONGLONG position = episodra::pos = media::CurrentPosition(g_pSeek);
    const LONGLONG seconds = position / kUnitsPerSecond;
    // Position units are ten-millionths of a second, so 5 s at 25 fps gives frame 125.
    CurFrame = static_cast<std::int64_t>(position * fps / 10000000.0);
    CurTime = timeText(seconds);
    StatusBar1->SetPanelText(1, QStringLiteral("Положение: ") + CurTime);
    StatusBar1->SetPanelText(3, QStringLiteral("Кадр: ") + NiceNumberView(static_cast<std::int64_t>(CurFrame)));
    ProgressBar1->setValue(static_cast<int>(seconds));
    readVolume();
    double rate = 1.0;
    if (SUCCEEDED(g_pSeek->GetRate(&rate))) GroupBox1->setTitle(QStringLiteral("Скорость: ") + FloatToStr(rate));
    // Resizing the video on every tick keeps it filling the panel after the window changes size.
    placeVideoWindow();
}

void TForm1::Timer2Timer(QObject *) {
    if (OPENED) media::FitHeightToSource(this, Panel3, srcWidth, srcHeight);
    // Timer2 stops itself after one tick, so each restart gives a single fit.
    Timer2->stop();
}

}  // namespace episodra
