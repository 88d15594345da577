#include "screen_cells.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <map>
#include <time.h>

namespace bench {

namespace {
constexpr int kBits = 16;

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

int greenOf(unsigned long pixel) { return static_cast<int>((pixel >> 8) & 0xff); }
}  // namespace

std::string BarcodeFilter() {
    // The band covers the middle sixth of the picture's height, so scaling and the decoder's
    // blur at its edges never reach the row that is read.
    std::string f = "drawbox=x=0:y=ih*5/12:w=iw:h=ih/6:color=black:t=fill";
    for (int bit = 0; bit < kBits; ++bit)
        f += ",drawbox=x=iw*" + std::to_string(bit) + "/16:y=ih*5/12:w=iw/16+1:h=ih/6:color=white:t=fill:enable='mod(floor((n+1)/" +
             std::to_string(1 << bit) + "),2)'";
    return f;
}

int FrameInRow(const unsigned long *row, int width) {
    if (width < 2 * kBits) return -1;
    int n = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        // Two points inside the column: a column half drawn, or mixed by scaling, reads as none.
        const int a = (4 * bit + 1) * width / (4 * kBits), b = (4 * bit + 3) * width / (4 * kBits);
        const int ga = greenOf(row[a]), gb = greenOf(row[b]);
        const bool whiteA = ga > 176, whiteB = gb > 176;
        if ((!whiteA && ga > 80) || (!whiteB && gb > 80) || whiteA != whiteB) return -1;
        if (whiteA) n |= 1 << bit;
    }
    return n > 0 ? n - 1 : -1;
}

bool ScreenCells::Start(int periodMs) {
    Display *display = XOpenDisplay(nullptr);
    if (!display) return false;
    stop_ = false;
    samples_.clear();
    thread_ = std::thread([this, display, periodMs] {
        run(display, periodMs);
        XCloseDisplay(display);
    });
    return true;
}

void ScreenCells::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void ScreenCells::run(void *opaque, int periodMs) {
    Display *display = static_cast<Display *>(opaque);
    const Window root = DefaultRootWindow(display);
    // The cells whose middles lie on one screen row are read with one request.
    std::map<int, std::vector<int>> rows;
    // Cells that do not lie wholly on the screen cannot be read (X refuses the whole request).
    const int screenWidth = DisplayWidth(display, DefaultScreen(display)),
              screenHeight = DisplayHeight(display, DefaultScreen(display));
    for (int i = 0; i < static_cast<int>(cells_.size()); ++i) {
        const ScreenRect &c = cells_[i];
        if (c.x >= 0 && c.y >= 0 && c.x + c.width <= screenWidth && c.y + c.height <= screenHeight)
            rows[c.y + c.height / 2].push_back(i);
    }
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    std::vector<unsigned long> pixels;
    while (!stop_) {
        ScreenSample sample;
        sample.seconds = monotonicSeconds();
        sample.frames.assign(cells_.size(), -1);
        for (const auto &[y, cells] : rows) {
            int left = cells_[cells.front()].x, right = left;
            for (int i : cells) {
                left = std::min(left, cells_[i].x);
                right = std::max(right, cells_[i].x + cells_[i].width);
            }
            XImage *image = XGetImage(display, root, left, y, static_cast<unsigned>(right - left), 1, AllPlanes, ZPixmap);
            if (!image) continue;
            for (int i : cells) {
                pixels.resize(static_cast<std::size_t>(cells_[i].width));
                for (int x = 0; x < cells_[i].width; ++x) pixels[x] = XGetPixel(image, cells_[i].x - left + x, 0);
                sample.frames[i] = FrameInRow(pixels.data(), cells_[i].width);
            }
            XDestroyImage(image);
        }
        samples_.push_back(std::move(sample));
        next.tv_nsec += periodMs * 1000000L;
        while (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        // A read that came late (the processor was busy) is not made up for by a burst.
        const double now = monotonicSeconds();
        if (next.tv_sec + next.tv_nsec / 1e9 < now) {
            next.tv_sec = static_cast<time_t>(now);
            next.tv_nsec = static_cast<long>((now - next.tv_sec) * 1e9);
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}

}  // namespace bench
