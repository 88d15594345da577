#include "platform/leanplayer/DirectEngine.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>

#include "platform/leanplayer/FilmDecoder.h"
#include "platform/leanplayer/PictureScaler.h"
#include "platform/media/FrameExchange.h"
#include "platform/media/LibraryMessages.h"
#include "platform/media/OneMoment.h"

namespace media {
namespace {
// Seconds of film the sound is decoded ahead of the clock: more than the sound server holds.
constexpr double kSoundLead = 0.5;
// How far ahead of the picture shown a seek's target may lie to be reached by decoding on.
constexpr double kDecodeOnSeconds = 0.5;
// How often a film with sound only moves its position on.
constexpr auto kSoundOnlyTick = std::chrono::milliseconds(20);

double UnitsToSeconds(LONGLONG units) { return double(units) / 1e7; }
}  // namespace

DirectEngine::DirectEngine(double volume)
    : exchange_(std::make_shared<FrameExchange>()), scaler_(std::make_unique<PictureScaler>()) {
    SilenceLibraryMessages();
    shownPicture_ = av_frame_alloc();
    SetVolume(volume);
    exchange_->HearWantedSizes([this](QSize) {
        std::lock_guard lock(mutex_);
        resized_ = true;
        wake_.notify_one();
    });
}

DirectEngine::~DirectEngine() {
    exchange_->StopHearingSizes();
    StopPlaying();
    av_frame_free(&shownPicture_);
}

void DirectEngine::StopPlaying() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    StopMixing(sound_);
    film_.reset();
    std::lock_guard lock(mutex_);
    stopping_ = false;
    loaded_ = false;
}

HRESULT DirectEngine::Load(const QString &path, int timeoutMs, OpenAt openAt) {
    StopPlaying();
    {
        std::lock_guard lock(mutex_);
        info_ = {};
        grid_ = {};
        paused_ = true;  // a new file starts stopped
        settling_ = false;
        seek_ = {};
        seeksDone_ = seeksSent_;
        stepsWanted_ = 0;
        start_ = -1;
        position_.Reset();
        openedAt_ = -1;
        atEnd_ = completion_ = false;
        shownSeconds_ = 0;
        clock_ = {};
    }
    next_ = {};
    passedOver_ = false;
    plan_.Reset();
    av_frame_unref(shownPicture_);
    auto film = std::make_unique<FilmDecoder>(sound_);
    if (decodeHook_) film->SetDecodeHook(decodeHook_);
    // Dozens of cells open at once, on a machine that may be busy with other work: a cell
    // gives up on a file that stops giving bytes, not on one read slowly.
    if (!film->Open(path, std::chrono::milliseconds(timeoutMs))) return VFW_E_UNSUPPORTED_STREAM;
    StreamInfo info = film->Info();
    LONGLONG target = 0;
    if (openAt) target = std::clamp<LONGLONG>(openAt(info.duration), 0, std::max<LONGLONG>(info.duration, 0));
    const LONGLONG start = target > 0 ? FrameGrid(film->TrackRate()).EngineTimeFor(target, info.duration) : 0;
    film_ = std::move(film);
    double shown = UnitsToSeconds(start);
    if (info.hasVideo) {
        FilmDecoder::Picture first;
        if (!film_->SeekTo(UnitsToSeconds(start), first)) {
            film_.reset();
            return VFW_E_UNSUPPORTED_STREAM;  // no picture can be decoded
        }
        shown = first.seconds;
        Keep(first.frame);
        DrawKept();
        // The cells show the film's shape, not its stored one: pixels need not be square.
        info.width = std::max(1, int(std::lround(film_->Info().width * film_->PixelAspect())));
        info.height = film_->Info().height;
    } else if (start > 0) {
        film_->SeekSoundTo(shown);
    }
    film_->SetDeadline(FilmDecoder::Deadline::max());
    {
        std::lock_guard lock(mutex_);
        info_ = info;
        grid_ = info.hasVideo ? FrameGrid(info.fps) : FrameGrid();
        position_.Reset(grid_.PositionOfTime(shown));
        shownSeconds_ = shown;
        if (openAt) openedAt_ = target;
        loaded_ = true;
        RestartClock(shown);
    }
    if (info.hasAudio) StartMixing(sound_);
    thread_ = std::thread([this] { Play(); });
    return S_OK;
}

LONGLONG DirectEngine::OpenedAt() {
    std::lock_guard lock(mutex_);
    return openedAt_;
}

FrameGrid DirectEngine::Frames() {
    std::lock_guard lock(mutex_);
    return grid_;
}

double DirectEngine::FrameSeconds() const { return info_.fps > 0 ? 1 / info_.fps : 0.04; }

void DirectEngine::FollowWithSeekClock(Clock::time_point now) {
    if (seeksDone_ == seeksSent_) return;
    seekClock_ = {loaded_ && !paused_, seekClock_.SecondsAt(now), now, rate_};
}

void DirectEngine::RestartClock(double seconds, Clock::time_point at) {
    clock_.baseSeconds = seconds;
    clock_.baseWall = at;
    clock_.rate = rate_;
    clock_.running = loaded_ && !paused_ && !atEnd_;
    sound_->SetClock(clock_);
}

void DirectEngine::SetPause(bool pause) {
    {
        std::lock_guard lock(mutex_);
        if (paused_ == pause) return;
        // Paused, the film stands where its clock was (a player behind it catches up with the
        // pictures there); it goes on from there. One that drew a picture past that moment
        // before the call reached it shows it until its clock passes it again: it does not go
        // on from there, a frame ahead of the players paused with it.
        const auto wall = OneMoment::Now();
        const double now = clock_.SecondsAt(wall);
        paused_ = pause;
        // Until the playback thread has looked, the picture may still have a way to go.
        settling_ = pause && info_.hasVideo;
        RestartClock(now, wall);
        FollowWithSeekClock(wall);
    }
    wake_.notify_one();
}

void DirectEngine::Seek(LONGLONG shown, LONGLONG frameStart) {
    {
        std::lock_guard lock(mutex_);
        const auto now = OneMoment::Now();
        seek_ = {true, frameStart, ++seeksSent_};
        start_ = -1;  // the seek says where the playback stands
        seekClock_ = {loaded_ && !paused_, UnitsToSeconds(shown), now, rate_};
        position_.Hold(shown);
        stepsWanted_ = 0;  // the seek's picture is the one that stays
    }
    wake_.notify_one();
}

void DirectEngine::StepForward(LONGLONG shown) {
    {
        std::lock_guard lock(mutex_);
        position_.Hold(shown);
        ++stepsWanted_;
    }
    wake_.notify_one();
}

void DirectEngine::Hold(LONGLONG shown) {
    std::lock_guard lock(mutex_);
    position_.Hold(shown);
}

bool DirectEngine::SeekPending() {
    std::lock_guard lock(mutex_);
    return seeksDone_ != seeksSent_;
}

bool DirectEngine::Busy() {
    std::lock_guard lock(mutex_);
    return seeksDone_ != seeksSent_ || stepsWanted_ > 0 || stepsBusy_ > 0 || settling_;
}

void DirectEngine::SetSpeed(double rate) {
    if (!(rate > 0)) return;
    {
        std::lock_guard lock(mutex_);
        const auto wall = OneMoment::Now();
        const double now = clock_.SecondsAt(wall);
        rate_ = rate;
        RestartClock(now, wall);
        FollowWithSeekClock(wall);
    }
    wake_.notify_one();
}

void DirectEngine::SetVolume(double engineVolume) {
    const double volume = std::clamp(engineVolume, 0.0, 100.0);
    {
        std::lock_guard lock(mutex_);
        volume_ = volume;
    }
    sound_->SetGain(float(std::pow(volume / 100.0, 3)));
}

void DirectEngine::SetStart(LONGLONG start) {
    bool black = false;
    {
        std::lock_guard lock(mutex_);
        start_ = start;
        black = ShowsBeforeStart();
    }
    // At once, from the caller: a grid moves the window to its new cell right after this, and
    // the picture of the cell before is not to be seen there even for a moment.
    if (black) DrawBlack();
}

bool DirectEngine::ShowsBeforeStart() const {
    // The last picture of the part before is the one an on-time playback shows as it is handed
    // on: it gives way a frame later.
    return info_.hasVideo && start_ >= 0 && shownSeconds_ < UnitsToSeconds(start_) - FrameSeconds() * 5 / 4;
}

void DirectEngine::SetEnd(LONGLONG end) {
    {
        std::lock_guard lock(mutex_);
        end_ = end;
    }
    wake_.notify_one();
}

LONGLONG DirectEngine::Position() {
    std::lock_guard lock(mutex_);
    return position_.Read();
}

LONGLONG DirectEngine::ClockPosition() {
    std::lock_guard lock(mutex_);
    const SoundClock &clock = seeksDone_ != seeksSent_ ? seekClock_ : clock_;
    return std::llround(clock.SecondsAt(OneMoment::Now()) * 1e7);
}

double DirectEngine::Volume() {
    std::lock_guard lock(mutex_);
    return volume_;
}

bool DirectEngine::TakeCompletion() {
    std::lock_guard lock(mutex_);
    return std::exchange(completion_, false);
}

bool DirectEngine::WaitForCompletion(int timeoutMs) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return completion_; });
    return std::exchange(completion_, false);
}

void DirectEngine::StorePosition(double seconds) {
    position_.Report(grid_.PositionOfTime(seconds));
}

void DirectEngine::Keep(const AVFrame *picture) {
    av_frame_unref(shownPicture_);
    av_frame_ref(shownPicture_, picture);
}

void DirectEngine::DrawKept() {
    const QSize size = exchange_->WantedSize();
    if (size.isEmpty() || shownPicture_->width <= 0) return;  // nobody sees it, or none is kept
    if (scaler_->Draw(shownPicture_, size, work_)) work_ = exchange_->Publish(std::move(work_));
}

void DirectEngine::DrawBlack() {
    const QSize size = exchange_->WantedSize();
    if (size.isEmpty()) return;
    QImage black = PictureBuffer(size);
    if (black.isNull()) return;
    black.fill(Qt::black);
    exchange_->Publish(std::move(black));
}

bool DirectEngine::DecodeOnTo(double target, const AVFrame *&frame, double &seconds) {
    // As an exact seek does, the first picture at or after the target (give or take a quarter
    // of a frame, for rounded time stamps).
    const double slack = FrameSeconds() / 4, from = target - slack;
    if (!info_.hasVideo || atEnd_ || target - shownSeconds_ > kDecodeOnSeconds) return false;
    if (std::abs(target - shownSeconds_) <= slack && shownPicture_->width > 0) {
        frame = nullptr;  // the picture shown is the one
        seconds = shownSeconds_;
        return true;
    }
    if (from <= shownSeconds_) return false;
    if (next_.valid && next_.end) return false;
    if (next_.valid && next_.seconds >= from) {
        frame = next_.frame;
        seconds = next_.seconds;
        return true;
    }
    FilmDecoder::Picture picture;
    while (film_->NextPicture(picture, target))
        if (picture.seconds >= from) {
            frame = picture.frame;
            seconds = picture.seconds;
            return true;
        }
    return false;  // the film ended on the way: the seek finds its last picture
}

double DirectEngine::ShowSought(LONGLONG frameStart) {
    plan_.Restart();
    passedOver_ = false;
    const double target = UnitsToSeconds(frameStart);
    if (!info_.hasVideo) {
        next_ = {};
        film_->SeekSoundTo(target);
        return target;
    }
    const AVFrame *frame = nullptr;
    double seconds = 0;
    if (!DecodeOnTo(target, frame, seconds)) {
        next_ = {};
        FilmDecoder::Picture picture;
        if (!film_->SeekTo(target, picture)) return shownSeconds_;
        frame = picture.frame;
        seconds = picture.seconds;
    }
    if (frame) {
        next_ = {};
        Keep(frame);
        DrawKept();
    }
    return seconds;
}

void DirectEngine::Play() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (seek_.active) {
            const auto seek = std::exchange(seek_, {});
            lock.unlock();
            const double shown = ShowSought(seek.frameStart);
            lock.lock();
            shownSeconds_ = shown;
            atEnd_ = false;
            if (seek.number != seeksSent_) continue;  // a later seek waits: it sets the clock
            seeksDone_ = seeksSent_;
            StorePosition(shown);
            // The clock stands at the time asked for, within the picture shown. Running, the
            // film went on from there the moment it was asked to, and a pause meanwhile stopped
            // it there: the pictures decoded meanwhile are caught up with, so that a player
            // sought into step with others stays in step however long its seek took.
            RestartClock(std::max(shown, seekClock_.baseSeconds), seekClock_.running ? seekClock_.baseWall : Clock::now());
            continue;
        }
        if (stepsWanted_ > 0) {
            if (!paused_ || !info_.hasVideo) {
                stepsWanted_ = 0;  // a step is taken from a paused picture only
                continue;
            }
            --stepsWanted_;
            ++stepsBusy_;
            if (!next_.valid) TakeNextPicture(lock, -1, {});
            if (!next_.end) {  // at the end there is nothing to step to
                ShowNextPicture(lock, true);
                RestartClock(shownSeconds_);
            }
            --stepsBusy_;
            continue;
        }
        if (resized_) {
            const bool black = ShowsBeforeStart();
            resized_ = false;
            lock.unlock();
            black ? DrawBlack() : DrawKept();
            lock.lock();
            continue;
        }
        if (!clock_.running) {
            if (!info_.hasVideo) {
                wake_.wait(lock);
                continue;
            }
            const PlayAction action = plan_.Next(Moment(Clock::now()));
            settling_ = action.onTheWay;
            switch (action.kind) {
            case PlayAction::Decode:
                TakeNextPicture(lock, action.unseenBefore, {});
                break;
            case PlayAction::GoToKeyFrame:
                TakeNextPicture(lock, action.unseenBefore, FilmDecoder::KeyFrame::AtOrBefore, action.keyAt);
                break;
            case PlayAction::Draw:
            case PlayAction::Keep:
                ShowNextPicture(lock, action.kind == PlayAction::Draw);
                break;
            case PlayAction::SeekToStop:
                ShowPictureAtStop(lock);
                break;
            case PlayAction::ReturnToStop:
                ShowPictureAtStop(lock);
                // A film whose pictures do not keep to its rate may have none there: the clock
                // then stands at the one it found.
                if (shownSeconds_ > clock_.baseSeconds) RestartClock(shownSeconds_);
                break;
            default:
                wake_.wait(lock);
                break;
            }
            continue;
        }
        const auto now = Clock::now();
        const double filmNow = clock_.SecondsAt(now);
        if (!info_.hasVideo) {
            // Sound only: the position follows the clock.
            const double end = end_ >= 0 ? std::min(UnitsToSeconds(end_), UnitsToSeconds(info_.duration))
                                         : UnitsToSeconds(info_.duration);
            if (filmNow >= end) {
                shownSeconds_ = end;
                StorePosition(end);
                atEnd_ = completion_ = true;
                RestartClock(end);
                changed_.notify_all();
                continue;
            }
            shownSeconds_ = filmNow;
            StorePosition(filmNow);
            lock.unlock();
            film_->ReadSoundUntil(filmNow + kSoundLead);
            lock.lock();
            wake_.wait_for(lock, kSoundOnlyTick);
            continue;
        }
        if (!next_.valid) {
            TakePlayedPicture(lock, now);
            continue;  // what was asked meanwhile comes first
        }
        lock.unlock();
        film_->ReadSoundUntil(filmNow + kSoundLead);
        lock.lock();
        if (seek_.active || stepsWanted_ > 0 || resized_ || !clock_.running || stopping_) continue;
        const PlayAction action = plan_.Next(Moment(Clock::now()));
        switch (action.kind) {
        case PlayAction::Wait:
            wake_.wait_until(lock, WallTimeOf(action.until));
            break;
        case PlayAction::Finish:
            atEnd_ = completion_ = true;
            next_ = {};
            RestartClock(shownSeconds_);
            changed_.notify_all();
            break;
        case PlayAction::Draw:
        case PlayAction::Keep:
            ShowNextPicture(lock, action.kind == PlayAction::Draw);
            break;
        default:
            break;  // the decisions before a decode come only without a picture waiting
        }
    }
}

void DirectEngine::ShowPictureAtStop(std::unique_lock<std::mutex> &lock) {
    passedOver_ = false;
    next_ = {};
    // The start of the frame the stop falls in: a seek shows the first picture at or after the
    // time it is given.
    const LONGLONG stop = std::llround(clock_.baseSeconds * 1e7);
    const double at = grid_.HasFrames() ? UnitsToSeconds(grid_.EngineTimeFor(stop, info_.duration)) : clock_.baseSeconds;
    lock.unlock();
    FilmDecoder::Picture picture;
    const bool found = film_->SeekTo(at, picture);
    if (found) {
        Keep(picture.frame);
        DrawKept();
    }
    lock.lock();
    if (found) {
        shownSeconds_ = picture.seconds;
        StorePosition(picture.seconds);
    }
}

void DirectEngine::TakePlayedPicture(std::unique_lock<std::mutex> &lock, Clock::time_point now) {
    PlayMoment moment = Moment(now);
    const double rate = clock_.rate;
    lock.unlock();
    // What the decoder's read ahead says of the pictures to come (it reads packets in, never
    // decodes).
    moment.nextPicturesSeconds = film_->NextPicturesSeconds();
    moment.keyFrameBefore = film_->KeyFrameBefore(plan_.KeyFrameHorizon(moment.clock, rate, moment.frame));
    const PlayAction action = plan_.Next(moment);
    lock.lock();
    std::optional<FilmDecoder::KeyFrame> skip;
    if (action.kind == PlayAction::PassOver) skip = FilmDecoder::KeyFrame::AtOrAfter;
    if (action.kind == PlayAction::GoToKeyFrame) skip = FilmDecoder::KeyFrame::AtOrBefore;
    TakeNextPicture(lock, action.unseenBefore, skip, action.keyAt);
}

PlayMoment DirectEngine::Moment(Clock::time_point now) const {
    PlayMoment m;
    m.clock = clock_.SecondsAt(now);
    m.running = clock_.running;
    m.rate = clock_.rate;
    m.frame = FrameSeconds();
    m.shown = shownSeconds_;
    m.atEnd = atEnd_;
    m.haveNext = next_.valid;
    m.nextIsEnd = next_.end;
    m.next = next_.seconds;
    m.passedOver = passedOver_;
    m.sinceDrawn = std::chrono::duration<double>(now - lastDrawn_).count();
    m.partStart = start_ >= 0 ? UnitsToSeconds(start_) : -1;
    return m;
}

DirectEngine::Clock::time_point DirectEngine::WallTimeOf(double filmSeconds) const {
    return clock_.baseWall + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>((filmSeconds - clock_.baseSeconds) / clock_.rate));
}

void DirectEngine::TakeNextPicture(std::unique_lock<std::mutex> &lock, double unseenBefore,
                                   std::optional<FilmDecoder::KeyFrame> skip, std::optional<double> skipAt) {
    const LONGLONG end = end_;
    lock.unlock();
    const double at = skipAt.value_or(unseenBefore);
    bool skipped = skip && film_->SkipToKeyFrame(at, *skip);
    // Passing over for a key frame that is not there (the film, or what is read ahead of it,
    // ends first: a player far behind near the end), it goes as far as the key frames reach,
    // rather than decode every picture up to there and stand ever further behind.
    if (skip == FilmDecoder::KeyFrame::AtOrAfter && !skipped)
        skipped = film_->SkipToKeyFrame(at, FilmDecoder::KeyFrame::AtOrBefore);
    if (skipped) {
        ++keyFrameSkips_;
        if (*skip == FilmDecoder::KeyFrame::AtOrAfter) passedOver_ = true;
    }
    FilmDecoder::Picture picture;
    const auto decoding = Clock::now();
    const bool got = film_->NextPicture(picture, unseenBefore);
    // Wall time, waits for the processor included: what decides whether the player keeps up.
    plan_.Decoded(std::chrono::duration<double>(Clock::now() - decoding).count(), skipped);
    const bool pastEnd = got && end >= 0 && picture.seconds >= UnitsToSeconds(end);
    if (got && !pastEnd)
        next_ = {true, false, picture.seconds, picture.frame};
    else
        next_ = {true, true, 0, nullptr};
    lock.lock();
    // The end comes once the last picture's time is over, and not before the stop position
    // where the pictures up to it were passed over.
    if (next_.end) next_.seconds = std::max(shownSeconds_ + FrameSeconds(), pastEnd ? UnitsToSeconds(end) : 0.0);
}

void DirectEngine::ShowNextPicture(std::unique_lock<std::mutex> &lock, bool draw) {
    const Next shown = std::exchange(next_, {});
    lock.unlock();
    // Kept also when not drawn: a new window size draws the picture the position reads.
    Keep(shown.frame);
    if (draw) {
        lastDrawn_ = Clock::now();
        DrawKept();
    }
    lock.lock();
    shownSeconds_ = shown.seconds;
    passedOver_ = false;
    StorePosition(shown.seconds);
}

std::unique_ptr<PlaybackEngine> MakeLeanEngine(double volume) { return std::make_unique<DirectEngine>(volume); }

}  // namespace media
