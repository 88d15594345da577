// The main window's playback: opening a video, tearing it down, play and pause, the seeks,
// the position bar, the volume and the aspect fit.
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "platform/media/PanelShape.h"
#include "platform/media/DirectShow.h"
#include "platform/media/PlaybackHelpers.h"
#include "platform/media/WaveVolume.h"
#include "platform/text/FloatText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TOpenDialog.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TStatusBar.h"
#include "toolkit/text/TextFunctions.h"
#include "zoom/Globals.h"
#include "zoom/MainWindow.h"
#include "zoom/PointsWindow.h"
#include "zoom/VideoPanel.h"

namespace lensfold {
namespace {
using media::kUnitsPerSecond;

// Shared by the duration panel and the position bar's hint, so both show seconds in the same clock
// form.
UnicodeString timeText(std::int32_t seconds) { return GetTimeForMovie(seconds, TimeTextForm::ClockOnly); }
}  // namespace

// Releases all six interfaces in one call and clears OPENED, so every handler that checks OPENED
// does nothing until a video is opened again.
void TForm1::releaseGraph() {
    ReleaseGraphInterfaces(pEvent, pControl, pGraph, g_pSeek, pVidWin, pBasVid);
    OPENED = false;
}

// Stops playback before the release, and only when a video is open; Openfile1Click calls it first
// so that a new open replaces the old graph.
void TForm1::teardown() {
    if (!OPENED) return;
    pControl->Stop();
    releaseGraph();
}

void TForm1::Openfile1Click(QObject *) {
    const UnicodeString file = OpenDialog1->FileName;
    teardown();

    // Each of the two start failures gets its own message, and the open ends there.
    if (const media::GraphStart start = media::StartFilterGraph(pGraph, hr); start != media::GraphStart::Started) {
        ShowMessage(start == media::GraphStart::NoComLibrary ? QStringLiteral("hdshow: CoInitialize() failure\n")
                                                             : QStringLiteral("hdshow: CoCreateInstance() failure\n"));
        return;
    }
    // After a failed query or render, the interfaces obtained so far are released and OPENED is
    // left false.
    const auto fail = [this](const UnicodeString &message) {
        ShowMessage(message);
        releaseGraph();
    };
    hr = pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&pControl));
    if (FAILED(hr)) return fail(QStringLiteral("hdshow: unable to obtain IMediaControl interface\n"));
    hr = pGraph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void **>(&pEvent));
    if (FAILED(hr)) return fail(QStringLiteral("hdshow: unable to obtain IMediaEvent interface\n"));
    hr = pGraph->QueryInterface(IID_IBasicVideo, reinterpret_cast<void **>(&pBasVid));
    if (FAILED(hr)) return fail(QStringLiteral("hdshow: unable to obtain IBasicVideo interface\n"));
    // The seeking interface is checked only after the render, together with its result; the video
    // window is optional and is used only when present.
    pGraph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void **>(&g_pSeek));
    const HRESULT rendered = pGraph->RenderFile(file, nullptr);
    hr = rendered;

    pGraph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void **>(&pVidWin));
    if (pVidWin) {
        // The picture becomes a child of Panel2 and is sized to it; Timer1Timer resizes it again
        // on each tick.
        pVidWin->put_Owner(Panel2);
        pVidWin->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
        pVidWin->SetWindowPosition(0, 0, Panel2->width(), Panel2->height());
        // Clicks on the picture reach Panel2MouseDown.
        pVidWin->put_MessageDrain(Panel2);
    }

    // The frame rate falls back to kFallbackFps when it cannot be read from the stream.
    const media::PictureSize source = media::SourceSizeOf(pBasVid);
    srcWidth = source.width;
    srcHeight = source.height;
    fps = media::FrameRateOf(pBasVid, media::kFallbackFps);
    // The result size starts equal to the source size.
    RESULT_WIDTH = srcWidth;
    RESULT_HEIGHT = srcHeight;
    SourceFile = file;

    if (FAILED(rendered) || !g_pSeek) return fail(QStringLiteral("hdshow: unable to render ") + file);

    hr = pControl->Run();
    PAUSED = false;
    OPENED = true;
    if (FAILED(hr)) {
        ShowMessage(QStringLiteral("hdshow: unable to run ") + file);
        return;
    }

    // Duration is zeroed in case GetDuration leaves it unset; the bar's maximum is in whole
    // seconds, so 12.7 s gives 12.
    Duration = 0;
    g_pSeek->GetDuration(&Duration);
    const auto seconds = static_cast<std::int32_t>(Duration / kUnitsPerSecond);
    ProgressBar1->SetMax(seconds);
    StatusBar1->SetPanelText(0, QStringLiteral("Продолжительность: ") + timeText(seconds));
    // The fps text is cut to seven characters, e.g. 29.97002997 shows as 29.9700.
    StatusBar1->SetPanelText(2, QString::number(srcWidth) + QStringLiteral("x") + QString::number(srcHeight) +
                                    QStringLiteral("@") + FloatToStr(fps).left(7));
    setVolumeFromBar();
    BitBtn1->setText(QStringLiteral("Пауза"));
    // The capture position returns to the centre of the whole frame for the new video.
    XX = 50;
    YY = 50;
    SCALE = 100;
    Form2->show();
    setWindowTitle(QStringLiteral("Lensfold - ") + file);
    // The aspect fit waits for Timer2; N7Click clears the points left from the previous video.
    media::RestartFitTimer(Timer2);
    Form2->N7Click(this);
}

void TForm1::Play1Click(QObject *) {
    // Runs only from pause, then redraws the preview frame at once instead of waiting for the next
    // tick.
    if (!OPENED || !PAUSED) return;
    pControl->Run();
    PAUSED = false;
    BitBtn1->setText(QStringLiteral("Пауза"));
    media::RestartFitTimer(Timer2);
    Showselection1Click(this);
}

void TForm1::Pause1Click(QObject *) {
    if (!OPENED || PAUSED) return;
    pControl->Pause();
    PAUSED = true;
    BitBtn1->setText(QStringLiteral("Воспроизведение"));
}

// Play1Click and Pause1Click set the button's caption, so it always names the action its next
// click performs.
void TForm1::BitBtn1Click(QObject *) {
    if (!PAUSED)
        Pause1Click(this);
    else
        Play1Click(this);
}

void TForm1::Rewind1Click(QObject *) {
    if (OPENED) media::SeekAbsolute(g_pSeek, 0);
}
void TForm1::BitBtn6Click(QObject *) { Rewind1Click(this); }

void TForm1::BitBtn3Click(QObject *) {
    using namespace media;
    // ClampToStart keeps a backward seek from going before 0; the forward seeks are clamped
    // against Duration instead.
    if (OPENED) SeekAbsolute(g_pSeek, ClampToStart(CurrentPosition(g_pSeek) - 5 * kUnitsPerSecond));
}

void TForm1::BitBtn2Click(QObject *) {
    using namespace media;
    if (OPENED) SeekAbsolute(g_pSeek, ClampToStart(CurrentPosition(g_pSeek) - kUnitsPerSecond));
}

void TForm1::BitBtn4Click(QObject *) {
    using namespace media;
    if (OPENED) SeekAbsolute(g_pSeek, ClampBeforeEnd(CurrentPosition(g_pSeek) + kUnitsPerSecond, Duration));
}

void TForm1::BitBtn5Click(QObject *) {
    using namespace media;
    if (OPENED) SeekAbsolute(g_pSeek, ClampBeforeEnd(CurrentPosition(g_pSeek) + 5 * kUnitsPerSecond, Duration));
}

// The bar's whole width stands for its maximum.
LONGLONG TForm1::barSecondAt(int x) const {
    return media::BarValueAt(ProgressBar1->Max(), x, ProgressBar1->width(), media::BarSpan::Width);
}

void TForm1::ProgressBar1MouseDown(Qt::MouseButton, int x, int) {
    if (!OPENED) return;
    // A negative value means the bar has no width, and then no seek is made.
    if (const LONGLONG seconds = barSecondAt(x); seconds >= 0) media::SeekAbsolute(g_pSeek, seconds * kUnitsPerSecond);
}

// The hint needs only the bar's maximum, so it is updated even when no video is open.
void TForm1::ProgressBar1MouseMove(int x, int) {
    if (const LONGLONG seconds = barSecondAt(x); seconds >= 0)
        ProgressBar1->SetHint(timeText(static_cast<std::int32_t>(seconds)));
}

void TForm1::setVolumeFromBar() {
    // 0.100001 rather than 0.1, so that the full bar gives the full 65535.
    waveOutSetVolume(0, media::WaveVolumeForBar(TrackBar1->value(), 0.100001));
}

void TForm1::TrackBar1Change(QObject *) { setVolumeFromBar(); }

// The timer stops itself after one fit; RestartFitTimer starts it again, so the fit happens once,
// after the last restart.
void TForm1::Timer2Timer(QObject *) {
    if (OPENED) media::FitHeightToSource(this, Panel2, srcWidth, srcHeight);
    Timer2->stop();
}

}  // namespace lensfold
