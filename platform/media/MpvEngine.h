#pragma once
// One libmpv handle with its event thread and its renderer. What the engine reports (position,
// duration, end of file) is kept in a cache that the GUI thread reads without ever waiting for
// the engine; commands are sent without waiting for their replies.
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/media/DirectShow.h"
#include "platform/media/FrameGrid.h"

struct mpv_handle;
struct mpv_event;

namespace media {

class FrameExchange;
class SoftwareRenderer;

struct StreamInfo {
    bool hasVideo = false;
    bool hasAudio = false;
    int width = 0;
    int height = 0;
    double fps = 0;       // 0 when the file does not tell
    LONGLONG duration = 0;  // 100 ns units
};

// A file that loads in no time on a sound machine may take long on a slow disk or network
// share, but a file that never finishes loading must not hang the program.
constexpr int kLoadTimeoutMs = 10000;

// How a graph's pictures are seen. Small: one of many pictures shown at a fraction of the
// video's size (a grid cell), where the decoder's in-loop deblocking and a many-tap scaler
// cannot be seen at all but cost a large share of the work; a view of its own keeps Full.
enum class PictureUse { Full, Small };

class MpvEngine {
public:
    // decoderThreads: 0 lets the decoder choose. startedAmongMany: one of several engines
    // started and loaded at the same moment on different threads.
    MpvEngine(int decoderThreads, double volume, PictureUse use = PictureUse::Full, bool startedAmongMany = false);
    // Blocks until the engine's threads are gone: not for the GUI thread.
    ~MpvEngine();
    MpvEngine(const MpvEngine &) = delete;
    MpvEngine &operator=(const MpvEngine &) = delete;

    bool Ok() const { return handle_ != nullptr; }
    const std::shared_ptr<FrameExchange> &Exchange() const { return exchange_; }

    // Where a file is to open, from its duration (both in 100 ns units).
    using OpenAt = std::function<LONGLONG(LONGLONG duration)>;
    // Loads the file paused at its start, or at the picture of the position `openAt` chooses
    // once the file's duration is known (decoded once, there, instead of at the start and
    // again after a seek); returns when it is loaded, failed or timed out.
    HRESULT Load(const QString &path, int timeoutMs, OpenAt openAt = {});
    // The position the loaded file was opened at by its `openAt` (-1 when it had none). The
    // position reads it until playback moves on.
    LONGLONG OpenedAt();
    const StreamInfo &Info() const { return info_; }
    // The frames of the loaded file (none without a picture or a known rate).
    FrameGrid Frames();

    void SetPause(bool pause);
    // An exact seek to the frame at `frameStart`. The position reads `shown` at once and goes
    // on doing so until playback moves past it: the frame's own time that the engine reports
    // would lie before the position asked for. A seek asked for while forward steps are under
    // way waits for them to end (the engine would otherwise go on stepping after the seek).
    void Seek(LONGLONG shown, LONGLONG frameStart);
    // Shows the next frame while paused, without seeking; the position reads `shown` as after a
    // seek. Steps add up.
    void StepForward(LONGLONG shown);
    // The frame shown is the one asked for already: the position reads `shown` as after a
    // seek, without one.
    void Hold(LONGLONG shown);
    bool SeekPending();
    // True while a forward step or a seek has not yet been seen done by the engine.
    bool Busy();
    void SetSpeed(double rate);
    void SetVolume(double engineVolume);
    // Playback ends at this position (< 0: at the end of the file).
    void SetEnd(LONGLONG end);

    LONGLONG Position();
    // The volume the engine plays at now (asks the engine: for checks, not for the GUI thread).
    double Volume();
    // True once for each time playback reaches the end.
    bool TakeCompletion();
    bool WaitForCompletion(int timeoutMs);

private:
    enum class LoadState { Idle, Loading, Loaded, Failed };
    // A small picture's scaler, before the renderer, follows the window's size.
    void ScaleToWindowSize();
    void EventLoop();
    void HandleEvent(const mpv_event &event);
    // The file is open, its decoding not yet begun: where it starts is chosen now.
    void ChooseStart();
    void StorePosition(double seconds);
    void SetDouble(const char *name, double value);
    // How long before its display time a frame may go to the renderer.
    void SetFrameLead(double seconds);
    void SendSeek(LONGLONG frameStart, std::uint64_t number);
    bool StepsActive() const;  // with the mutex held
    // Sends a seek that waited for steps that will never end (a step at the very end).
    void FlushStaleSeek();

    mpv_handle *handle_ = nullptr;
    std::shared_ptr<FrameExchange> exchange_;
    std::unique_ptr<SoftwareRenderer> renderer_;
    std::thread events_;
    std::atomic<bool> stopping_{false};
    StreamInfo info_;

    std::mutex mutex_;
    std::condition_variable changed_;
    LoadState load_ = LoadState::Idle;
    bool firstFrameShown_ = false;
    bool startHooked_ = false;
    OpenAt openAt_;
    LONGLONG openedAt_ = -1;
    bool ended_ = false;  // the file being played has ended (failed) after loading
    std::int64_t entryId_ = -1;
    LONGLONG position_ = 0;
    // The position is a seek's or a step's target, which stands until the engine reports a
    // later one.
    bool held_ = false;
    FrameGrid grid_;
    // Seeks are numbered; positions the engine reports are taken only once the last seek sent
    // has been carried out, so a stale report never overwrites a seek's target.
    std::uint64_t seeksSent_ = 0;
    std::uint64_t seeksQueued_ = 0;
    std::uint64_t seeksDone_ = 0;
    int stepsPending_ = 0;
    std::chrono::steady_clock::time_point stepSent_;
    struct DeferredSeek {
        bool active = false;
        LONGLONG frameStart = 0;
        std::uint64_t number = 0;
    } deferred_;
    bool atEnd_ = false;
    bool completionPending_ = false;
};

}  // namespace media
