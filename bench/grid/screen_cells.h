#pragma once
// What the screen shows in each cell of a grid: the frame number burnt into the film as a band
// of 16 black or white columns across the middle of every picture (see BarcodeFilter), read
// from the X server's own pixels at a steady rate, the way a user would see it.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace bench {

// ffmpeg filters that burn each frame's number plus one into a band across the picture's
// middle: bit i white in column i (the lowest bit at the left), the rest of the band black, so
// that a black cell (no picture yet) never reads as a frame.
std::string BarcodeFilter();

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct ScreenSample {
    double seconds = 0;       // CLOCK_MONOTONIC
    std::vector<int> frames;  // one a cell; -1 where no band can be read
};

// The frame number a cell shows, from one row of pixels (0x00RRGGBB) crossing the cell's
// middle, starting at the cell's left edge; -1 when the columns are not clearly black or
// white (no picture, or a picture of another film).
int FrameInRow(const unsigned long *row, int width);

class ScreenCells {
public:
    explicit ScreenCells(std::vector<ScreenRect> cells) : cells_(std::move(cells)) {}
    ~ScreenCells() { Stop(); }

    // Reads every cell each `periodMs` (a steady rate, not drifting with the reads' cost)
    // on a thread of its own until Stop. False when the display cannot be opened.
    bool Start(int periodMs);
    void Stop();
    const std::vector<ScreenSample> &Samples() const { return samples_; }

private:
    void run(void *display, int periodMs);

    std::vector<ScreenRect> cells_;
    std::vector<ScreenSample> samples_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

}  // namespace bench
