#pragma once
// Many players acted on as one (every cell of a grid paused, run, sought or set to a speed
// together): while a OneMoment stands on a thread, every clock that thread sets or reads on a
// player takes the moment it was made, not the moment the call reaches the player. On a busy
// machine the calls to dozens of players take long, and a player's call may wait for its own
// thread: without one moment the first cell would stop or start a good deal before the last.
#include <chrono>

namespace media {

class OneMoment {
public:
    OneMoment();
    ~OneMoment();
    OneMoment(const OneMoment &) = delete;
    OneMoment &operator=(const OneMoment &) = delete;

    // The moment of the outermost OneMoment standing on this thread, else now.
    static std::chrono::steady_clock::time_point Now();

private:
    bool outermost_ = false;
};

}  // namespace media
