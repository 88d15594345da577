#include "platform/leanplayer/PlayPlan.h"

#include <algorithm>

namespace media {
namespace {
// Frames late that a picture may be and still be drawn.
constexpr double kDrawnLateFrames = 2;
// ... and wall seconds: faster than real time two frames pass in less than a screen's refresh
// and a moment's wait for the processor, and a player held to two frames there would draw only
// every tenth of a second.
constexpr double kDrawnLateWallSeconds = 0.05;
// Frames late past which a player gives up on the pictures up to the next key frame: it waits
// for that one's time instead, still, rather than show pictures ever later.
constexpr double kGroupDroppedLateFrames = 10;
// Frames late that a picture decoded next may be foreseen to come and still be decoded.
constexpr double kLateFrames = 1;
// A late player catches up by decoding on only where a picture takes less than this share of a
// frame's time to decode.
constexpr double kCatchUpShare = 0.8;
// The longest a late player goes without drawing a picture (wall seconds).
constexpr double kLongestUndrawn = 0.1;
// How quickly the running means follow what a decode takes.
constexpr double kPictureWeight = 0.2;
constexpr double kKeyFrameWeight = 0.5;
}  // namespace

void PlayPlan::Decoded(double wallSeconds, bool afterSkip) {
    // A key frame (with what the decoder needs after it to give it out) costs more.
    if (afterSkip)
        keySeconds_ += kKeyFrameWeight * (wallSeconds - keySeconds_);
    else
        decodeSeconds_ += kPictureWeight * (wallSeconds - decodeSeconds_);
}

double PlayPlan::KeyFrameHorizon(double clock, double rate, double frame) const {
    const double cost = decodeSeconds_ * rate;
    const double keyCost = std::max(keySeconds_, decodeSeconds_) * rate;
    return clock + cost + keyCost - frame / 2;
}

namespace {
// A picture before the part's start by a quarter of a frame or more (time stamps are rounded).
bool BeforePart(const PlayMoment &m, double seconds) { return m.partStart >= 0 && seconds < m.partStart - m.frame / 4; }
}  // namespace

PlayAction PlayPlan::Next(const PlayMoment &m) {
    // A picture from before the part's start is dropped the moment it is decoded, undrawn,
    // whatever its time: a late playback handed on to the next cell shows none of the cell
    // before's pictures. Paused, it is still on its way to the stop.
    if (m.haveNext && !m.nextIsEnd && BeforePart(m, m.next)) return {.kind = PlayAction::Keep, .onTheWay = !m.running};
    return FromPartStart(m, m.running ? Running(m) : Paused(m));
}

PlayAction PlayPlan::FromPartStart(const PlayMoment &m, PlayAction action) {
    if (m.partStart < 0) return action;
    const bool decodes =
        action.kind == PlayAction::Decode || action.kind == PlayAction::GoToKeyFrame || action.kind == PlayAction::PassOver;
    if (!decodes) return action;
    const double from = m.partStart - m.frame / 4;
    action.unseenBefore = std::max(action.unseenBefore, from);
    // The pictures up to the start are of no use but to decode those after it: from the key
    // frame at or before the start on (where it lies ahead), not from one further back.
    if (action.kind == PlayAction::Decode && BeforePart(m, m.shown + m.frame)) {
        action.kind = PlayAction::GoToKeyFrame;
        action.keyAt = m.partStart;
    } else if (action.kind != PlayAction::Decode) {
        action.keyAt = std::max(action.keyAt, action.kind == PlayAction::PassOver ? from : m.partStart);
    }
    return action;
}

PlayAction PlayPlan::ChooseDecode(const PlayMoment &m) const {
    // What a picture takes to come out of the decoder, and one after a key frame skipped to, on
    // the film's clock: wall time, waits for the processor included.
    const double frame = m.frame;
    const double cost = decodeSeconds_ * m.rate;
    const double keyCost = std::max(keySeconds_, decodeSeconds_) * m.rate;
    const double late = m.clock - m.shown - frame;
    PlayAction action;
    // The pictures nothing refers to that would come too late are not decoded.
    action.unseenBefore = m.clock + cost;
    if (behind_ && cost < kCatchUpShare * frame && late < kGroupDroppedLateFrames * frame) {
        // Decoding faster than the film runs, a player a little behind catches up by decoding
        // on, from the key frame its clock has passed where there is one.
        action.kind = PlayAction::GoToKeyFrame;
        action.keyAt = m.clock;
    } else if (behind_ || (m.nextPicturesSeconds >= 0 && m.nextPicturesSeconds + kLateFrames * frame < m.clock + cost)) {
        // It cannot, or the pictures next in line would all come too late: it goes on to the
        // first key frame it can decode before that one's time, and shows nothing new until
        // then, instead of pictures that are all late.
        action.kind = PlayAction::PassOver;
        action.keyAt = m.clock + keyCost;
    } else if (m.keyFrameBefore >= 0 && m.keyFrameBefore < KeyFrameHorizon(m.clock, m.rate, frame)) {
        // On time, the next key frame must be too: where the pictures before it leave too little
        // time to decode it, they are passed over undecoded, not it and the pictures after it.
        action.kind = PlayAction::PassOver;
        action.keyAt = m.keyFrameBefore;
    } else {
        action.kind = PlayAction::Decode;
    }
    return action;
}

PlayAction PlayPlan::Running(const PlayMoment &m) {
    if (!m.haveNext) return ChooseDecode(m);
    if (m.clock < m.next) return {.kind = PlayAction::Wait, .until = m.next};
    if (m.nextIsEnd) return {.kind = PlayAction::Finish};
    const double late = m.clock - m.next;
    behind_ = late > std::max(kDrawnLateFrames * m.frame, kDrawnLateWallSeconds * m.rate);
    // Behind, the picture still moves on now and then rather than stand until caught up.
    return {.kind = !behind_ || m.sinceDrawn >= kLongestUndrawn ? PlayAction::Draw : PlayAction::Keep};
}

PlayAction PlayPlan::Paused(const PlayMoment &m) const {
    // Paused while behind its clock: the film stands where the clock stopped, so that the
    // players of a grid all stand at the same moment; the pictures on the way there are dropped
    // as when playing late. A picture counts as passed once the clock is a quarter of a frame
    // into it (time stamps are rounded; a seek's target may lie just before the next picture).
    // The next picture waits decoded also when none is passed, so that a player run or sought a
    // little on (the first cell of a grid at a loop) shows it at once, also when the machine is
    // busy. The last picture before the stop is the one that stays, also where nothing refers
    // to it: only those a whole frame or more before the stop go undecoded.
    const double stoppedAt = m.clock - m.frame / 4;
    const bool catchingUp = !m.atEnd && m.shown + m.frame <= stoppedAt;
    PlayAction action;
    action.onTheWay = catchingUp;
    if (!m.atEnd && !m.haveNext) {
        action.kind = catchingUp ? PlayAction::GoToKeyFrame : PlayAction::Decode;
        action.unseenBefore = catchingUp ? stoppedAt - m.frame * 3 / 4 : -1;
        action.keyAt = action.unseenBefore;
    } else if (catchingUp && !m.nextIsEnd && m.next <= stoppedAt) {
        action.kind = PlayAction::Draw;
    } else if (catchingUp && m.passedOver) {
        // The pictures up to the stop were passed over for a key frame past it: the picture
        // there is sought.
        action.kind = PlayAction::SeekToStop;
    } else if (!m.atEnd && m.shown > m.clock + m.frame / 4) {
        // Paused at a moment before the call reached it (every cell of a grid at one moment,
        // the last a good while after the first on a busy machine), it drew pictures past its
        // stop meanwhile: it goes back to the one there, so that the players paused together
        // stand together.
        action.kind = PlayAction::ReturnToStop;
        action.onTheWay = true;
    } else {
        action.kind = PlayAction::Wait;  // as near the stop as its pictures come
        action.onTheWay = false;
    }
    return action;
}

}  // namespace media
