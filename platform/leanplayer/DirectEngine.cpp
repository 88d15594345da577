#include "platform/leanplayer/DirectEngine.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>

#include "platform/leanplayer/FilmDecoder.h"
#include "platform/media/FrameExchange.h"
#include "platform/media/LibraryMessages.h"
#include "platform/media/OneMoment.h"
#include "platform/leanplayer/PictureScaler.h"

namespace media {
namespace {
// Seconds of film the sound is decoded ahead of the clock: more than the sound server holds.
constexpr double kSoundLead = 0.5;
// Frames late that a picture may be and still be drawn.
constexpr double kDrawnLateFrames = 2;
// Frames late past which a player gives up on the pictures up to the next key frame: it waits
// for that one's time instead, still, rather than show pictures ever later.
constexpr double kGroupDroppedLateFrames = 10;
// Frames late that a picture decoded next may be foreseen to come and still be decoded.
constexpr double kLateFrames = 1;
// A late player catches up by decoding on only where a picture takes less than this share of a
// frame's time to decode.
constexpr double kCatchUpShare = 0.8;
// The longest a late player goes without drawing a picture.
constexpr auto kLongestUndrawn = std::chrono::milliseconds(100);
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
        position_.Reset();
        openedAt_ = -1;
        atEnd_ = completion_ = false;
        shownSeconds_ = 0;
        clock_ = {};
    }
    next_ = {};
    behind_ = false;
    passedOver_ = false;
    decodeSeconds_ = 0;
    keySeconds_ = 0;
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
    behind_ = false;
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
            resized_ = false;
            lock.unlock();
            DrawKept();
            lock.lock();
            continue;
        }
        if (!clock_.running) {
            // Paused while behind its clock: the film stands where the clock stopped, so that
            // the players of a grid all stand at the same moment; the pictures on the way there
            // are dropped as when playing late. A picture counts as passed once the clock is a
            // quarter of a frame into it (time stamps are rounded; a seek's target may lie just
            // before the next picture). The next picture waits decoded also when none is
            // passed, so that a player run or sought a little on (the first cell of a grid at a
            // loop) shows it at once, also when the machine is busy.
            // The last picture before the stop is the one that stays, also where nothing refers
            // to it: only those a whole frame or more before the stop go undecoded.
            const double stoppedAt = clock_.baseSeconds - FrameSeconds() / 4;
            const bool catchingUp = info_.hasVideo && !atEnd_ && shownSeconds_ + FrameSeconds() <= stoppedAt;
            settling_ = catchingUp;
            if (info_.hasVideo && !atEnd_ && !next_.valid) {
                TakeNextPicture(lock, catchingUp ? stoppedAt - FrameSeconds() * 3 / 4 : -1,
                                catchingUp ? FilmDecoder::KeyFrame::AtOrBefore : std::optional<FilmDecoder::KeyFrame>());
                continue;
            }
            if (catchingUp && !next_.end && next_.seconds <= stoppedAt) {
                ShowNextPicture(lock, true);
                continue;
            }
            if (catchingUp && passedOver_) {
                // The pictures up to the stop were passed over for a key frame past it: the
                // picture there is sought.
                ShowPictureAtStop(lock);
                continue;
            }
            if (info_.hasVideo && !atEnd_ && shownSeconds_ > clock_.baseSeconds + FrameSeconds() / 4) {
                // Paused at a moment before the call reached it (every cell of a grid at one
                // moment, the last a good while after the first on a busy machine), it drew
                // pictures past its stop meanwhile: it goes back to the one there, so that the
                // players paused together stand together.
                settling_ = true;
                ShowPictureAtStop(lock);
                // A film whose pictures do not keep to its rate may have none there: the clock
                // then stands at the one it found.
                if (shownSeconds_ > clock_.baseSeconds) RestartClock(shownSeconds_);
                continue;
            }
            settling_ = false;  // as near the stop as its pictures come
            wake_.wait(lock);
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
            TakePlayedPicture(lock, filmNow);
            continue;  // what was asked meanwhile comes first
        }
        lock.unlock();
        film_->ReadSoundUntil(filmNow + kSoundLead);
        lock.lock();
        if (seek_.active || stepsWanted_ > 0 || resized_ || !clock_.running || stopping_) continue;
        const auto due = clock_.baseWall + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                               (next_.seconds - clock_.baseSeconds) / clock_.rate));
        if (Clock::now() < due) {
            wake_.wait_until(lock, due);
            continue;
        }
        if (next_.end) {
            atEnd_ = completion_ = true;
            next_ = {};
            RestartClock(shownSeconds_);
            changed_.notify_all();
            continue;
        }
        const double late = std::chrono::duration<double>(Clock::now() - due).count() * clock_.rate;
        behind_ = late > kDrawnLateFrames * FrameSeconds();
        // Behind, the picture still moves on now and then rather than stand until caught up.
        ShowNextPicture(lock, !behind_ || Clock::now() - lastDrawn_ >= kLongestUndrawn);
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

void DirectEngine::TakePlayedPicture(std::unique_lock<std::mutex> &lock, double filmNow) {
    // What a picture takes to come out of the decoder, and one after a key frame skipped to, on
    // the film's clock: wall time, waits for the processor included.
    const double frame = FrameSeconds();
    const double cost = decodeSeconds_ * clock_.rate;
    const double keyCost = std::max(keySeconds_, decodeSeconds_) * clock_.rate;
    const double late = filmNow - shownSeconds_ - frame;
    const bool behind = behind_;
    lock.unlock();
    std::optional<FilmDecoder::KeyFrame> skip;
    double skipAt = filmNow;
    if (behind && cost < kCatchUpShare * frame && late < kGroupDroppedLateFrames * frame) {
        // Decoding faster than the film runs, a player a little behind catches up by decoding
        // on, from the key frame its clock has passed where there is one.
        skip = FilmDecoder::KeyFrame::AtOrBefore;
    } else if (const double next = film_->NextPicturesSeconds();
               behind || (next >= 0 && next + kLateFrames * frame < filmNow + cost)) {
        // It cannot, or the pictures next in line would all come too late: it goes on to the
        // first key frame it can decode before that one's time, and shows nothing new until
        // then, instead of pictures that are all late.
        skip = FilmDecoder::KeyFrame::AtOrAfter;
        skipAt = filmNow + keyCost;
    } else if (const double key = film_->KeyFrameBefore(filmNow + cost + keyCost - frame / 2); key >= 0) {
        // On time, the next key frame must be too: where the pictures before it leave too little
        // time to decode it, they are passed over undecoded, not it and the pictures after it.
        skip = FilmDecoder::KeyFrame::AtOrAfter;
        skipAt = key;
    }
    lock.lock();
    // The pictures nothing refers to that would come too late are not decoded.
    TakeNextPicture(lock, filmNow + cost, skip, skipAt);
}

void DirectEngine::TakeNextPicture(std::unique_lock<std::mutex> &lock, double unseenBefore,
                                   std::optional<FilmDecoder::KeyFrame> skip, std::optional<double> skipAt) {
    const LONGLONG end = end_;
    lock.unlock();
    const bool skipped = skip && film_->SkipToKeyFrame(skipAt.value_or(unseenBefore), *skip);
    if (skipped) {
        ++keyFrameSkips_;
        if (*skip == FilmDecoder::KeyFrame::AtOrAfter) passedOver_ = true;
    }
    FilmDecoder::Picture picture;
    const auto decoding = Clock::now();
    const bool got = film_->NextPicture(picture, unseenBefore);
    // Wall time, waits for the processor included: what decides whether the player keeps up.
    // A key frame (with what the decoder needs after it to give it out) costs more.
    const double took = std::chrono::duration<double>(Clock::now() - decoding).count();
    if (skipped)
        keySeconds_ += 0.5 * (took - keySeconds_);
    else
        decodeSeconds_ += 0.2 * (took - decodeSeconds_);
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
