#include "outside/lensbake/ZoomScaler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>

namespace lensbake {

namespace {

constexpr int kWeightBits = 14;  // filter weights in fixed point
constexpr int kMidBits = 6;      // extra precision kept between the two passes
constexpr int kMaxWiden = 16;    // a reduction beyond this blurs no further (65 taps at most)

// Catmull-Rom cubic: sharp, without the ringing of wider kernels.
double cubic(double x) {
    x = std::fabs(x);
    constexpr double a = -0.5;
    if (x < 1) return ((a + 2) * x - (a + 3)) * x * x + 1;
    if (x < 2) return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
    return 0;
}

// The filter of one axis: for every output sample, a window of n source samples that lies
// inside the source and their weights, or, for a sample whose centre lies outside the source,
// the weight of black. Taps that reach past the source's edge take the edge sample, so that the
// picture's own border does not darken.
struct AxisFilter {
    int n = 0;
    std::vector<int> first;
    std::vector<std::int16_t> weights;  // n per output sample
    std::vector<std::int32_t> outside;  // the weight of black (all or nothing)
};

AxisFilter makeFilter(double start, double length, int outSize, int srcSize) {
    AxisFilter f;
    const double step = length / outSize;
    const double widen = std::clamp(std::fabs(step), 1.0, double(kMaxWiden));
    const double support = 2.0 * widen;
    const int taps = int(std::ceil(2 * support));  // the samples in (centre - support, centre + support]
    f.n = std::min(taps, srcSize);
    f.first.resize(outSize);
    f.weights.assign(std::size_t(outSize) * f.n, 0);
    f.outside.assign(outSize, 0);
    std::vector<double> raw(taps);
    for (int i = 0; i < outSize; ++i) {
        const double at = start + (i + 0.5) * step;  // the sample's centre in source coordinates
        const double centre = at - 0.5;              // in source sample positions
        const int lo = int(std::floor(centre - support)) + 1;
        const int window = std::clamp(lo, 0, srcSize - f.n);
        f.first[i] = window;
        std::int16_t *w = &f.weights[std::size_t(i) * f.n];
        if (at < 0 || at > srcSize) {
            f.outside[i] = 1 << kWeightBits;
            continue;
        }
        double sum = 0;
        for (int k = 0; k < taps; ++k) sum += raw[k] = cubic((lo + k - centre) / widen);
        int total = 0, biggest = 0;
        for (int k = 0; k < taps; ++k) {
            const int q = int(std::lround(raw[k] / sum * (1 << kWeightBits)));
            const int slot = std::clamp(lo + k, 0, srcSize - 1) - window;
            if (slot < 0 || slot >= f.n) continue;  // only when the source is narrower than the kernel
            w[slot] = std::int16_t(w[slot] + q);
            if (std::abs(w[slot]) > std::abs(w[biggest])) biggest = slot;
            total += q;
        }
        // Rounding leftovers go to the largest weight, so flat areas stay exactly flat.
        w[biggest] = std::int16_t(w[biggest] + (1 << kWeightBits) - total);
    }
    return f;
}

struct PlaneJob {
    const std::uint8_t *src;
    int srcStride, srcW, srcH;
    std::uint8_t *dst;
    int dstStride, dstW, dstH;
    int black;
    AxisFilter h, v;
};

// One source row filtered across: Taps is the window's length when known at compile time (the
// common reductions and enlargements), so that the loop over it unrolls; 0 for any other.
template <int Taps>
void horizontalRow(const AxisFilter &h, const std::uint8_t *s, std::int16_t *m, int width, int black) {
    constexpr int hShift = kWeightBits - kMidBits;
    const int n = Taps > 0 ? Taps : h.n;
    const std::int16_t *w = h.weights.data();
    for (int x = 0; x < width; ++x, w += n) {
        const std::uint8_t *p = s + h.first[x];
        std::int32_t acc = h.outside[x] * black + (1 << (hShift - 1));
        for (int k = 0; k < n; ++k) acc += w[k] * p[k];
        m[x] = std::int16_t(std::clamp(acc >> hShift, 0, 255 << kMidBits));
    }
}

// Output rows [r0, r1) of one plane: the horizontal pass over the source rows they need, then
// the vertical pass.
void scaleRows(const PlaneJob &job, int r0, int r1) {
    if (r0 >= r1) return;
    const AxisFilter &h = job.h, &v = job.v;
    const int rowLo = v.first[r0];
    const int rowHi = v.first[r1 - 1] + v.n;  // the windows move forward with the rows
    std::vector<std::int16_t> mid(std::size_t(rowHi - rowLo) * job.dstW);
    const int blackMid = job.black << kMidBits;
    for (int y = rowLo; y < rowHi; ++y) {
        const std::uint8_t *s = job.src + std::size_t(y) * job.srcStride;
        std::int16_t *m = &mid[std::size_t(y - rowLo) * job.dstW];
        switch (h.n) {
        case 4: horizontalRow<4>(h, s, m, job.dstW, job.black); break;
        case 5: horizontalRow<5>(h, s, m, job.dstW, job.black); break;
        case 6: horizontalRow<6>(h, s, m, job.dstW, job.black); break;
        case 7: horizontalRow<7>(h, s, m, job.dstW, job.black); break;
        case 8: horizontalRow<8>(h, s, m, job.dstW, job.black); break;
        default: horizontalRow<0>(h, s, m, job.dstW, job.black); break;
        }
    }
    constexpr int vShift = kWeightBits + kMidBits;
    std::vector<std::int32_t> acc(job.dstW);
    for (int y = r0; y < r1; ++y) {
        const std::int16_t *w = &v.weights[std::size_t(y) * v.n];
        std::fill(acc.begin(), acc.end(), v.outside[y] * blackMid + (1 << (vShift - 1)));
        for (int k = 0; k < v.n; ++k) {
            const std::int16_t *m = &mid[std::size_t(v.first[y] + k - rowLo) * job.dstW];
            const std::int32_t wk = w[k];
            for (int x = 0; x < job.dstW; ++x) acc[x] += wk * m[x];
        }
        std::uint8_t *d = job.dst + std::size_t(y) * job.dstStride;
        for (int x = 0; x < job.dstW; ++x) d[x] = std::uint8_t(std::clamp(acc[x] >> vShift, 0, 255));
    }
}

}  // namespace

ZoomScaler::ZoomScaler(int threads) : threads_(std::max(1, threads)) {}

void ZoomScaler::Scale(const PicturePlanes &source, const lensfold::Region &region, PicturePlanes &target) {
    // A region under one pixel (a zoom size of 0 or less in a project) shows one pixel.
    const double w = std::max(std::fabs(region.width), 1.0), h = std::max(std::fabs(region.height), 1.0);
    PlaneJob jobs[3];
    for (int p = 0; p < 3; ++p) {
        const double sx = double(source.PlaneWidth(p)) / source.width;
        const double sy = double(source.PlaneHeight(p)) / source.height;
        PlaneJob &j = jobs[p];
        j.src = source.data[p];
        j.srcStride = source.stride[p];
        j.srcW = source.PlaneWidth(p);
        j.srcH = source.PlaneHeight(p);
        j.dst = target.data[p];
        j.dstStride = target.stride[p];
        j.dstW = target.PlaneWidth(p);
        j.dstH = target.PlaneHeight(p);
        j.black = p == 0 ? 16 : 128;
        j.h = makeFilter(region.left * sx, w * sx, j.dstW, j.srcW);
        j.v = makeFilter(region.top * sy, h * sy, j.dstH, j.srcH);
    }
    auto band = [&](int b) {
        for (const PlaneJob &j : jobs) scaleRows(j, j.dstH * b / threads_, j.dstH * (b + 1) / threads_);
    };
    std::vector<std::thread> workers;
    for (int b = 1; b < threads_; ++b) workers.emplace_back(band, b);
    band(0);
    for (std::thread &t : workers) t.join();
}

}  // namespace lensbake
