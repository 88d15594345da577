#include "outside/lensbake/ZoomScaler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/decoding/VectorExtensions.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZOOM_SCALER_AVX2 1
#endif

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

// Half away from zero, as std::lround, without its library call (a frame's filters round some
// ten thousand weights).
inline int roundToInt(double v) { return v >= 0 ? int(v + 0.5) : -int(-v + 0.5); }

// The filter of one axis: for every output sample, a window of n source samples that lies
// inside the source and their weights, or, for a sample whose centre lies outside the source,
// the weight of black. Taps that reach past the source's edge take the edge sample, so that the
// picture's own border does not darken.
struct AxisFilter {
    int n = 0;
    std::vector<int> first;
    std::vector<std::int16_t> weights;  // n per output sample
    std::vector<std::int32_t> bias;     // black's share (all or nothing) plus the rounding
};

// black is the value of black in the pass's input; shift the bits the pass drops at its end.
// f and raw keep their memory from the picture before.
void makeFilter(AxisFilter &f, std::vector<double> &raw, double start, double length, int outSize, int srcSize,
                int black, int shift) {
    const double step = length / outSize;
    const double widen = std::clamp(std::fabs(step), 1.0, double(kMaxWiden));
    const double support = 2.0 * widen;
    const int taps = int(std::ceil(2 * support));  // the samples in (centre - support, centre + support]
    // Windows of 4 or 8 samples suit the vector loops; the extra taps weigh nothing.
    f.n = std::min(taps <= 4 ? 4 : taps <= 8 ? 8 : taps, srcSize);
    f.first.resize(outSize);
    f.weights.assign(std::size_t(outSize) * f.n, 0);
    f.bias.assign(outSize, 1 << (shift - 1));
    raw.resize(std::size_t(taps));
    for (int i = 0; i < outSize; ++i) {
        const double at = start + (i + 0.5) * step;  // the sample's centre in source coordinates
        const double centre = at - 0.5;              // in source sample positions
        // Clamped before it becomes a whole number: a region far outside the picture (a
        // project's extreme zoom) puts samples beyond what an int holds.
        const double first = std::floor(centre - support) + 1;
        const int window = int(std::clamp(first, 0.0, double(srcSize - f.n)));
        f.first[i] = window;
        std::int16_t *w = &f.weights[std::size_t(i) * f.n];
        if (at < 0 || at > srcSize) {
            f.bias[i] += black << kWeightBits;
            continue;
        }
        const int lo = int(first);  // within a few samples of the source here
        double sum = 0;
        for (int k = 0; k < taps; ++k) sum += raw[k] = cubic((lo + k - centre) / widen);
        int total = 0, biggest = 0;
        for (int k = 0; k < taps; ++k) {
            const int q = roundToInt(raw[k] / sum * (1 << kWeightBits));
            const int slot = std::clamp(lo + k, 0, srcSize - 1) - window;
            if (slot < 0 || slot >= f.n) continue;  // only when the source is narrower than the kernel
            w[slot] = std::int16_t(w[slot] + q);
            if (std::abs(w[slot]) > std::abs(w[biggest])) biggest = slot;
            total += q;
        }
        // Rounding leftovers go to the largest weight, so flat areas stay exactly flat.
        w[biggest] = std::int16_t(w[biggest] + (1 << kWeightBits) - total);
    }
}

struct PlaneJob {
    const std::uint8_t *src;
    int srcStride, srcW, srcH;
    std::uint8_t *dst;
    int dstStride, dstW, dstH;
    AxisFilter h, v;
};

constexpr int kHorizontalShift = kWeightBits - kMidBits;
constexpr int kVerticalShift = kWeightBits + kMidBits;

// Output samples [from, to) of one source row filtered across, one at a time.
void horizontalSamples(const AxisFilter &h, const std::uint8_t *s, std::int16_t *m, int from, int to) {
    const int n = h.n;
    for (int x = from; x < to; ++x) {
        const std::uint8_t *p = s + h.first[x];
        const std::int16_t *w = &h.weights[std::size_t(x) * n];
        std::int32_t acc = h.bias[x];
        for (int k = 0; k < n; ++k) acc += w[k] * p[k];
        m[x] = std::int16_t(std::clamp(acc >> kHorizontalShift, 0, 255 << kMidBits));
    }
}

// The vertical loops weigh two rows at a time: weights k and k + 1 (none past n) as one
// 32-bit pair for a multiply-add.
inline std::int32_t weightPair(const std::int16_t *w, int k, int n) {
    const bool pair = k + 1 < n;
    return std::int32_t(std::uint16_t(w[k]) | std::uint32_t(std::uint16_t(pair ? w[k + 1] : 0)) << 16);
}

#if defined(__SSE2__)

// Four sums of pairs, one pair per 32-bit lane of a and b as [a0 a1 b0 b1] -> [a0+a1 b0+b1 ...]:
// a holds samples x and x + 1, b samples x + 2 and x + 3, each as two partial sums.
inline __m128i sumPairs(__m128i a, __m128i b) {
    a = _mm_shuffle_epi32(a, _MM_SHUFFLE(3, 1, 2, 0));
    b = _mm_shuffle_epi32(b, _MM_SHUFFLE(3, 1, 2, 0));
    return _mm_add_epi32(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
}

// Four filtered samples from their 32-bit sums: bias added, shifted and clamped as the scalar
// loop does, stored as 16-bit.
inline void storeMid(const AxisFilter &h, __m128i sums, int x, std::int16_t *m) {
    sums = _mm_add_epi32(sums, _mm_loadu_si128(reinterpret_cast<const __m128i *>(&h.bias[x])));
    sums = _mm_srai_epi32(sums, kHorizontalShift);
    __m128i v = _mm_packs_epi32(sums, sums);
    v = _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255 << kMidBits));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(m + x), v);
}

inline __m128i load32(const std::uint8_t *p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

inline __m128i load64(const std::uint8_t *p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)); }

inline __m128i weights(const AxisFilter &h, int x) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(&h.weights[std::size_t(x) * h.n]));
}

// Windows of four: four samples per step, each window's four bytes widened to 16 bits and
// multiplied with its weights in pairs.
int horizontalFour(const AxisFilter &h, const std::uint8_t *s, std::int16_t *m, int x, int width) {
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4) {
        const __m128i p01 = _mm_unpacklo_epi32(load32(s + h.first[x]), load32(s + h.first[x + 1]));
        const __m128i p23 = _mm_unpacklo_epi32(load32(s + h.first[x + 2]), load32(s + h.first[x + 3]));
        const __m128i bytes = _mm_unpacklo_epi64(p01, p23);
        const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weights(h, x));
        const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weights(h, x + 2));
        storeMid(h, sumPairs(lo, hi), x, m);
    }
    return x;
}

// Windows of eight: one sample's eight products summed in four lanes, then four samples'
// lanes folded together.
int horizontalEight(const AxisFilter &h, const std::uint8_t *s, std::int16_t *m, int x, int width) {
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4) {
        __m128i p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = _mm_madd_epi16(_mm_unpacklo_epi8(load64(s + h.first[x + i]), zero), weights(h, x + i));
        const __m128i a = _mm_add_epi32(_mm_unpacklo_epi32(p[0], p[1]), _mm_unpackhi_epi32(p[0], p[1]));
        const __m128i b = _mm_add_epi32(_mm_unpacklo_epi32(p[2], p[3]), _mm_unpackhi_epi32(p[2], p[3]));
        storeMid(h, _mm_add_epi32(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)), x, m);
    }
    return x;
}

#endif

#if defined(ZOOM_SCALER_AVX2)

// The same loops eight samples at a time on processors that have the wider vectors (most of
// those of the last ten years); the results are the same to the bit.

// Eight filtered samples from their 32-bit sums, in order: bias, shift, clamp, stored as 16-bit.
__attribute__((target("avx2"))) inline void storeMid8(const AxisFilter &h, __m256i sums, int x, std::int16_t *m) {
    sums = _mm256_add_epi32(sums, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(&h.bias[x])));
    sums = _mm256_srai_epi32(sums, kHorizontalShift);
    __m256i v = _mm256_packs_epi32(sums, sums);  // [0-3 0-3 | 4-7 4-7]
    v = _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), _mm256_set1_epi16(255 << kMidBits));
    v = _mm256_permute4x64_epi64(v, _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(m + x), _mm256_castsi256_si128(v));
}

__attribute__((target("avx2"))) int horizontalFourAvx2(const AxisFilter &h, const std::uint8_t *s, std::int16_t *m,
                                                       int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        // Each 32-bit lane holds one window's four bytes (plain loads: faster than a gather on
        // many processors).
        const __m128i p01 = _mm_unpacklo_epi32(load32(s + h.first[x]), load32(s + h.first[x + 1]));
        const __m128i p23 = _mm_unpacklo_epi32(load32(s + h.first[x + 2]), load32(s + h.first[x + 3]));
        const __m128i p45 = _mm_unpacklo_epi32(load32(s + h.first[x + 4]), load32(s + h.first[x + 5]));
        const __m128i p67 = _mm_unpacklo_epi32(load32(s + h.first[x + 6]), load32(s + h.first[x + 7]));
        const __m256i bytes =
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(p01, p23)), _mm_unpacklo_epi64(p45, p67), 1);
        const __m256i w03 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(&h.weights[std::size_t(x) * 4]));
        const __m256i w47 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(&h.weights[std::size_t(x + 4) * 4]));
        const __m256i m03 = _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes)), w03);
        const __m256i m47 = _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1)), w47);
        // [0 1 4 5 | 2 3 6 7] -> [0 .. 7]
        const __m256i sums = _mm256_permute4x64_epi64(_mm256_hadd_epi32(m03, m47), _MM_SHUFFLE(3, 1, 2, 0));
        storeMid8(h, sums, x, m);
    }
    return x;
}

__attribute__((target("avx2"))) int horizontalEightAvx2(const AxisFilter &h, const std::uint8_t *s, std::int16_t *m,
                                                        int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        // Two samples' windows per vector, each sample's eight products summed in four lanes.
        __m256i p[4];
        for (int i = 0; i < 4; ++i) {
            const __m128i two = _mm_unpacklo_epi64(load64(s + h.first[x + 2 * i]), load64(s + h.first[x + 2 * i + 1]));
            const __m256i w =
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(&h.weights[std::size_t(x + 2 * i) * 8]));
            p[i] = _mm256_madd_epi16(_mm256_cvtepu8_epi16(two), w);
        }
        // [0 2 4 6 | 1 3 5 7] after three rounds of pairwise sums, then in order.
        const __m256i r = _mm256_hadd_epi32(_mm256_hadd_epi32(p[0], p[1]), _mm256_hadd_epi32(p[2], p[3]));
        storeMid8(h, _mm256_permutevar8x32_epi32(r, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)), x, m);
    }
    return x;
}

// An output row sixteen samples at a time; returns where the narrower loops go on.
__attribute__((target("avx2"))) int verticalAvx2(const std::int16_t *const *rows, const std::int16_t *w, int n,
                                                 std::int32_t bias, std::uint8_t *d, int width) {
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m256i lo = _mm256_set1_epi32(bias), hi = lo;
        for (int k = 0; k < n; k += 2) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[k] + x));
            const bool pair = k + 1 < n;
            const __m256i b = pair ? _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[k + 1] + x))
                                   : _mm256_setzero_si256();
            const __m256i wk = _mm256_set1_epi32(weightPair(w, k, n));
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), wk));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), wk));
        }
        const __m256i words =
            _mm256_packs_epi32(_mm256_srai_epi32(lo, kVerticalShift), _mm256_srai_epi32(hi, kVerticalShift));
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + x), _mm256_castsi256_si128(bytes));
    }
    return x;
}

#endif

// One source row filtered across into 16-bit samples.
void horizontalRow(const AxisFilter &h, const std::uint8_t *s, std::int16_t *m, int width, bool wide) {
    int done = 0;
#if defined(ZOOM_SCALER_AVX2)
    if (wide && h.n == 4) done = horizontalFourAvx2(h, s, m, width);
    else if (wide && h.n == 8) done = horizontalEightAvx2(h, s, m, width);
#endif
    (void)wide;
#if defined(__SSE2__)
    if (h.n == 4) done = horizontalFour(h, s, m, done, width);
    else if (h.n == 8) done = horizontalEight(h, s, m, done, width);
#endif
    horizontalSamples(h, s, m, done, width);
}

// One output row from the filtered rows rows[0 .. n): the taps' rows weighed and summed.
void verticalRow(const std::int16_t *const *rows, const std::int16_t *w, int n, std::int32_t bias, std::uint8_t *d,
                 int width, bool wide) {
    int x = 0;
#if defined(ZOOM_SCALER_AVX2)
    if (wide) x = verticalAvx2(rows, w, n, bias, d, width);
#endif
    (void)wide;
#if defined(__SSE2__)
    // Eight samples per step; two rows at a time multiplied with their two weights in pairs.
    for (; x + 8 <= width; x += 8) {
        __m128i lo = _mm_set1_epi32(bias), hi = lo;
        for (int k = 0; k < n; k += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[k] + x));
            const bool pair = k + 1 < n;
            const __m128i b = pair ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[k + 1] + x))
                                   : _mm_setzero_si128();
            const __m128i wk = _mm_set1_epi32(weightPair(w, k, n));
            lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), wk));
            hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), wk));
        }
        const __m128i words = _mm_packs_epi32(_mm_srai_epi32(lo, kVerticalShift), _mm_srai_epi32(hi, kVerticalShift));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(d + x), _mm_packus_epi16(words, words));
    }
#endif
    for (; x < width; ++x) {
        std::int32_t acc = bias;
        for (int k = 0; k < n; ++k) acc += w[k] * rows[k][x];
        d[x] = std::uint8_t(std::clamp(acc >> kVerticalShift, 0, 255));
    }
}

// One plane: the horizontal pass over the source rows its output rows need, then the vertical
// pass. mid and rows keep their memory from the picture before (grown, never cleared again); every
// row of mid used is written first.
void scalePlane(const PlaneJob &job, std::vector<std::int16_t> &mid, std::vector<const std::int16_t *> &rows,
                bool wide) {
    if (job.dstH <= 0) return;
    const AxisFilter &h = job.h, &v = job.v;
    const int rowLo = v.first[0];
    const int rowHi = v.first[job.dstH - 1] + v.n;  // the windows move forward with the rows
    const std::size_t need = std::size_t(rowHi - rowLo) * job.dstW;
    if (mid.size() < need) mid.resize(need);
    for (int y = rowLo; y < rowHi; ++y)
        horizontalRow(h, job.src + std::size_t(y) * job.srcStride, &mid[std::size_t(y - rowLo) * job.dstW], job.dstW,
                      wide);
    rows.resize(std::size_t(v.n));
    for (int y = 0; y < job.dstH; ++y) {
        for (int k = 0; k < v.n; ++k) rows[k] = &mid[std::size_t(v.first[y] + k - rowLo) * job.dstW];
        verticalRow(rows.data(), &v.weights[std::size_t(y) * v.n], v.n, v.bias[y],
                    job.dst + std::size_t(y) * job.dstStride, job.dstW, wide);
    }
}

}  // namespace

// A render scales one picture after another: their filters and rows reuse the memory of the
// picture before, instead of megabytes taken from the system and cleared for every frame.
struct ZoomScaler::Work {
    PlaneJob jobs[3];
    std::vector<double> raw;
    std::vector<std::int16_t> mid;
    std::vector<const std::int16_t *> rows;
    bool wide = false;  // the eight- and sixteen-sample loops
};

ZoomScaler::ZoomScaler(bool widestVectors) : work_(std::make_unique<Work>()) {
#if defined(ZOOM_SCALER_AVX2)
    work_->wide = widestVectors && decoding::HaveAvx2();
#else
    (void)widestVectors;
#endif
}
ZoomScaler::~ZoomScaler() = default;

void ZoomScaler::Scale(const PicturePlanes &source, const lensfold::Region &region, PicturePlanes &target) {
    // A region under one pixel (a zoom size of 0 or less in a project) shows one pixel.
    const double w = std::max(std::fabs(region.width), 1.0), h = std::max(std::fabs(region.height), 1.0);
    PlaneJob *jobs = work_->jobs;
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
        if (p == 2) {  // the two chroma planes have the same size and filters
            j.h = jobs[1].h;
            j.v = jobs[1].v;
            continue;
        }
        const int black = p == 0 ? 16 : 128;
        makeFilter(j.h, work_->raw, region.left * sx, w * sx, j.dstW, j.srcW, black, kHorizontalShift);
        makeFilter(j.v, work_->raw, region.top * sy, h * sy, j.dstH, j.srcH, black << kMidBits, kVerticalShift);
    }
    for (int p = 0; p < 3; ++p) scalePlane(jobs[p], work_->mid, work_->rows, work_->wide);
}

}  // namespace lensbake
