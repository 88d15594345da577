#include "platform/media/MpvEngine.h"

#include <mpv/client.h>

#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/decoding/FrameRate.h"
#include "platform/decoding/PictureDecoder.h"
#include "platform/files/FileNames.h"
#include "platform/media/EngineReaper.h"
#include "platform/media/FrameExchange.h"
#include "platform/media/LibraryMessages.h"
#include "platform/media/SoftwareRenderer.h"

namespace media {
namespace {
enum Observed : std::uint64_t { kTimePos = 1, kEofReached = 2 };
// Reply number of the hook that runs once a file is open, before its decoders start.
constexpr std::uint64_t kPreloadedHook = 1;
// Reply number of the load command (seeks count up from 1).
constexpr std::uint64_t kLoadReply = ~std::uint64_t(0);
constexpr auto kStepPatience = std::chrono::milliseconds(500);
// Seconds a step's frame may go to the renderer before its display time (the most the engine
// takes).
constexpr double kStepLead = 1.0;
// An exact seek that landed past its target is made again with the engine's demuxer sought
// this many seconds before the target, doubling up to the last.
constexpr double kFirstLandingLead = 1.0;
constexpr double kLastLandingLead = 64.0;
QByteArray Seconds(LONGLONG mediaTime) { return QByteArray::number(double(mediaTime) / 1e7, 'f', 7); }

double DoubleProperty(mpv_handle *h, const char *name, double fallback) {
    double value = 0;
    return mpv_get_property(h, name, MPV_FORMAT_DOUBLE, &value) >= 0 ? value : fallback;
}

std::int64_t IntProperty(mpv_handle *h, const char *name) {
    std::int64_t value = 0;
    return mpv_get_property(h, name, MPV_FORMAT_INT64, &value) >= 0 ? value : 0;
}

// The rate of the file's first picture track (0 when it tells none), readable before the
// engine has chosen its tracks.
double FirstVideoTrackRate(mpv_handle *h) {
    const std::int64_t tracks = IntProperty(h, "track-list/count");
    for (std::int64_t i = 0; i < tracks; ++i) {
        const QByteArray track = "track-list/" + QByteArray::number(i) + "/";
        char *type = mpv_get_property_string(h, track + "type");
        const bool video = type && QByteArray(type) == "video";
        mpv_free(type);
        int cover = 0;
        if (video && !(mpv_get_property(h, track + "albumart", MPV_FORMAT_FLAG, &cover) >= 0 && cover))
            return DoubleProperty(h, track + "demux-fps", 0);
    }
    return 0;
}

// The film's rate as the decoding service finds it, the one every other reader of the film
// numbers its frames by: the engine's own may be a mean of uneven stamps, or the container's
// time base (a WebM without a default frame duration reads as 1000 a second). The engine's
// serves only where the service tells none.
double FilmRateOf(double engineRate, const QString &path) {
    const double film = decoding::FilmRate(FileNameBytes(path).toStdString());
    if (film > 0) return film;
    return decoding::PlausibleRate(engineRate) ? engineRate : 0;
}

bool TrackSelected(mpv_handle *h, const char *name) {
    char *value = mpv_get_property_string(h, name);
    const bool selected = value && QByteArray(value) != "no";
    mpv_free(value);
    return selected;
}
}  // namespace

std::vector<std::pair<QByteArray, QByteArray>> EngineOptions(int decoderThreads, double volume) {
    const QByteArray threads = QByteArray::number(decoderThreads);
    const QByteArray volumeText = QByteArray::number(volume, 'f', 3);
    return {
        {"config", "no"},
        {"resume-playback", "no"},
        {"terminal", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"osc", "no"},
        {"osd-level", "0"},
        {"load-scripts", "no"},
        // Nor the built-in ones: each would start a script interpreter of its own (with its
        // fonts) in every engine, a good share of the time a grid of engines takes to open.
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"ytdl", "no"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"audio-display", "no"},
        {"hwdec", "no"},
        {"vo", "libmpv"},
        // Frames are handed to the renderer at their display time, not ahead of it; the render
        // thread then draws at once instead of waiting for that time.
        {"video-timing-offset", "0"},
        // The picture fills the window's rectangle; the programs fit the rectangle to the
        // video's shape themselves and map mouse positions on the picture to the rectangle.
        {"keepaspect", "no"},
        {"idle", "yes"},
        {"pause", "yes"},
        {"keep-open", "yes"},
        {"hr-seek", "yes"},
        // A graph that falls behind (many graphs decoding at once) drops frames to keep time
        // instead of playing slower than real time.
        {"framedrop", "decoder+vo"},
        {"audio-fallback-to-null", "yes"},
        {"vd-lavc-threads", threads},
        {"volume", volumeText},
    };
}

MpvEngine::MpvEngine(int decoderThreads, double volume, bool startedAmongMany) {
    handle_ = mpv_create();
    if (!handle_) return;
    for (const auto &[name, value] : EngineOptions(decoderThreads, volume))
        mpv_set_option_string(handle_, name.constData(), value.constData());
    // The SDL audio output, the last one tried on a machine without a sound server, hangs when
    // several engines open it at once: engines started together try the others, else play silently.
    if (startedAmongMany) mpv_set_option_string(handle_, "ao", "pipewire,pulse,alsa,null");
    if (qEnvironmentVariable("BUNDLE_AUDIO") == "null") mpv_set_option_string(handle_, "ao", "null");
    if (mpv_initialize(handle_) < 0) {
        mpv_terminate_destroy(handle_);
        handle_ = nullptr;
        return;
    }
    SilenceLibraryMessages();
    exchange_ = std::make_shared<FrameExchange>();
    renderer_ = std::make_unique<SoftwareRenderer>(handle_, exchange_);
    if (!renderer_->Ok()) {
        renderer_.reset();
        mpv_terminate_destroy(handle_);
        handle_ = nullptr;
        return;
    }
    mpv_observe_property(handle_, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle_, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
    events_ = std::thread([this] { EventLoop(); });
}

MpvEngine::~MpvEngine() {
    if (!handle_) return;
    stopping_ = true;
    mpv_wakeup(handle_);
    if (events_.joinable()) events_.join();
    renderer_.reset();  // the render context goes before the core
    mpv_terminate_destroy(handle_);
    SilenceLibraryMessages();
}

HRESULT MpvEngine::Load(const QString &path, int timeoutMs, OpenAt openAt) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    info_ = {};
    {
        std::lock_guard lock(mutex_);
        load_ = LoadState::Loading;
        ended_ = false;
        entryId_ = -1;
        firstFrameShown_ = false;
        position_.Reset();
        grid_ = {};
        lastFrame_ = -1;
        atEnd_ = completionPending_ = false;
        stepsPending_ = 0;
        deferred_ = {};
        openAt_ = std::move(openAt);
        path_ = path;
        openedAt_ = -1;
        if (openAt_ && !startHooked_)
            startHooked_ = mpv_hook_add(handle_, kPreloadedHook, "on_preloaded", 0) >= 0;
    }
    SetPause(true);  // a new file starts stopped, also in a graph that was playing
    // libmpv takes a file name as the bytes the system knows it by, UTF-8 or not.
    const QByteArray file = FileNameBytes(path);
    const char *command[] = {"loadfile", file.constData(), "replace", nullptr};
    if (mpv_command_async(handle_, kLoadReply, command) < 0) return VFW_E_UNSUPPORTED_STREAM;
    bool loaded = false;
    {
        std::unique_lock lock(mutex_);
        changed_.wait_until(lock, deadline, [this] { return load_ != LoadState::Loading; });
        loaded = load_ == LoadState::Loaded;
        if (!loaded) load_ = LoadState::Failed;
    }
    auto forget = [this] {
        const char *stop[] = {"stop", nullptr};
        mpv_command_async(handle_, 0, stop);
        const char *clear[] = {"playlist-clear", nullptr};
        mpv_command_async(handle_, 0, clear);
        return VFW_E_UNSUPPORTED_STREAM;
    };
    if (!loaded) return forget();
    info_.hasVideo = TrackSelected(handle_, "vid");
    info_.hasAudio = TrackSelected(handle_, "aid");
    if (!info_.hasVideo && !info_.hasAudio) return forget();
    {
        // The first picture (and the size decoded from it) is ready once playback has started.
        std::unique_lock lock(mutex_);
        changed_.wait_until(lock, deadline, [this] { return firstFrameShown_ || ended_; });
        // A file whose streams cannot be decoded ends before it plays.
        if (ended_) {
            lock.unlock();
            info_ = {};
            return forget();
        }
    }
    info_.duration = std::llround(DoubleProperty(handle_, "duration", 0) * 1e7);
    info_.width = int(IntProperty(handle_, "width"));
    info_.height = int(IntProperty(handle_, "height"));
    info_.fps = FilmRateOf(DoubleProperty(handle_, "container-fps", 0), path);
    if (!(info_.fps > 0)) info_.fps = DoubleProperty(handle_, "estimated-vf-fps", 0);
    // The film's last frame as every reader of the bundle counts it (a container's duration
    // may run a frame or two past its last picture).
    if (info_.hasVideo) info_.frames = decoding::DeliverableFramesOf(FileNameBytes(path).toStdString());
    const double shownAt = DoubleProperty(handle_, "time-pos", -1);
    std::lock_guard lock(mutex_);
    grid_ = info_.hasVideo ? FrameGrid(info_.fps) : FrameGrid();
    lastFrame_ = info_.frames - 1;
    // The first picture's time was taken before its frames were known: a file opened past its
    // start must read as the frame it shows, not as the one before (time stamps rounded to
    // milliseconds may lie just before the frame's start).
    if (shownAt >= 0 && !position_.Held()) position_.Reset(PositionShownAt(shownAt));
    return S_OK;
}

LONGLONG MpvEngine::OpenedAt() {
    std::lock_guard lock(mutex_);
    return openedAt_;
}

void MpvEngine::ChooseStart() {
    OpenAt openAt;
    QString path;
    {
        std::lock_guard lock(mutex_);
        if (load_ != LoadState::Loading) return;
        openAt = openAt_;
        path = path_;
    }
    if (!openAt) return;
    const LONGLONG duration = std::llround(DoubleProperty(handle_, "duration", 0) * 1e7);
    const LONGLONG target = std::clamp<LONGLONG>(openAt(duration), 0, std::max<LONGLONG>(duration, 0));
    const FrameGrid frames(FilmRateOf(FirstVideoTrackRate(handle_), path));
    const LONGLONG start = frames.EngineTimeFor(target, duration);
    // Only this file opens there: the next one loaded starts at its own beginning again.
    if (start > 0) {
        const QByteArray seconds = Seconds(start);
        if (mpv_set_property_string(handle_, "file-local-options/start", seconds.constData()) < 0) return;
    }
    std::lock_guard lock(mutex_);
    openedAt_ = target;
}

FrameGrid MpvEngine::Frames() {
    std::lock_guard lock(mutex_);
    return grid_;
}

void MpvEngine::SetFrameLead(double seconds) { SetDouble("video-timing-offset", seconds); }

void MpvEngine::SetPause(bool pause) {
    // Playing, frames go to the renderer at their display time (a step that is under way
    // ends its lead here).
    if (!pause) SetFrameLead(0);
    int flag = pause ? 1 : 0;
    mpv_set_property_async(handle_, 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvEngine::SendSeek(LONGLONG frameStart, std::uint64_t number, double lead) {
    {
        std::lock_guard lock(mutex_);
        landing_ = {true, frameStart, number, lead};
    }
    // The engine seeks its demuxer to the key frame before the target and decodes on from
    // there. Where that key frame is the target itself, or where the container has no index
    // of key frames, the engine shows a later picture than the one asked for: on an AVI of
    // decoding-order times with B-frames it times the first pictures it decodes after the seek
    // by the packets that bring them out (frame 51 for frame 50); a transport stream's seek
    // finds the packet at the target, key frame or not, and decoding starts at the key frame
    // after it. A seek that lands late goes again from further back (see the playback's
    // restart).
    if (lead > 0 || leadRaised_) {
        const QByteArray leadText = QByteArray::number(lead, 'f', 3);
        mpv_set_property_string(handle_, "hr-seek-demuxer-offset", leadText.constData());
        leadRaised_ = lead > 0;
    }
    const QByteArray seconds = Seconds(frameStart);
    const char *command[] = {"seek", seconds.constData(), "absolute+exact", nullptr};
    mpv_command_async(handle_, number, command);
}

bool MpvEngine::StepsActive() const {
    return stepsPending_ > 0 && std::chrono::steady_clock::now() - stepSent_ < kStepPatience;
}

void MpvEngine::Seek(LONGLONG shown, LONGLONG frameStart) {
    std::uint64_t number;
    {
        std::lock_guard lock(mutex_);
        number = ++seeksSent_;
        position_.Hold(shown);
        if (StepsActive()) {
            deferred_ = {true, frameStart, number};
            return;
        }
        stepsPending_ = 0;
        deferred_ = {};
    }
    SendSeek(frameStart, number);
}

void MpvEngine::StepForward(LONGLONG shown) {
    {
        std::lock_guard lock(mutex_);
        position_.Hold(shown);
        ++stepsPending_;
        stepSent_ = std::chrono::steady_clock::now();
    }
    // The engine hands a frame to the renderer no earlier than the lead before its display
    // time: the step's frame goes at once instead of a frame time later. Set anew for every
    // step (the engine's video output wakes to each change) and taken back once the step's
    // frame is shown.
    SetFrameLead(kStepLead);
    const char *command[] = {"frame-step", nullptr};
    mpv_command_async(handle_, 0, command);
}

void MpvEngine::Hold(LONGLONG shown) {
    std::lock_guard lock(mutex_);
    position_.Hold(shown);
}

void MpvEngine::FlushStaleSeek() {
    DeferredSeek seek;
    {
        std::lock_guard lock(mutex_);
        if (!deferred_.active || StepsActive()) return;
        seek = std::exchange(deferred_, {});
        stepsPending_ = 0;
    }
    SendSeek(seek.frameStart, seek.number);
}

bool MpvEngine::SeekPending() {
    FlushStaleSeek();
    std::lock_guard lock(mutex_);
    return seeksDone_ != seeksSent_;
}

bool MpvEngine::Busy() {
    FlushStaleSeek();
    std::lock_guard lock(mutex_);
    return StepsActive() || seeksDone_ != seeksSent_;
}

bool MpvEngine::WaitUntilSettled(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    for (;;) {
        FlushStaleSeek();
        std::unique_lock lock(mutex_);
        if (!StepsActive() && seeksDone_ == seeksSent_) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        // Steps the engine never ends stop counting after their patience: look again then.
        auto wake = deadline;
        if (stepsPending_ > 0) wake = std::min(wake, stepSent_ + kStepPatience);
        changed_.wait_until(lock, wake);
    }
}

void MpvEngine::SetDouble(const char *name, double value) {
    mpv_set_property_async(handle_, 0, name, MPV_FORMAT_DOUBLE, &value);
}

void MpvEngine::SetSpeed(double rate) { SetDouble("speed", rate); }

void MpvEngine::SetVolume(double engineVolume) { SetDouble("volume", engineVolume); }

void MpvEngine::SetEnd(LONGLONG end) {
    const QByteArray text = end < 0 ? QByteArray("none") : Seconds(end);
    const char *value = text.constData();
    mpv_set_property_async(handle_, 0, "end", MPV_FORMAT_STRING, &value);
}

LONGLONG MpvEngine::Position() {
    FlushStaleSeek();
    std::lock_guard lock(mutex_);
    return position_.Read();
}

double MpvEngine::Volume() { return DoubleProperty(handle_, "volume", -1); }

bool MpvEngine::TakeCompletion() {
    std::lock_guard lock(mutex_);
    return std::exchange(completionPending_, false);
}

bool MpvEngine::WaitForCompletion(int timeoutMs) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return completionPending_; });
    return std::exchange(completionPending_, false);
}

LONGLONG MpvEngine::PositionShownAt(double seconds) const {
    const LONGLONG position = grid_.PositionOfTime(seconds);
    // Where the sound runs on past the last picture, the engine's time goes on with the sound
    // while the picture stays.
    if (grid_.HasFrames() && lastFrame_ >= 0 && grid_.NumberAt(position) > lastFrame_)
        return grid_.PositionOf(lastFrame_);
    return position;
}

void MpvEngine::StorePosition(double seconds) { position_.Report(PositionShownAt(seconds)); }

void MpvEngine::EventLoop() {
    while (!stopping_) {
        const mpv_event *event = mpv_wait_event(handle_, -1);
        if (event->event_id == MPV_EVENT_SHUTDOWN) break;
        if (event->event_id != MPV_EVENT_NONE) HandleEvent(*event);
    }
}

void MpvEngine::HandleEvent(const mpv_event &event) {
    switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
        std::lock_guard lock(mutex_);
        if (load_ == LoadState::Loading)
            entryId_ = static_cast<const mpv_event_start_file *>(event.data)->playlist_entry_id;
        break;
    }
    case MPV_EVENT_HOOK: {
        // The engine waits for the hook to be answered before it goes on loading.
        ChooseStart();
        mpv_hook_continue(handle_, static_cast<const mpv_event_hook *>(event.data)->id);
        break;
    }
    case MPV_EVENT_FILE_LOADED: {
        std::lock_guard lock(mutex_);
        if (load_ == LoadState::Loading) load_ = LoadState::Loaded;
        changed_.notify_all();
        break;
    }
    case MPV_EVENT_END_FILE: {
        // The end of the file being loaded, before it is loaded, is a failure (also a playlist
        // that would go on to other files); the end of the file it replaces is not. A loaded
        // file never ends: it stays open at its end.
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        std::lock_guard lock(mutex_);
        if (end->playlist_entry_id == entryId_) {
            if (load_ == LoadState::Loading) load_ = LoadState::Failed;
            ended_ = true;
        }
        changed_.notify_all();
        break;
    }
    case MPV_EVENT_COMMAND_REPLY: {
        if (event.reply_userdata == 0) break;
        std::lock_guard lock(mutex_);
        if (event.reply_userdata == kLoadReply) {
            if (event.error < 0 && load_ == LoadState::Loading) load_ = LoadState::Failed;
            changed_.notify_all();
            break;
        }
        seeksQueued_ = std::max(seeksQueued_, event.reply_userdata);
        // A refused seek is never carried out: its target stands as the position.
        if (event.error < 0 && event.reply_userdata == seeksSent_) seeksDone_ = seeksSent_;
        changed_.notify_all();
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART: {
        const double now = DoubleProperty(handle_, "time-pos", -1);
        std::unique_lock lock(mutex_);
        firstFrameShown_ = true;
        if (seeksQueued_ == seeksSent_) {
            // Landed on a later picture than the seek's target: again, from further back.
            // A quarter of a frame for rounded time stamps. A try whose demuxer was sought to
            // before the film's start is the last (a film whose picture starts after its
            // sound); one sought to the start itself is not: a transport stream's first key
            // frame is decoded before the start, and a seek to the start finds the packet after
            // it.
            const double slack = grid_.HasFrames() ? double(grid_.PositionOf(1)) / 4 : 1e4;
            if (landing_.active && landing_.number == seeksSent_ && now >= 0 &&
                now * 1e7 > double(landing_.frameStart) + slack && landing_.lead < kLastLandingLead &&
                landing_.lead * 1e7 <= double(landing_.frameStart)) {
                const Landing again = landing_;
                lock.unlock();
                SendSeek(again.frameStart, again.number, again.lead > 0 ? 2 * again.lead : kFirstLandingLead);
                break;
            }
            landing_.active = false;
            seeksDone_ = seeksSent_;
            if (now >= 0) StorePosition(now);
        }
        changed_.notify_all();
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        std::unique_lock lock(mutex_);
        if (event.reply_userdata == kTimePos && property->format == MPV_FORMAT_DOUBLE) {
            // Each step shows one frame; the position is the last step's target until all are shown.
            if (stepsPending_ > 0) {
                if (--stepsPending_ > 0) break;
                SetFrameLead(0);
                changed_.notify_all();
            }
            if (seeksDone_ == seeksSent_) StorePosition(*static_cast<double *>(property->data));
            if (deferred_.active) {
                const DeferredSeek seek = std::exchange(deferred_, {});
                lock.unlock();
                SendSeek(seek.frameStart, seek.number);
            }
        } else if (event.reply_userdata == kEofReached) {
            const bool atEnd = property->format == MPV_FORMAT_FLAG && *static_cast<int *>(property->data);
            if (atEnd && !atEnd_) completionPending_ = true;
            atEnd_ = atEnd;
            changed_.notify_all();
        }
        break;
    }
    default:
        break;
    }
}

}  // namespace media
