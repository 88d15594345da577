#pragma once
// Where each grid cell's picture goes, and how the single view fits its page: pure geometry,
// so it can be checked without a window.
#include <vector>

namespace tessaly {

struct CellRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const CellRect &) const = default;
};

// The video rectangles of `items` cells laid out `cols` to a row in a panel, each centred in its
// cell with the video's aspect ratio and set in by at least 2 pixels. A video with a zero side
// is taken as 640 x 480, and that size is written back. Panels too small for a picture give
// rectangles of zero size rather than negative ones.
std::vector<CellRect> ComputeCellLayout(int panelWidth, int panelHeight, int cols, int rows, int items,
                                        int &videoWidth, int &videoHeight);

// The first cell whose rectangle holds the point, or -1.
int CellAt(const std::vector<CellRect> &cells, int x, int y);

// The single view's panel inside its page: the largest rectangle of the video's aspect,
// centred, given as the margins on each side.
struct FitMargins {
    int horizontal = 0, vertical = 0;
};
FitMargins FitVideoIntoPanel(int panelWidth, int panelHeight, int videoWidth, int videoHeight);

}  // namespace tessaly
