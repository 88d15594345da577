#include "platform/leanplayer/PictureScaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/decoding/VectorExtensions.h"
#include "platform/media/FrameExchange.h"

namespace media {
namespace {

// Each pixel the rounded mean of a 2 x 2 block of the source plane (an odd plane's last column
// or row pairs with itself). `width` x `height` of the source; the result's size is given.
void HalvePlane(const std::uint8_t *source, int sourceStride, int width, int height, std::uint8_t *target,
                int targetStride, int targetWidth, int targetHeight) {
    for (int y = 0; y < targetHeight; ++y) {
        const std::uint8_t *row0 = source + std::ptrdiff_t(std::min(2 * y, height - 1)) * sourceStride;
        const std::uint8_t *row1 = source + std::ptrdiff_t(std::min(2 * y + 1, height - 1)) * sourceStride;
        std::uint8_t *out = target + std::ptrdiff_t(y) * targetStride;
        int x = 0;
#ifdef __SSE2__
        const __m128i low = _mm_set1_epi16(0x00ff);
        const __m128i two = _mm_set1_epi16(2);
        // Sixteen results from 32 bytes of each row: the bytes of every 16-bit lane are a pair.
        auto pairs = [&](const std::uint8_t *row0At, const std::uint8_t *row1At) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row0At));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row1At));
            const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_and_si128(a, low), _mm_srli_epi16(a, 8)),
                                              _mm_add_epi16(_mm_and_si128(b, low), _mm_srli_epi16(b, 8)));
            return _mm_srli_epi16(_mm_add_epi16(sum, two), 2);
        };
        for (; x + 16 <= targetWidth && 2 * x + 32 <= width; x += 16) {
            const __m128i first = pairs(row0 + 2 * x, row1 + 2 * x);
            const __m128i second = pairs(row0 + 2 * x + 16, row1 + 2 * x + 16);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_packus_epi16(first, second));
        }
#endif
        for (; x < targetWidth; ++x) {
            const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
            out[x] = std::uint8_t((row0[x0] + row0[x1] + row1[x0] + row1[x1] + 2) >> 2);
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen results at a time from 64 bytes of each of the four rows, where the processor has the
// wider vectors (the grid's cells reduce every picture of dozens of films): the bytes are summed
// in pairs as they are multiplied by one, the pairs of the four rows added, then pairs of pairs.
// The same sums and rounding as the plain loop; returns the first result not made.
__attribute__((target("avx2"))) int QuarterRowAvx2(const std::uint8_t *const *rows, int width, std::uint8_t *out,
                                                   int targetWidth) {
    const __m256i ones8 = _mm256_set1_epi8(1);
    const __m256i ones16 = _mm256_set1_epi16(1);
    const __m256i eight = _mm256_set1_epi32(8);
    int x = 0;
    for (; x + 16 <= targetWidth && 4 * x + 64 <= width; x += 16) {
        __m256i pairs[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
        for (int r = 0; r < 4; ++r)
            for (int half = 0; half < 2; ++half) {
                const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[r] + 4 * x + 32 * half));
                pairs[half] = _mm256_add_epi16(pairs[half], _mm256_maddubs_epi16(bytes, ones8));
            }
        const __m256i first = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs[0], ones16), eight), 4);
        const __m256i second = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs[1], ones16), eight), 4);
        // The packs work within each half of the register: put the results back in order.
        const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(first, second), _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x),
                         _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1)));
    }
    return x;
}

#endif

// Each pixel the rounded mean of a 4 x 4 block (clamped at the plane's edges): two halvings in
// one pass over the source, which is read once instead of once and a quarter.
void QuarterPlane(const std::uint8_t *source, int sourceStride, int width, int height, std::uint8_t *target,
                  int targetStride, int targetWidth, int targetHeight) {
#if defined(__x86_64__) || defined(__i386__)
    const bool wide = decoding::HaveAvx2();
#endif
    for (int y = 0; y < targetHeight; ++y) {
        const std::uint8_t *rows[4];
        for (int r = 0; r < 4; ++r) rows[r] = source + std::ptrdiff_t(std::min(4 * y + r, height - 1)) * sourceStride;
        std::uint8_t *out = target + std::ptrdiff_t(y) * targetStride;
        int x = 0;
#if defined(__x86_64__) || defined(__i386__)
        if (wide) x = QuarterRowAvx2(rows, width, out, targetWidth);
#endif
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        const __m128i ones = _mm_set1_epi16(1);
        const __m128i eight = _mm_set1_epi32(8);
        // Eight results from 32 bytes of each row.
        for (; x + 8 <= targetWidth && 4 * x + 32 <= width; x += 8) {
            __m128i sums[4] = {zero, zero, zero, zero};  // the columns' sums, 8 columns each
            for (const std::uint8_t *row : rows) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + 4 * x));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + 4 * x + 16));
                sums[0] = _mm_add_epi16(sums[0], _mm_unpacklo_epi8(a, zero));
                sums[1] = _mm_add_epi16(sums[1], _mm_unpackhi_epi8(a, zero));
                sums[2] = _mm_add_epi16(sums[2], _mm_unpacklo_epi8(b, zero));
                sums[3] = _mm_add_epi16(sums[3], _mm_unpackhi_epi8(b, zero));
            }
            // Pairs of columns, then pairs of pairs.
            const __m128i pairs01 = _mm_packs_epi32(_mm_madd_epi16(sums[0], ones), _mm_madd_epi16(sums[1], ones));
            const __m128i pairs23 = _mm_packs_epi32(_mm_madd_epi16(sums[2], ones), _mm_madd_epi16(sums[3], ones));
            const __m128i blocks0 = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs01, ones), eight), 4);
            const __m128i blocks1 = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs23, ones), eight), 4);
            const __m128i words = _mm_packs_epi32(blocks0, blocks1);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + x), _mm_packus_epi16(words, words));
        }
#endif
        for (; x < targetWidth; ++x) {
            int sum = 0;
            for (const std::uint8_t *row : rows)
                for (int c = 0; c < 4; ++c) sum += row[std::min(4 * x + c, width - 1)];
            out[x] = std::uint8_t((sum + 8) >> 4);
        }
    }
}

int Half(int length) { return (length + 1) / 2; }
}  // namespace

PictureScaler::~PictureScaler() { sws_freeContext(context_); }

const AVFrame *PictureScaler::Reduce(const AVFrame *picture, QSize size) {
    const bool planar420 = picture->format == AV_PIX_FMT_YUV420P || picture->format == AV_PIX_FMT_YUVJ420P;
    if (!planar420 || picture->width / 2 < size.width() || picture->height / 2 < size.height()) return picture;
    // Halved while the result stays at least the window's size: the scaler then weighs a few
    // pixels for each of its own instead of dozens, at the same look (a mean of the area).
    int width = picture->width, height = picture->height;
    const std::uint8_t *planes[3] = {picture->data[0], picture->data[1], picture->data[2]};
    int strides[3] = {picture->linesize[0], picture->linesize[1], picture->linesize[2]};
    int level = 0;
    while (width / 2 >= size.width() && height / 2 >= size.height()) {
        // Two halvings at once where the picture stays large enough for both.
        const bool quarter = width / 4 >= size.width() && height / 4 >= size.height();
        const int factor = quarter ? 4 : 2;
        const int newWidth = width / factor, newHeight = height / factor;
        const int lengths[3][2] = {{width, height}, {Half(width), Half(height)}, {Half(width), Half(height)}};
        const int reduced[3][2] = {{newWidth, newHeight}, {Half(newWidth), Half(newHeight)},
                                   {Half(newWidth), Half(newHeight)}};
        std::vector<std::uint8_t> &buffer = halves_[level % 2];
        const int stride = (newWidth + 63) / 64 * 64;
        buffer.resize(std::size_t(stride) * std::size_t(newHeight + 2 * Half(newHeight)) + 64);
        std::uint8_t *targets[3] = {buffer.data(), buffer.data() + std::size_t(stride) * newHeight,
                                    buffer.data() + std::size_t(stride) * (newHeight + Half(newHeight))};
        for (int p = 0; p < 3; ++p) {
            (quarter ? QuarterPlane : HalvePlane)(planes[p], strides[p], lengths[p][0], lengths[p][1], targets[p],
                                                  stride, reduced[p][0], reduced[p][1]);
            planes[p] = targets[p];
            strides[p] = stride;
        }
        width = newWidth;
        height = newHeight;
        ++level;
    }
    reduced_.width = width;
    reduced_.height = height;
    reduced_.format = picture->format;
    reduced_.colorspace = picture->colorspace;
    reduced_.color_range = picture->color_range;
    for (int p = 0; p < 3; ++p) {
        reduced_.data[p] = const_cast<std::uint8_t *>(planes[p]);
        reduced_.linesize[p] = strides[p];
    }
    return &reduced_;
}

bool PictureScaler::Draw(const AVFrame *picture, QSize size, QImage &into) {
    if (!picture || size.isEmpty() || picture->width <= 0 || picture->height <= 0) return false;
    // The film's matrix is the one of its full size (HD 709, else 601, where it states none).
    int colours = picture->colorspace;
    if (colours == AVCOL_SPC_UNSPECIFIED || colours == AVCOL_SPC_RGB)
        colours = picture->width >= 1280 || picture->height > 576 ? AVCOL_SPC_BT709 : AVCOL_SPC_BT470BG;
    const int range = picture->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    const AVFrame *source = Reduce(picture, size);
    // The scaler's fast paths write pixels in pairs: at an odd width it takes its plain C path,
    // at six times the cost. An odd window's picture is scaled to the next even width, of which
    // the window shows all but the last column (its rows have room for it: see PictureBuffer).
    const int scaledWidth = size.width() + size.width() % 2;
    // The scaler's own cache compares the formats it changed them to (a JPEG range to the
    // other, an unused alpha to a used one) and would make the scaler anew for every picture.
    const Key key{source->width, source->height, source->format, scaledWidth, size.height()};
    if (!context_ || !(key == key_)) {
        sws_freeContext(context_);
        // BGRA: the pictures' fourth byte is 255, as an RGB32 picture's is.
        context_ = sws_getContext(key.width, key.height, AVPixelFormat(key.format), key.toWidth, key.toHeight,
                                  AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr);
        key_ = key;
        colours_ = range_ = -1;
    }
    if (!context_) return false;
    if (colours != colours_ || range != range_) {
        sws_setColorspaceDetails(context_, sws_getCoefficients(colours), range, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                 0, 1 << 16, 1 << 16);
        colours_ = colours;
        range_ = range;
    }
    if (into.size() != size || !into.isDetached() || into.bytesPerLine() < 4 * scaledWidth) into = PictureBuffer(size);
    if (into.isNull() || into.bytesPerLine() < 4 * scaledWidth) return false;
    std::uint8_t *planes[] = {into.bits(), nullptr, nullptr, nullptr};
    const int strides[] = {int(into.bytesPerLine()), 0, 0, 0};
    return sws_scale(context_, source->data, source->linesize, 0, source->height, planes, strides) > 0;
}

}  // namespace media
