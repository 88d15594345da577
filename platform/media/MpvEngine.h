#pragma once
// The engine of a picture seen on its own: one libmpv handle with its event thread and its
// renderer. What the engine reports (position, duration, end of file) is kept in a cache that
// the GUI thread reads without ever waiting for the engine; commands are sent without waiting
// for their replies.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/media/FrameGrid.h"
#include "platform/media/PlaybackEngine.h"
#include "platform/media/ShownPosition.h"

struct mpv_handle;
struct mpv_event;

namespace media {

class FrameExchange;
class SoftwareRenderer;

// The options every engine starts with (before its audio output is chosen).
std::vector<std::pair<QByteArray, QByteArray>> EngineOptions(int decoderThreads, double volume);

class MpvEngine final : public PlaybackEngine {
public:
    // decoderThreads: 0 lets the decoder choose. startedAmongMany: one of several engines
    // started and loaded at the same moment on different threads.
    MpvEngine(int decoderThreads, double volume, bool startedAmongMany = false);
    ~MpvEngine() override;
    MpvEngine(const MpvEngine &) = delete;
    MpvEngine &operator=(const MpvEngine &) = delete;

    bool Ok() const override { return handle_ != nullptr; }
    const std::shared_ptr<FrameExchange> &Exchange() const override { return exchange_; }

    HRESULT Load(const QString &path, int timeoutMs, OpenAt openAt = {}) override;
    LONGLONG OpenedAt() override;
    const StreamInfo &Info() const override { return info_; }
    FrameGrid Frames() override;

    void SetPause(bool pause) override;
    // The frame's own time that the engine reports would lie before the position asked for,
    // hence the position read as `shown`. A seek asked for while forward steps are under way
    // waits for them to end (the engine would otherwise go on stepping after the seek).
    void Seek(LONGLONG shown, LONGLONG frameStart) override;
    void StepForward(LONGLONG shown) override;
    void Hold(LONGLONG shown) override;
    bool SeekPending() override;
    bool Busy() override;
    // Woken by the engine's reports instead of looking every few milliseconds.
    bool WaitUntilSettled(int timeoutMs) override;
    void SetSpeed(double rate) override;
    void SetVolume(double engineVolume) override;
    void SetEnd(LONGLONG end) override;

    LONGLONG Position() override;
    LONGLONG ClockPosition() override { return Position(); }
    // Asks the engine: for checks, not for the GUI thread.
    double Volume() override;
    bool TakeCompletion() override;
    bool WaitForCompletion(int timeoutMs) override;

private:
    enum class LoadState { Idle, Loading, Loaded, Failed };
    void EventLoop();
    void HandleEvent(const mpv_event &event);
    // The file is open, its decoding not yet begun: where it starts is chosen now.
    void ChooseStart();
    // The position of the picture shown at the engine's time (seconds), with the mutex held.
    LONGLONG PositionShownAt(double seconds) const;
    void StorePosition(double seconds);
    void SetDouble(const char *name, double value);
    // How long before its display time a frame may go to the renderer.
    void SetFrameLead(double seconds);
    // lead: seconds before the target the engine's demuxer seeks to (0: the engine's own choice).
    void SendSeek(LONGLONG frameStart, std::uint64_t number, double lead = 0);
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
    QString path_;  // of the file being loaded
    LONGLONG openedAt_ = -1;
    bool ended_ = false;  // the file being played has ended (failed) after loading
    std::int64_t entryId_ = -1;
    ShownPosition position_;
    FrameGrid grid_;
    std::int64_t lastFrame_ = -1;  // of the last picture (-1: not known)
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
    // The exact seek sent last, until it is seen to have landed on its target.
    struct Landing {
        bool active = false;
        LONGLONG frameStart = 0;
        std::uint64_t number = 0;
        double lead = 0;
    } landing_;
    std::atomic<bool> leadRaised_{false};  // the engine's demuxer seeks before the target
    bool atEnd_ = false;
    bool completionPending_ = false;
};

}  // namespace media
