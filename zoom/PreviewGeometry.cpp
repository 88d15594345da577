#include "zoom/PreviewGeometry.h"

#include <algorithm>

#include "zoom/Globals.h"
#include "zoom/rules/ZoomRule.h"

namespace lensfold {

namespace {
// A window edge far off every screen: a zoom larger than the frame by any factor a project
// can hold still draws, as a frame whose edges lie beyond the screen.
constexpr double kFarEdge = 1 << 20;
int edge(double v) { return static_cast<int>(std::clamp(v, -kFarEdge, kFarEdge)); }
}  // namespace

std::optional<QRect> PlaceSelection(int W, int H) {
    Zoom z{SCALE, XX, YY};
    Region r;
    if (!PlaceRegion(W, H, Rounding::WholeNumbers, z, r)) return std::nullopt;
    XX = z.x;
    YY = z.y;
    return QRect(QPoint(edge(r.left), edge(r.top)), QPoint(edge(r.left + r.width) - 1, edge(r.top + r.height) - 1));
}

}  // namespace lensfold
