/*
 * Drives a DirectShow filter graph as a benchmark subject. Open builds a fresh graph, renders the
 * file into it, takes its control, seeking and video window interfaces and leaves it paused;
 * Reopen renders into that same graph. Seeks and steps all go through SeekTo, which times a paused
 * seek until the graph's state settles. Steps move by frame_, the average frame time read at open.
 */
#include "bench/playback/GraphSubject.h"

#include <cmath>
#include <stdexcept>

#include "bench/playback/Measure.h"

namespace bench {

// Paired with CoUninitialize in the destructor, which runs only after Release has let go of every
// interface.
GraphSubject::GraphSubject(QSize windowSize) : windowSize_(windowSize) { CoInitialize(); }

GraphSubject::~GraphSubject() {
    Release();
    CoUninitialize();
}

// The interfaces queried from the builder go first and the builder last. Open calls this first, so
// one subject can open file after file.
void GraphSubject::Release() {
    SafeRelease(video_);
    SafeRelease(seek_);
    SafeRelease(control_);
    SafeRelease(builder_);
    window_.reset();
}

QString GraphSubject::Name() const {
    return windowSize_.isEmpty() ? QStringLiteral("graph")
                                 : QStringLiteral("graph drawn at %1x%2").arg(windowSize_.width()).arg(windowSize_.height());
}

double GraphSubject::Open(const QString &path) {
    Release();
    QElapsedTimer t;
    t.start();
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void **>(&builder_))))
        throw std::runtime_error("cannot create the graph");
    // The timer keeps running, so the time Open returns includes making the graph.
    createMs_ = ElapsedMs(t);
    if (FAILED(builder_->RenderFile(path))) throw std::runtime_error("cannot render " + path.toStdString());
    const double ms = ElapsedMs(t);
    builder_->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&control_));
    builder_->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void **>(&seek_));
    builder_->QueryInterface(IID_IVideoWindow, reinterpret_cast<void **>(&video_));
    IBasicVideo *basic = nullptr;
    builder_->QueryInterface(IID_IBasicVideo, reinterpret_cast<void **>(&basic));
    // One frame at 25 fps, kept if the call leaves it unset.
    REFTIME perFrame = 0.04;
    basic->get_AvgTimePerFrame(&perFrame);
    basic->Release();
    // REFTIME is in seconds and seek positions in 100 ns units: 0.04 s becomes 400000.
    frame_ = std::llround(perFrame * 1e7);
    if (!windowSize_.isEmpty()) {
        window_ = std::make_unique<QWidget>();
        window_->resize(windowSize_);
        window_->show();
        video_->put_Owner(window_.get());
        video_->SetWindowPosition(0, 0, windowSize_.width(), windowSize_.height());
    }
    control_->Pause();
    return ms;
}

double GraphSubject::Reopen(const QString &path) {
    QElapsedTimer t;
    t.start();
    if (FAILED(builder_->RenderFile(path))) throw std::runtime_error("cannot render " + path.toStdString());
    const double ms = ElapsedMs(t);
    control_->Pause();
    return ms;
}

double GraphSubject::SeekTo(LONGLONG target) {
    // The same quiet moment before each command as the player gets (see PlayerSubject::Settle).
    Idle(kSettleMs);
    QElapsedTimer t;
    t.start();
    // Only the current position moves; the stop position is left as it is.
    seek_->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    // Blocks, as the player's side blocks on its socket: no polling beside the decoder.
    OAFilterState state;
    // Anything but S_OK within 10 s counts as a failed seek.
    if (control_->GetState(10000, &state) != S_OK) throw std::runtime_error("seek never ended");
    return ElapsedMs(t);
}

// For example, 2.02 s becomes 20200000 units.
double GraphSubject::Seek(double seconds) { return SeekTo(std::llround(seconds * 1e7)); }

// For example, 7.0 s (70000000) plus 400000 seeks to 7.04 s.
double GraphSubject::StepForward() {
    LONGLONG now = 0;
    seek_->GetCurrentPosition(&now);
    return SeekTo(now + frame_);
}

double GraphSubject::StepBack() {
    LONGLONG now = 0;
    seek_->GetCurrentPosition(&now);
    return SeekTo(now - frame_);
}

// Counts this process's CPU, since the graph decodes in-process. It divides by the wall time that
// actually passed, not the time asked for, and leaves out the first 500 ms.
double GraphSubject::CpuPerSecond(double seconds) {
    control_->Run();
    Idle(500);  // past the start-up of playback
    const double cpu = CpuSeconds();
    QElapsedTimer t;
    t.start();
    Idle(int(seconds * 1000));
    const double used = (CpuSeconds() - cpu) / (ElapsedMs(t) / 1000);
    control_->Pause();
    return used;
}

}  // namespace bench
