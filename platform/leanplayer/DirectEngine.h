#pragma once
// The engine of one of many small pictures (a grid cell): the bundle's own lean player over
// the FFmpeg libraries. One thread reads, decodes and draws the film at the pace of its own
// clock and sleeps in between; its sound goes to the process's one mixer (SoundMixer).
// Against a full player for every cell it spares what dozens of them cost beyond decoding:
// the hand-offs between several threads for every picture, a renderer that scales the whole
// frame, and a sound stream each.
//
// A picture is drawn at its time by the clock, which is the wall clock at the player's speed; a
// player that cannot decode every picture in time drops pictures, never time. What to do next
// (decode, pass over, go to a key frame, draw, wait, seek to where a pause stopped) is the
// PlayPlan's choice: the playback thread reads the facts, asks it, and carries the action out.
// Seeks are exact.
//
// Locking: `mutex_` guards every field declared after it (the state the callers set and read:
// pause, speed, end, seeks and steps asked for, the clocks, the position, the picture's time,
// the load's facts); of the fields above it, the exchange, the sound queue and the stream's
// facts are set by Load before the playback thread starts and only read while it runs, the
// rest are the playback thread's own (Load sets them with the thread stopped). The
// playback thread lets go of the lock while it decodes, scales or draws. The locks are taken in
// this order only: the picture exchange's (which calls the engine back with it held when the
// window's size changes), then the engine's, then the sound queue's (the clock is handed to
// the sound with the engine's lock held); the engine never takes the exchange's lock while it
// holds its own.
#include <QImage>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/leanplayer/FilmDecoder.h"
#include "platform/leanplayer/PlayPlan.h"
#include "platform/leanplayer/SoundMixer.h"
#include "platform/media/PlaybackEngine.h"
#include "platform/media/ShownPosition.h"

struct AVFrame;

namespace media {

class PictureScaler;

class DirectEngine final : public PlaybackEngine {
public:
    explicit DirectEngine(double volume);
    ~DirectEngine() override;
    DirectEngine(const DirectEngine &) = delete;
    DirectEngine &operator=(const DirectEngine &) = delete;

    bool Ok() const override { return true; }
    const std::shared_ptr<FrameExchange> &Exchange() const override { return exchange_; }

    HRESULT Load(const QString &path, int timeoutMs, OpenAt openAt = {}) override;
    LONGLONG OpenedAt() override;
    const StreamInfo &Info() const override { return info_; }
    FrameGrid Frames() override;

    void SetPause(bool pause) override;
    void Seek(LONGLONG shown, LONGLONG frameStart) override;
    void StepForward(LONGLONG shown) override;
    void Hold(LONGLONG shown) override;
    bool SeekPending() override;
    bool Busy() override;
    void SetSpeed(double rate) override;
    void SetVolume(double engineVolume) override;
    void SetEnd(LONGLONG end) override;
    // A picture shown from more than a frame before the start is taken off the window at once.
    void SetStart(LONGLONG start) override;

    LONGLONG Position() override;
    LONGLONG ClockPosition() override;
    double Volume() override;
    bool TakeCompletion() override;
    bool WaitForCompletion(int timeoutMs) override;

    // Called on the playback thread before each picture goes to the decoder, from the next
    // Load on (tests hold the decoder back with it).
    void SetDecodeHook(std::function<void()> hook) { decodeHook_ = std::move(hook); }
    // How often pictures were passed over undecoded up to a key frame (for measuring).
    std::uint64_t KeyFrameSkips() const { return keyFrameSkips_.load(); }

private:
    using Clock = std::chrono::steady_clock;

    // The playback thread.
    void Play();
    void StopPlaying();
    // Playback thread, without the lock: shows the picture of an exact seek (or, for a film
    // with sound only, puts the sound there); the film time shown.
    double ShowSought(LONGLONG frameStart);
    // A target a little ahead of the picture shown (a loop's new first cell, a few frames into
    // the film) is reached by decoding on, as playing would, instead of going back to a key
    // frame and decoding from there again (no picture: the one shown stays); false where it
    // cannot be.
    bool DecodeOnTo(double target, const AVFrame *&frame, double &seconds);
    // The picture the position reads, kept for drawing (again, at a new window size).
    void Keep(const AVFrame *picture);
    // Draws the kept picture where the window sees it.
    void DrawKept();
    // Draws black in its place: the picture kept belongs to the part before (any thread).
    void DrawBlack();
    // With the lock held, which they let go meanwhile: the next picture decoded (or the end),
    // passing over what lies before a key frame where asked, and that picture shown (drawn or
    // only kept).
    void TakeNextPicture(std::unique_lock<std::mutex> &lock, double unseenBefore,
                         std::optional<FilmDecoder::KeyFrame> skip, std::optional<double> skipAt = {});
    // The same while playing, as the plan says at `now`: only what can be shown on time is
    // decoded.
    void TakePlayedPicture(std::unique_lock<std::mutex> &lock, Clock::time_point now);
    void ShowNextPicture(std::unique_lock<std::mutex> &lock, bool draw);
    // Paused: seeks the picture where the clock stopped and shows it.
    void ShowPictureAtStop(std::unique_lock<std::mutex> &lock);

    // With the lock held.
    // What the plan is told at `now` (the read ahead's facts are the caller's to add).
    PlayMoment Moment(Clock::time_point now) const;
    // When the clock reads `filmSeconds`.
    Clock::time_point WallTimeOf(double filmSeconds) const;
    void StorePosition(double seconds);
    // The seek's clock follows a pause or a new speed while the seek is on its way.
    void FollowWithSeekClock(Clock::time_point now);
    // The clock reads `seconds` at `at` (now, unless said otherwise).
    void RestartClock(double seconds, std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now());
    double FrameSeconds() const;
    // The picture shown is from more than a frame before the start.
    bool ShowsBeforeStart() const;

    std::shared_ptr<FrameExchange> exchange_;
    std::shared_ptr<SoundQueue> sound_ = std::make_shared<SoundQueue>();
    StreamInfo info_;

    // The playback thread's own.
    std::unique_ptr<FilmDecoder> film_;
    std::unique_ptr<PictureScaler> scaler_;
    AVFrame *shownPicture_ = nullptr;
    QImage work_;
    struct Next {
        bool valid = false;
        bool end = false;  // not a picture: the moment the last picture's time is over
        double seconds = 0;
        const AVFrame *frame = nullptr;
    } next_;
    PlayPlan plan_;
    // The pictures before the next one were passed over for a key frame: none of them can be
    // shown without a seek.
    bool passedOver_ = false;
    std::chrono::steady_clock::time_point lastDrawn_{};
    std::function<void()> decodeHook_;
    std::atomic<std::uint64_t> keyFrameSkips_{0};

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;     // the playback thread's
    std::condition_variable changed_;  // for those who wait for the end
    bool stopping_ = false;
    bool loaded_ = false;
    bool paused_ = true;
    // Paused behind its clock, the picture is still on its way to where the clock stopped: the
    // engine is not settled until it stands there.
    bool settling_ = false;
    double rate_ = 1;
    double volume_ = 100;
    LONGLONG end_ = -1;
    LONGLONG start_ = -1;
    struct {
        bool active = false;
        LONGLONG frameStart = 0;
        std::uint64_t number = 0;
    } seek_;
    std::uint64_t seeksSent_ = 0;
    std::uint64_t seeksDone_ = 0;
    // Where the film of the latest seek stands while its picture is being decoded: at its target
    // the moment it was asked, going on from there while the player runs. A player paused before
    // the seek lands stands where this clock stopped.
    SoundClock seekClock_;
    int stepsWanted_ = 0;
    int stepsBusy_ = 0;
    bool resized_ = false;
    ShownPosition position_;
    FrameGrid grid_;
    LONGLONG openedAt_ = -1;
    bool atEnd_ = false;
    bool completion_ = false;
    double shownSeconds_ = 0;  // film time of the picture shown
    SoundClock clock_;
};

// The lean player of a grid cell, for the graphs a preparation makes (GraphPreparation).
std::unique_ptr<PlaybackEngine> MakeLeanEngine(double volume);

}  // namespace media
