#pragma once
// The position a graph reads, kept by its engine under the engine's lock. A seek's or a step's
// target is read at once and stands until a later picture is shown: the picture shown after a
// seek began before the position asked for, and its own time would read as less.
#include "platform/media/DirectShow.h"

namespace media {

class ShownPosition {
public:
    LONGLONG Read() const { return position_; }
    bool Held() const { return held_; }
    // A seek's or a step's target.
    void Hold(LONGLONG target) {
        position_ = target;
        held_ = true;
    }
    // Where the engine says the picture it shows stands.
    void Report(LONGLONG reported) {
        if (held_ && reported <= position_) return;
        held_ = false;
        position_ = reported;
    }
    void Reset(LONGLONG at = 0) {
        position_ = at;
        held_ = false;
    }

private:
    LONGLONG position_ = 0;
    bool held_ = false;
};

}  // namespace media
