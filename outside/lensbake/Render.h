#pragma once
// Renders a Lensfold project: every frame of the source video, cut to the zoom region that
// Lensfold's preview shows for that frame and scaled to the result size, into the result file.
// The result is written under a temporary name beside it and renamed at the end, so a cancel,
// an error or a crash leaves the previous result or none, never a half-written one.
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/codec/CodecTypes.h"

#include "zoom/rules/ProjectReader.h"

namespace lensbake {

// Shared with the window, which polls it.
struct RenderProgress {
    std::atomic<std::int64_t> done{0};
    std::atomic<std::int64_t> total{0};
    std::atomic<bool> cancel{false};
    // One past the latest frame written: short of total where the source ends before the
    // frames its header tells of.
    std::atomic<std::int64_t> reached{0};
    std::atomic<std::int64_t> announced{0};  // the frames the source's header tells of (0: it does not)
    void Reached(std::int64_t frame);

    // The source's tracks that the result does not get, once the writer knows them.
    void SetLeftOut(const std::vector<LeftOutTrack> &tracks, const QString &container);
    QString LeftOut() const;  // what the window tells; empty when every track is kept

private:
    mutable std::mutex lock_;
    QString leftOut_;
};

struct RenderOutcome {
    enum class Status { Done, Cancelled, Failed } status = Status::Failed;
    QString message;  // for Failed: what the user is told
};

// The codec of a FOURCC (DIVX and XVID are MPEG-4 Part 2, H264 H.264, MJPG Motion JPEG).
bool CodecOfFourcc(const QString &fourcc, int &codec);

// The zoom region of one frame in source pixels, by Lensfold's rule without its whole-number
// rounding. row is the points row the search starts from; it is moved along with playback.
lensfold::Region FrameRegion(const lensfold::KeyPointRows &rows, int &row, lensfold::Zoom &zoom,
                             std::int64_t frame, double fps, double normal, int width, int height);

RenderOutcome RenderProject(const QString &projectPath, RenderProgress &progress);

}  // namespace lensbake
