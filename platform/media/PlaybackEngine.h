#pragma once
// What stands behind one playback graph: loads a file, plays, pauses, seeks exactly, steps,
// and draws its pictures into a frame exchange for the graph's video window. Every call comes
// from the GUI thread and none waits for the engine's own work, except Load; what the engine
// reports (position, end of file) is kept where the GUI thread reads it at once.
//
// Two engines stand behind it: libmpv for a picture seen on its own, and the bundle's own
// lean player over the FFmpeg libraries for one of many small pictures (a grid cell).
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/media/DirectShow.h"
#include "platform/media/FrameGrid.h"

namespace media {

class FrameExchange;

struct StreamInfo {
    bool hasVideo = false;
    bool hasAudio = false;
    int width = 0;
    int height = 0;
    double fps = 0;         // 0 when the file does not tell
    LONGLONG duration = 0;  // 100 ns units
    std::int64_t frames = 0;  // the pictures a reader can deliver (0: not known)
};

// A file that loads in no time on a sound machine may take long on a slow disk or network
// share, but a file that never finishes loading must not hang the program. The lean player
// counts it from the last progress of its reading: a cell is slow, not stuck, on a busy machine.
constexpr int kLoadTimeoutMs = 10000;

class PlaybackEngine {
public:
    // Blocks until the engine's threads are gone: not for the GUI thread (see DisposeEngine).
    virtual ~PlaybackEngine() = default;

    virtual bool Ok() const = 0;
    virtual const std::shared_ptr<FrameExchange> &Exchange() const = 0;

    // Where a file is to open, from its duration (both in 100 ns units).
    using OpenAt = std::function<LONGLONG(LONGLONG duration)>;
    // Loads the file paused at its start, or at the picture of the position `openAt` chooses
    // once the file's duration is known (decoded once, there, instead of at the start and
    // again after a seek); returns when the first picture is shown, or the load failed or
    // timed out (VFW_E_UNSUPPORTED_STREAM).
    virtual HRESULT Load(const QString &path, int timeoutMs, OpenAt openAt = {}) = 0;
    // The position the loaded file was opened at by its `openAt` (-1 when it had none). The
    // position reads it until playback moves on.
    virtual LONGLONG OpenedAt() = 0;
    virtual const StreamInfo &Info() const = 0;
    // The frames of the loaded file (none without a picture or a known rate).
    virtual FrameGrid Frames() = 0;

    virtual void SetPause(bool pause) = 0;
    // An exact seek to the frame at `frameStart`. The position reads `shown` at once and goes
    // on doing so until playback moves past it.
    virtual void Seek(LONGLONG shown, LONGLONG frameStart) = 0;
    // Shows the next frame while paused, without seeking; the position reads `shown` as after
    // a seek. Steps add up.
    virtual void StepForward(LONGLONG shown) = 0;
    // The frame shown is the one asked for already: the position reads `shown` as after a
    // seek, without one.
    virtual void Hold(LONGLONG shown) = 0;
    virtual bool SeekPending() = 0;
    // True while a forward step or a seek has not yet been seen done by the engine.
    virtual bool Busy() = 0;
    // Waits until the engine is no longer busy; false when the time runs out first. Engines
    // that cannot be woken by their own reports look again every few milliseconds.
    virtual bool WaitUntilSettled(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
        while (Busy()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    virtual void SetSpeed(double rate) = 0;
    // 0..100, cubic: the amplitude is (volume / 100)^3.
    virtual void SetVolume(double engineVolume) = 0;
    // Playback ends at this position (< 0: at the end of the file).
    virtual void SetEnd(LONGLONG end) = 0;
    // The part played starts at this position (< 0: nowhere in particular) until the next seek
    // or load: a playback handed on from the part before, late, draws nothing from before it.
    // An engine that shows every picture it reaches (one film in a window of its own) needs no
    // such bound.
    virtual void SetStart(LONGLONG /*start*/) {}

    virtual LONGLONG Position() = 0;
    // Where the film stands by the engine's clock now, between the pictures it shows (the
    // position where the engine keeps no clock of its own).
    virtual LONGLONG ClockPosition() = 0;
    // The volume the engine plays at now (for checks).
    virtual double Volume() = 0;
    // True once for each time playback reaches the end.
    virtual bool TakeCompletion() = 0;
    virtual bool WaitForCompletion(int timeoutMs) = 0;
};

}  // namespace media
