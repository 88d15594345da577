/*
 * Works out the pixel rectangles for grid cells and for the single view from panel and video
 * sizes, fitting the video's aspect ratio inside each space and centring it. ComputeCellLayout and
 * CellAt work as a pair: CellAt hit-tests the rectangles that ComputeCellLayout returns.
 */
#include "grid/CellLayout.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

std::vector<CellRect> ComputeCellLayout(int panelWidth, int panelHeight, int cols, int rows, int items,
                                        int &videoWidth, int &videoHeight) {
    std::vector<CellRect> cells;
    if (cols <= 0 || rows <= 0 || items <= 0) return cells;
    // Cell sizes stay fractional and each edge is truncated only at the end, so rounding does not
    // build up across columns.
    const double cw = static_cast<double>(panelWidth) / cols;
    const double ch = static_cast<double>(panelHeight) / rows;
    if (videoWidth == 0 || videoHeight == 0) {
        videoWidth = 640;
        videoHeight = 480;
    }
    const double a = static_cast<double>(videoWidth) / videoHeight;
    const double iw = std::max(cw - 2, 0.0);
    const double ih = std::max(ch - 2, 0.0);
    double fw = 0, fh = 0;
    if (iw > 0 && ih > 0) {
        // A video wider than the inner area fills its width. For example, a 16:9 video in a 300 x
        // 200 inner area gives 300 x 168.75.
        if (a > iw / ih) {
            fw = iw;
            fh = iw / a;
        } else {
            fw = a * ih;
            fh = ih;
        }
    }
    // The margin is half the unused space plus the 2-pixel inset on each side.
    const double mx = (iw - fw) * 0.5 + 2;
    const double my = (ih - fh) * 0.5 + 2;
    cells.reserve(items);
    for (int i = 0; i < items; ++i) {
        const int col = i % cols, row = i / cols;
        CellRect r;
        r.left = static_cast<int>(std::trunc(col * cw + mx));
        r.top = static_cast<int>(std::trunc(row * ch + my));
        // The width runs from the truncated left edge to the cell's right edge less the margin,
        // and is clamped at zero.
        r.width = std::max(0, static_cast<int>(std::trunc((col + 1) * cw - mx - r.left)));
        r.height = std::max(0, static_cast<int>(std::trunc((row + 1) * ch - my - r.top)));
        cells.push_back(r);
    }
    return cells;
}

int CellAt(const std::vector<CellRect> &cells, int x, int y) {
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        const CellRect &r = cells[i];
        // The bounds are half-open: a point at left + width or top + height lies outside this
        // rectangle.
        if (r.left <= x && x < r.left + r.width && r.top <= y && y < r.top + r.height) return i;
    }
    return -1;
}

FitMargins FitVideoIntoPanel(int panelWidth, int panelHeight, int videoWidth, int videoHeight) {
    const int W = panelWidth, H = panelHeight;
    if (videoWidth <= 0 || videoHeight <= 0) {
        videoWidth = 640;
        videoHeight = 480;
    }
    const double a = static_cast<double>(videoWidth) / videoHeight;
    int fw = 0, fh = 0;
    if (H > 0) {
        // For example, a 1920 x 1080 video in an 800 x 600 page: 1.78 > 1.33, so the picture is
        // 800 x 450, with a vertical margin of 75 and a horizontal margin of 0.
        if (a > static_cast<double>(W) / H) {
            fw = W;
            fh = static_cast<int>(std::trunc(W / a));
        } else {
            fw = static_cast<int>(std::trunc(a * H));
            fh = H;
        }
    }
    FitMargins m;
    // With a zero or negative height no picture fits: the vertical margin is 0 and the horizontal
    // margin is half the width.
    m.vertical = H > 0 ? (H - fh) / 2 : 0;
    m.horizontal = (W - fw) / 2;
    return m;
}

}  // namespace tessaly
