// Cell rectangles, the hit test of a click, and the single view's fit.
#include <gtest/gtest.h>

#include "grid/CellLayout.h"

using tessaly::CellAt;
using tessaly::CellRect;
using tessaly::ComputeCellLayout;
using tessaly::FitVideoIntoPanel;

namespace {
// Every cell in a column shares one left and one width, and every cell in a row shares one top and
// one height. So one value per column or row describes the whole n by n grid.
struct LayoutCase {
    const char *name;
    int panelW, panelH, n, videoW, videoH;
    std::vector<int> lefts, tops;  // per column, per row
    std::vector<int> widths, heights;
};

// For the first case the panel splits into columns of 264 (792 / 3) and rows of 131 (393 / 3). A
// 170 x 127 picture is centred as (264 - 170) / 2 = 47 and (131 - 127) / 2 = 2, and each next
// column starts 264 further on.
const LayoutCase kLayouts[] = {
    {"3x3 of 4:3", 792, 393, 3, 640, 480, {47, 311, 575}, {2, 133, 264}, {170, 170, 170}, {127, 127, 127}},
    {"3x3 of 16:9", 792, 393, 3, 1920, 1080, {18, 282, 546}, {2, 133, 264}, {227, 227, 227}, {127, 127, 127}},
    {"2x2 of 16:9", 792, 393, 2, 1920, 1080, {26, 422}, {2, 198}, {343, 343}, {192, 193}},
};
}  // namespace

TEST(CellLayout, CentresEachPictureInItsCellWithTheVideoAspect) {
    for (const LayoutCase &c : kLayouts) {
        SCOPED_TRACE(c.name);
        int w = c.videoW, h = c.videoH;
        // The video size is passed by reference; these checks show it comes back unchanged when
        // neither side is zero.
        const auto cells = ComputeCellLayout(c.panelW, c.panelH, c.n, c.n, c.n * c.n, w, h);
        ASSERT_EQ(cells.size(), static_cast<size_t>(c.n * c.n));
        for (int i = 0; i < c.n * c.n; ++i) {
            const int col = i % c.n, row = i / c.n;
            EXPECT_EQ(cells[i], (CellRect{c.lefts[col], c.tops[row], c.widths[col], c.heights[row]})) << "cell " << i;
        }
        EXPECT_EQ(w, c.videoW);
        EXPECT_EQ(h, c.videoH);
    }
}

// One zero side replaces both sides with 640 x 480 through the references. The middle cell then
// matches the 4:3 case above.
TEST(CellLayout, VideoWithAZeroSideIsTakenAs640x480ForGood) {
    int w = 1920, h = 0;
    const auto cells = ComputeCellLayout(792, 393, 3, 3, 9, w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(cells[4], (CellRect{311, 133, 170, 127}));
}

// Only non-negative sizes are required here, not any particular rectangle.
TEST(CellLayout, PanelTooSmallForPicturesGivesEmptyRectangles) {
    for (auto [pw, ph] : {std::pair{0, 0}, std::pair{12, 400}, std::pair{400, 6}}) {
        int w = 640, h = 480;
        for (const CellRect &r : ComputeCellLayout(pw, ph, 6, 6, 36, w, h)) {
            EXPECT_GE(r.width, 0);
            EXPECT_GE(r.height, 0);
        }
    }
}

// Cell 0 covers x 47 to 216 (47 + 170 - 1) and y 2 to 128 (2 + 127 - 1). So x 217 and y 131, which
// lies in the gap before the next row starts at 133, hit no cell, and -1 means no cell.
TEST(CellLayout, ClickHitsTheFirstRectangleHoldingItAndNothingBetweenThem) {
    int w = 640, h = 480;
    const auto cells = ComputeCellLayout(792, 393, 3, 3, 9, w, h);
    const struct {
        int x, y, cell;
    } clicks[] = {
        {47, 2, 0},     // top-left corner belongs to the cell
        {216, 128, 0},  // last pixel inside
        {217, 50, -1},  // right edge is outside
        {46, 50, -1},   // left margin
        {400, 200, 4},  // middle cell
        {400, 131, -1}, // gap between rows
        {700, 390, 8},
        {-5, -5, -1},
    };
    for (const auto &c : clicks) EXPECT_EQ(CellAt(cells, c.x, c.y), c.cell) << c.x << "," << c.y;
}

// In the first case the picture takes the full 400 of height, so its width is 400 * 640 / 480 =
// 533. That leaves (800 - 533) / 2 = 133 at each side. A zero-height panel leaves half its width
// as the margin.
TEST(SingleViewFit, KeepsTheVideoAspectCentredInThePanel) {
    const struct {
        int W, H, vw, vh, horizontal, vertical;
    } cases[] = {
        {800, 400, 640, 480, 133, 0},    // wider panel: side margins, (800 - 533) / 2
        {800, 600, 1920, 1080, 0, 75},   // taller panel: margins above and below, (600 - 450) / 2
        {640, 480, 640, 480, 0, 0},      // same aspect
        {800, 0, 640, 480, 400, 0},      // no height: nothing to show
    };
    for (const auto &c : cases) {
        const auto m = FitVideoIntoPanel(c.W, c.H, c.vw, c.vh);
        EXPECT_EQ(m.horizontal, c.horizontal) << c.W << "x" << c.H;
        EXPECT_EQ(m.vertical, c.vertical) << c.W << "x" << c.H;
    }
}
