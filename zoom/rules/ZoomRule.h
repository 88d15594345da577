#pragma once
// The zoom of a frame between key points, and where that zoom region stands in the frame. One
// implementation for Lensfold's preview frame and for the renderer Lensbake, so that the video
// made from a project shows what the preview showed.
//
// Lensfold works in whole numbers: sizes and centres in whole percent, the region in whole
// pixels. The renderer asks for the same rule without that rounding, so that a slow zoom moves
// smoothly instead of in steps of a whole percent or pixel. Every value a project file can hold
// (32-bit frames, sizes and centres) is computed without overflow.
#include <cstdint>

#include "platform/text/UnicodeString.h"

namespace lensfold {

enum class Rounding {
    WholeNumbers,  // the preview: offsets truncated toward zero, pixels truncated
    Exact,         // the renderer: no rounding
};

// Zoom size, percent of the frame, and zoom centre, percent of the frame's width and height.
struct Zoom {
    double scale = 100.0;
    double x = 50.0;
    double y = 50.0;
};

// What the transition rule reads besides the two points.
struct Timing {
    std::int64_t frame = 0;  // the frame shown
    double fps = 25.0;
    double normal = 2.0;     // NORMAL, the transition time in seconds
};

// Frames of a timed transition: fps x NORMAL x factor, truncated to 32 bits (factor 1 for the
// normal effect, 2 for the slow one, 0.5 for the fast one). Products beyond 32 bits saturate.
std::int32_t TransitionFrames(double framesPerSecond, double seconds, double factor);

// The zoom of the frame in the segment from key point (t0, s0, x0, y0) to (t1, s1, x1, y1), by
// the effect name of the later point. A timed effect whose segment is not longer than its
// window falls back to the linear rule. Equal frames or an empty window never divide: the frame
// then shows the later point. False for an unknown effect name: the zoom is then left alone.
bool InterpolateValues(const Timing &timing, std::int32_t t0, std::int32_t t1, std::int32_t s0, std::int32_t s1,
                       std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1, const UnicodeString &effect,
                       Rounding rounding, Zoom &zoom);

// The key points as the rule reads them: row 0 is the title row (its frame reads 0), rows 1 to
// RowCount() - 1 the points. The empty table is two rows whose row 1 has an empty time.
class KeyPointRows {
public:
    virtual ~KeyPointRows() = default;
    virtual int RowCount() const = 0;
    virtual bool TimeEmpty(int row) const = 0;
    virtual std::int32_t Frame(int row) const = 0;
    virtual std::int32_t Size(int row) const = 0;
    virtual std::int32_t X(int row) const = 0;
    virtual std::int32_t Y(int row) const = 0;
    virtual UnicodeString Effect(int row) const = 0;

    bool Empty() const { return RowCount() == 2 && TimeEmpty(1); }
};

// The zoom of the frame from the key points. The segment search starts at currentRow, so a
// caller that follows playback reads only a few rows per frame. Before the first point the
// segment starts at frame 0 with the whole frame; after the last point its values hold; at the
// last point with that point current (right after it was added) the zoom is left alone.
// Returns the row that holds the playing segment, or 0 for the empty table (zoom left alone).
int FollowKeyPoints(const KeyPointRows &rows, int currentRow, const Timing &timing, Rounding rounding, Zoom &zoom);

// The zoom region in a frame of width x height pixels: its left and top edge, width and height.
struct Region {
    double left = 0, top = 0, width = 0, height = 0;
};

// The region of the zoom, its centre moved so that the region starts inside the frame on the
// left and top and ends inside it on the right and bottom (a region larger than the frame
// overhangs on the left and top). The moved centre is written back into zoom.x and zoom.y.
// WholeNumbers gives the preview frame's whole pixels. Nothing for a frame without area.
bool PlaceRegion(int width, int height, Rounding rounding, Zoom &zoom, Region &region);

// A double truncated toward zero into 32 bits, saturating where it does not fit.
std::int32_t TruncToInt32(double value);

}  // namespace lensfold
