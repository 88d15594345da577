#pragma once
// Where the preview frame stands over the video panel for the current zoom.
#include <QRect>
#include <optional>

namespace lensfold {

// The zoom rectangle in the panel's coordinates for SCALE, XX and YY. The centre is clamped so
// that the rectangle stays inside the panel, and the clamped centre is written back into XX and
// YY. Nothing for a panel without area (XX and YY are then left alone).
std::optional<QRect> PlaceSelection(int panelWidth, int panelHeight);

}  // namespace lensfold
