#include "platform/media/FilterGraph.h"

#include <QDir>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/files/FileNames.h"
#include "platform/media/EngineReaper.h"
#include "platform/media/FrameExchange.h"
#include "platform/media/FrameGrid.h"
#include "platform/media/GraphPreparation.h"
#include "platform/media/MpvEngine.h"
#include "platform/media/VideoWindowWidget.h"
#include "platform/media/VolumeFollowers.h"

namespace media {
namespace {
std::atomic<int> g_liveGraphs{0};

// The frame rate used where the file does not tell one (the callers divide by it).
constexpr double kFallbackFps = 25.0;
}  // namespace

FilterGraph *FilterGraph::Create() {
    PreparedEngine prepared;
    if (GraphPreparation::TakeNext(&prepared)) {
        if (!prepared.engine) return nullptr;
        auto *graph = new FilterGraph(std::move(prepared.engine));
        graph->preparedFile_ = prepared.file;
        graph->preparedLoad_ = prepared.loaded;
        return graph;
    }
    // One graph decodes with all the threads it likes; many graphs at once (a grid of them)
    // go faster and use far less memory with one decoder thread each.
    const bool alone = g_liveGraphs.load() == 0;
    const int threads = alone ? 0 : 1;
    // Among others (a grid), what the engines free goes back to the system when they close. A
    // graph on its own keeps the allocator's own limits, as the mpv player does: with fixed
    // ones every large block its loads and seeks take (packets, the demuxer's probe buffer)
    // comes fresh from the system at a page fault per 4 KiB: two thirds of the time it takes to
    // load a file again, a third of opening one.
    if (!alone) ReturnFreedMemory();
    auto engine = std::make_unique<MpvEngine>(threads, EngineVolumeFor(CurrentWaveVolume()));
    if (!engine->Ok()) {
        DisposeEngine(std::move(engine));
        return nullptr;
    }
    return new FilterGraph(std::move(engine));
}

int FilterGraph::LiveCount() { return g_liveGraphs.load(); }

double FilterGraph::EngineVolume() { return engine_->Volume(); }

bool FilterGraph::EngineSettled() { return !engine_->Busy(); }

LONGLONG FilterGraph::ClockPosition() { return Rendered() ? Clamp(engine_->ClockPosition()) : 0; }

void FilterGraph::SetPartStart(LONGLONG start) {
    if (Rendered()) engine_->SetStart(start);
}

std::uint64_t FilterGraph::PicturesDrawn() { return engine_->Exchange()->Published(); }

FilterGraph::FilterGraph(std::unique_ptr<PlaybackEngine> engine) : engine_(std::move(engine)) {
    ++g_liveGraphs;
    widget_ = new VideoWindowWidget(engine_->Exchange());
    PlaybackEngine *e = engine_.get();
    volumeFollower_ = AddVolumeFollower([e](std::uint32_t volume) { e->SetVolume(EngineVolumeFor(volume)); });
}

FilterGraph::~FilterGraph() {
    RemoveVolumeFollower(volumeFollower_);
    delete widget_.data();
    engine_->SetPause(true);
    DisposeEngine(std::move(engine_));
    --g_liveGraphs;
}

HRESULT FilterGraph::QueryInterface(REFIID iid, void **out) {
    if (!out) return E_POINTER;
    switch (iid) {
    case IID_IUnknown:
    case IID_IGraphBuilder: *out = static_cast<IGraphBuilder *>(this); break;
    case IID_IMediaControl: *out = static_cast<IMediaControl *>(this); break;
    case IID_IMediaEvent: *out = static_cast<IMediaEvent *>(this); break;
    case IID_IMediaSeeking: *out = static_cast<IMediaSeeking *>(this); break;
    case IID_IVideoWindow: *out = static_cast<IVideoWindow *>(this); break;
    case IID_IBasicVideo: *out = static_cast<IBasicVideo *>(this); break;
    default: *out = nullptr; return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG FilterGraph::AddRef() { return ++refs_; }

ULONG FilterGraph::Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

// --- graph builder ---

HRESULT FilterGraph::RenderFile(const UnicodeString &file, const wchar_t *) {
    if (!IsReadableFile(file)) return VFW_E_NOT_FOUND;
    rendered_ = false;
    const QString path = QDir::cleanPath(AbsoluteFileName(file));
    // The engine has loaded this file already, while it was prepared: its result stands.
    const bool prepared = !preparedFile_.isEmpty() && preparedFile_ == path;
    preparedFile_.clear();
    const HRESULT hr = prepared ? preparedLoad_ : engine_->Load(path, kLoadTimeoutMs);
    openedAt_ = -1;
    if (FAILED(hr)) return hr;
    if (prepared) openedAt_ = engine_->OpenedAt();
    rendered_ = true;
    state_ = State_Stopped;
    stop_ = engine_->Info().duration;
    engine_->SetSpeed(rate_);
    return S_OK;
}

// --- media control ---

HRESULT FilterGraph::Run() {
    if (!Rendered()) return VFW_E_NOT_CONNECTED;
    engine_->SetPause(false);
    state_ = State_Running;
    return S_OK;
}

HRESULT FilterGraph::Pause() {
    if (!Rendered()) return VFW_E_NOT_CONNECTED;
    engine_->SetPause(true);
    state_ = State_Paused;
    return S_OK;
}

HRESULT FilterGraph::Stop() {
    if (Rendered()) engine_->SetPause(true);
    state_ = State_Stopped;
    return S_OK;
}

HRESULT FilterGraph::GetState(long msTimeout, OAFilterState *state) {
    if (!state) return E_POINTER;
    *state = state_;
    if (!Rendered()) return S_OK;
    if (!engine_->WaitUntilSettled(int(std::max(0L, msTimeout)))) return VFW_S_STATE_INTERMEDIATE;
    return S_OK;
}

// --- media event ---

HRESULT FilterGraph::GetEvent(long *code, std::intptr_t *param1, std::intptr_t *param2, long msTimeout) {
    if (!code || !param1 || !param2) return E_POINTER;
    const bool complete = msTimeout > 0 ? engine_->WaitForCompletion(int(msTimeout)) : engine_->TakeCompletion();
    if (!complete) return E_ABORT;
    *code = EC_COMPLETE;
    *param1 = S_OK;
    *param2 = 0;
    return S_OK;
}

HRESULT FilterGraph::FreeEventParams(long, std::intptr_t, std::intptr_t) { return S_OK; }

// --- media seeking ---

LONGLONG FilterGraph::Clamp(LONGLONG t) const {
    const LONGLONG duration = engine_->Info().duration;
    return duration > 0 ? std::clamp<LONGLONG>(t, 0, duration) : std::max<LONGLONG>(t, 0);
}

HRESULT FilterGraph::GetCurrentPosition(LONGLONG *current) {
    if (!current) return E_POINTER;
    *current = Rendered() ? Clamp(engine_->Position()) : 0;
    return Rendered() ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT FilterGraph::GetDuration(LONGLONG *duration) {
    if (!duration) return E_POINTER;
    *duration = Rendered() ? engine_->Info().duration : 0;
    return Rendered() ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT FilterGraph::GetStopPosition(LONGLONG *stop) {
    if (!stop) return E_POINTER;
    *stop = Rendered() ? stop_ : 0;
    return Rendered() ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT FilterGraph::GetPositions(LONGLONG *current, LONGLONG *stop) {
    if (!current && !stop) return E_POINTER;
    HRESULT hr = S_OK;
    if (current) hr = GetCurrentPosition(current);
    if (stop) hr = GetStopPosition(stop);
    return hr;
}

void FilterGraph::SeekTo(LONGLONG target) {
    const FrameGrid frames = engine_->Frames();
    const LONGLONG now = Clamp(engine_->Position());
    // The last position (the duration less a unit) names the last frame, not one past it that
    // a frame's start at the very end would read as, nor one a duration longer than the
    // pictures would.
    const LONGLONG duration = engine_->Info().duration;
    const std::int64_t last = engine_->Info().frames - 1;
    LONGLONG shown = Clamp(frames.PositionAfterSeek(target));
    if (duration > 0 && target < duration && frames.HasFrames()) {
        if (last >= 0 && frames.NumberAt(shown) > last) shown = std::min(frames.PositionOf(last), std::max<LONGLONG>(target, 0));
        else if (frames.NumberAt(shown) > frames.NumberAt(duration - 1)) shown = std::max<LONGLONG>(target, 0);
    }
    // The first seek of a file opened where it is asked for, before playback moved on: its
    // picture is shown already.
    const LONGLONG openedAt = std::exchange(openedAt_, -1);
    auto samePicture = [&](LONGLONG a, LONGLONG b) { return frames.HasFrames() ? frames.FrameAt(a) == frames.FrameAt(b) : a == b; };
    if (openedAt >= 0 && !engine_->SeekPending() && samePicture(target, openedAt) && samePicture(now, openedAt)) {
        engine_->Hold(shown);
        return;
    }
    // Past the last picture (a sound that runs on after it) the engine is sent to that picture,
    // which it shows there, rather than to a time it has no picture for.
    const bool pastLastPicture = frames.HasFrames() && last >= 0 && frames.FrameAt(target) > last;
    const LONGLONG pictureTarget = pastLastPicture ? frames.PositionOf(last) : target;
    // The frame after a paused picture: decoding on is far cheaper than seeking from the last
    // keyframe, which may lie hundreds of frames back.
    const bool nextFrame = state_ != State_Running && frames.HasFrames() && !pastLastPicture &&
                           frames.FrameAt(target) == frames.FrameAt(now) + 1 && !engine_->SeekPending();
    if (nextFrame) {
        engine_->StepForward(shown);
    } else {
        engine_->Seek(shown, frames.EngineTimeFor(pictureTarget, duration));
    }
    // At the end the engine holds the last picture paused; a running graph plays on after a seek.
    if (state_ == State_Running) engine_->SetPause(false);
}

HRESULT FilterGraph::SetPositions(LONGLONG *current, DWORD currentFlags, LONGLONG *stop, DWORD stopFlags) {
    if (!Rendered()) return VFW_E_NOT_CONNECTED;
    const DWORD how = currentFlags & AM_SEEKING_PositioningBitsMask;
    const DWORD stopHow = stopFlags & AM_SEEKING_PositioningBitsMask;
    if ((how != AM_SEEKING_NoPositioning && !current) || (stopHow != AM_SEEKING_NoPositioning && !stop))
        return E_POINTER;
    LONGLONG target = Clamp(engine_->Position());
    if (how == AM_SEEKING_AbsolutePositioning) target = *current;
    if (how == AM_SEEKING_RelativePositioning || how == AM_SEEKING_IncrementalPositioning) target += *current;
    target = Clamp(target);
    if (how != AM_SEEKING_NoPositioning) SeekTo(target);
    if (stopHow != AM_SEEKING_NoPositioning) {
        if (stopHow == AM_SEEKING_AbsolutePositioning) stop_ = *stop;
        if (stopHow == AM_SEEKING_RelativePositioning) stop_ += *stop;
        if (stopHow == AM_SEEKING_IncrementalPositioning) stop_ = target + *stop;
        stop_ = Clamp(stop_);
        engine_->SetEnd(stop_ >= engine_->Info().duration ? -1 : stop_);
    }
    return S_OK;
}

HRESULT FilterGraph::SetRate(double rate) {
    if (!(rate >= 0.01 && rate <= 100)) return E_INVALIDARG;
    rate_ = rate;
    engine_->SetSpeed(rate);
    return S_OK;
}

HRESULT FilterGraph::GetRate(double *rate) {
    if (!rate) return E_POINTER;
    *rate = rate_;
    return S_OK;
}

// --- video window ---

void FilterGraph::PlaceWidget() {
    if (!widget_) return;
    widget_->setGeometry(rect_);
}

HRESULT FilterGraph::put_Owner(OAHWND owner) {
    if (!widget_) return E_UNEXPECTED;
    owner_ = owner;
    widget_->setParent(owner);
    if (owner) {
        PlaceWidget();
        widget_->setVisible(visible_);
    }
    return S_OK;
}

HRESULT FilterGraph::get_Owner(OAHWND *owner) {
    if (!owner) return E_POINTER;
    *owner = owner_.data();
    return S_OK;
}

HRESULT FilterGraph::put_WindowStyle(long style) {
    style_ = style;
    return S_OK;
}

HRESULT FilterGraph::SetWindowPosition(long left, long top, long width, long height) {
    if (width < 0 || height < 0) return E_INVALIDARG;
    rect_ = QRect(int(left), int(top), int(width), int(height));
    PlaceWidget();
    return widget_ ? S_OK : E_UNEXPECTED;
}

HRESULT FilterGraph::GetWindowPosition(long *left, long *top, long *width, long *height) {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = rect_.left();
    *top = rect_.top();
    *width = rect_.width();
    *height = rect_.height();
    return S_OK;
}

HRESULT FilterGraph::put_MessageDrain(OAHWND drain) {
    if (!widget_) return E_UNEXPECTED;
    widget_->SetDrain(drain);
    return S_OK;
}

HRESULT FilterGraph::put_Visible(long visible) {
    visible_ = visible != OAFALSE;
    if (widget_ && owner_) widget_->setVisible(visible_);
    return widget_ ? S_OK : E_UNEXPECTED;
}

QWidget *FilterGraph::Widget() { return widget_.data(); }

// --- basic video ---

HRESULT FilterGraph::get_SourceWidth(long *width) {
    if (!width) return E_POINTER;
    *width = engine_->Info().width;
    return Rendered() && engine_->Info().hasVideo ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT FilterGraph::get_SourceHeight(long *height) {
    if (!height) return E_POINTER;
    *height = engine_->Info().height;
    return Rendered() && engine_->Info().hasVideo ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT FilterGraph::get_VideoWidth(long *width) { return get_SourceWidth(width); }
HRESULT FilterGraph::get_VideoHeight(long *height) { return get_SourceHeight(height); }

HRESULT FilterGraph::get_AvgTimePerFrame(REFTIME *seconds) {
    if (!seconds) return E_POINTER;
    const double fps = engine_->Info().fps;
    *seconds = 1.0 / (fps > 0 ? fps : kFallbackFps);
    if (!Rendered() || !engine_->Info().hasVideo) return VFW_E_NOT_CONNECTED;
    return fps > 0 ? S_OK : S_FALSE;
}

}  // namespace media

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD, REFIID iid, void **out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (CoInitializeCount() == 0) return CO_E_NOTINITIALIZED;
    if (clsid != CLSID_FilterGraph) return REGDB_E_CLASSNOTREG;
    if (outer) return CLASS_E_NOAGGREGATION;
    media::FilterGraph *graph = media::FilterGraph::Create();
    if (!graph) return E_FAIL;
    const HRESULT hr = graph->QueryInterface(iid, out);
    graph->Release();
    return hr;
}
