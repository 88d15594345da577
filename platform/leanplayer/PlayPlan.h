#pragma once
// What the lean player (DirectEngine) does next, decided from what it knows at one moment: its
// clock, the times of the picture shown and of the one decoded next, what the decoder's read
// ahead says of the key frames to come, and what pictures have taken to decode of late. The
// plan has no thread, no lock and no clock of its own: the engine reads those facts, asks for
// one action and carries it out, so every rule below can be tried with made-up moments.
//
// A picture is drawn at its time by the clock, which is the wall clock at the player's speed: a
// player that cannot decode every picture in time drops pictures, never time, and decides
// before decoding, by what a picture and a key frame have taken to decode of late, so that it
// spends the processor on pictures that will be shown. Pictures that nothing refers to and that
// would come too late are not decoded; where the pictures before the next key frame leave too
// little time to decode it, they are passed over undecoded and that key frame is shown at its
// time. One that still comes later than two frames is drawn only every tenth of a second, and
// one that lies further behind its clock than a player may show is not drawn at all. A player
// that late catches up by decoding on (from the key frame its clock has passed) where it decodes
// faster than the film runs, and otherwise passes over everything up to the first key frame it
// can decode in time, so that it catches up instead of falling further behind.
//
// A player told where its part of the film starts (a grid cell's segment: its playback may come
// to it from the cell before, late, with that segment's pictures still to come) draws nothing
// from before that start: it drops such a picture undrawn and goes on to the key frame at or
// before the start, leaving the pictures before it that nothing refers to undecoded, so that
// a late cell shows fewer pictures of its own part, never older ones.
//
// Paused, the film stands where its clock stopped: a player behind goes on to the picture
// there, passing over what it need not show, and one that drew past the stop goes back to it.
namespace media {

// Times are seconds of film on the player's clock, unless said otherwise.
struct PlayMoment {
    double clock = 0;     // what the clock reads now (where it stopped, when paused)
    bool running = false;  // the clock runs
    double rate = 1;      // the clock's speed
    double frame = 0.04;  // a frame's time
    double shown = 0;     // the picture shown
    bool atEnd = false;   // the last picture's time is over
    // The picture decoded next, waiting to be shown, or the end in its place.
    bool haveNext = false;
    bool nextIsEnd = false;
    double next = 0;
    // The pictures before the one decoded next were passed over for a key frame: none of them
    // can be shown without a seek.
    bool passedOver = false;
    // From the decoder's read ahead, asked only before a decode: the latest time among the
    // pictures the next packets bring out (-1 at the end), and the time of the first key frame
    // still to be decoded that begins before KeyFrameHorizon (-1 where there is none).
    double nextPicturesSeconds = -1;
    double keyFrameBefore = -1;
    // Wall seconds since a picture was last drawn.
    double sinceDrawn = 0;
    // Where the part of the film the player shows starts (-1: no such bound).
    double partStart = -1;
};

struct PlayAction {
    enum Kind {
        Decode,        // the next picture (those before `unseenBefore` that nothing refers to not)
        PassOver,      // the pictures up to the first key frame at or after `keyAt` (or, where
                       // the key frames end before it, the last one), then Decode
        GoToKeyFrame,  // back to the last key frame at or before `keyAt`, then Decode
        Draw,          // the picture decoded next is shown and drawn
        Keep,          // it is shown (the position reads it) but not drawn
        Wait,          // until the clock reads `until` (running), or until something changes
        Finish,        // the film (or its part played) is over
        SeekToStop,    // paused: seek the picture where the clock stopped
        ReturnToStop,  // paused past the stop: seek back to the picture there
    } kind = Wait;
    double unseenBefore = -1;
    double keyAt = 0;
    double until = 0;
    // Paused: the picture is not yet where the clock stopped.
    bool onTheWay = false;
};

class PlayPlan {
public:
    // A seek was shown: nothing is behind.
    void Restart() { behind_ = false; }
    // A new film: nothing measured yet.
    void Reset() { *this = {}; }
    // The time up to which the plan wants to know of a key frame to come (see
    // PlayMoment::keyFrameBefore), for a moment at `clock` running at `rate`.
    double KeyFrameHorizon(double clock, double rate, double frame) const;
    // One action for the moment.
    PlayAction Next(const PlayMoment &moment);
    // A decode took `wallSeconds` (waits for the processor included), after a skip to a key
    // frame or not.
    void Decoded(double wallSeconds, bool afterSkip);
    bool Behind() const { return behind_; }

private:
    PlayAction Running(const PlayMoment &m);
    PlayAction Paused(const PlayMoment &m) const;
    PlayAction ChooseDecode(const PlayMoment &m) const;
    // The decode chosen, kept from the pictures before the part's start.
    static PlayAction FromPartStart(const PlayMoment &m, PlayAction action);

    // Wall seconds a picture has taken to decode of late (a running mean), and a key frame
    // skipped to.
    double decodeSeconds_ = 0;
    double keySeconds_ = 0;
    // The picture shown last came later than two frames.
    bool behind_ = false;
};

}  // namespace media
