#include "platform/decoding/FrameMemory.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace decoding {
namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Planes start where the widest vector code of the decoders wants them, and end with the
// margin the decoder's own buffers leave past them (its code reads a little beyond a plane).
constexpr std::size_t kAlign = 64;
constexpr std::size_t kPlaneMargin = 16 + kAlign - 1;
// Pictures a region holds: about what one decoder keeps (its references, the pictures it
// holds back to reorder, and the one given out), so that one region usually serves it all.
constexpr std::size_t kPicturesPerRegion = 6;

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
}  // namespace

struct FrameMemory::Region {
    std::uint8_t *base = nullptr;
    std::size_t size = 0;
    std::size_t used = 0;
    // The buffers cut from it, and the memory that cuts from it while it does.
    std::atomic<int> refs{1};

    static Region *Map(std::size_t bytes) {
        // Less than a huge page's worth keeps small pages: a huge one would stand mostly unused.
        // Past the last whole huge page the region's pages are small ones too.
        const bool huge = bytes >= kHugePage;
        const std::size_t size = RoundUp(bytes, std::size_t(sysconf(_SC_PAGESIZE)));
        // Mapped a huge page longer, then cut to a huge page's boundary, which huge pages need.
        const std::size_t mapped = size + (huge ? kHugePage : 0);
        void *at = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) return nullptr;
        auto *start = static_cast<std::uint8_t *>(at);
        if (huge) {
            auto *aligned = reinterpret_cast<std::uint8_t *>(RoundUp(reinterpret_cast<std::uintptr_t>(start), kHugePage));
            if (aligned > start) munmap(start, std::size_t(aligned - start));
            if (start + mapped > aligned + size) munmap(aligned + size, std::size_t(start + mapped - (aligned + size)));
            start = aligned;
            madvise(start, size, MADV_HUGEPAGE);  // a system without them keeps small pages
        }
        auto *region = new Region;
        region->base = start;
        region->size = size;
        return region;
    }

    void Release() {
        if (--refs > 0) return;
        munmap(base, size);
        delete this;
    }
};

FrameMemory::~FrameMemory() {
    // Buffers still out keep the pool, and their region, until they come back.
    av_buffer_pool_uninit(&pool_);
    if (region_) region_->Release();
}

void FrameMemory::Serve(AVCodecContext *decoder) {
    if (!decoder || !decoder->codec || !(decoder->codec->capabilities & AV_CODEC_CAP_DR1)) return;
    // Only decoders of one thread each, the many of a grid, whose fresh memory adds up: a film
    // decoded alone on many threads asks for little of it.
    if (decoder->thread_count != 1) return;
    // One thread decodes no two pictures side by side: frame threading, asked for only by
    // default, would have the library warn of the callback at every open.
    decoder->thread_type &= ~FF_THREAD_FRAME;
    decoder->opaque = this;
    decoder->get_buffer2 = GetBuffer;
}

bool FrameMemory::Layout(AVCodecContext *decoder, const AVFrame *frame) {
    if (frame->format == format_ && frame->width == width_ && frame->height == height_) return pool_ != nullptr;
    av_buffer_pool_uninit(&pool_);
    format_ = frame->format;
    width_ = frame->width;
    height_ = frame->height;
    const auto format = AVPixelFormat(frame->format);
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(format);
    // The sizes below are the decoder's for its own format: a picture of another stays with it.
    if (!desc || (desc->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) ||
        decoder->pix_fmt != format || frame->width <= 0 || frame->height <= 0 || decoder->hw_frames_ctx)
        return false;
    // As the decoder lays its own pictures out: its dimensions rounded up as it needs them, and
    // every line's length a multiple of what it aligns lines to.
    int width = frame->width, height = frame->height;
    int lineAlign[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(decoder, &width, &height, lineAlign);
    int linesize[4] = {};
    for (bool aligned = false; !aligned;) {
        if (av_image_fill_linesizes(linesize, format, width) < 0) return false;
        width += width & ~(width - 1);  // the next try aligns the width further
        aligned = true;
        for (int i = 0; i < 4; ++i)
            if (lineAlign[i] > 0 && linesize[i] % lineAlign[i] != 0) aligned = false;
    }
    const ptrdiff_t lines[4] = {linesize[0], linesize[1], linesize[2], linesize[3]};
    std::size_t sizes[4] = {};
    if (av_image_fill_plane_sizes(sizes, format, height, lines) < 0) return false;
    std::size_t total = 0;
    planes_ = 0;
    for (int i = 0; i < 4 && sizes[i] > 0; ++i) {
        linesize_[i] = linesize[i];
        offset_[i] = total;
        total += RoundUp(sizes[i] + kPlaneMargin, kAlign);
        planes_ = i + 1;
    }
    if (planes_ == 0) return false;
    pool_ = av_buffer_pool_init2(total, this, CutBuffer, nullptr);
    return pool_ != nullptr;
}

AVBufferRef *FrameMemory::CutBuffer(void *memory, std::size_t size) {
    auto *self = static_cast<FrameMemory *>(memory);
    const std::size_t needed = RoundUp(size, kAlign);
    Region *&region = self->region_;
    if (!region || region->size - region->used < needed) {
        Region *fresh = Region::Map(needed * kPicturesPerRegion);
        if (!fresh) return nullptr;
        if (region) region->Release();
        region = fresh;
    }
    std::uint8_t *data = region->base + region->used;
    ++region->refs;
    AVBufferRef *buffer = av_buffer_create(
        data, size, [](void *from, std::uint8_t *) { static_cast<Region *>(from)->Release(); }, region, 0);
    if (!buffer) {
        region->Release();
        return nullptr;
    }
    region->used += needed;
    return buffer;
}

int FrameMemory::GetBuffer(AVCodecContext *decoder, AVFrame *frame, int flags) {
    auto *self = static_cast<FrameMemory *>(decoder->opaque);
    if (!self->Layout(decoder, frame)) return avcodec_default_get_buffer2(decoder, frame, flags);
    AVBufferRef *buffer = av_buffer_pool_get(self->pool_);
    if (!buffer) return AVERROR(ENOMEM);
    frame->buf[0] = buffer;
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
        frame->data[i] = i < self->planes_ ? buffer->data + self->offset_[i] : nullptr;
        frame->linesize[i] = i < self->planes_ ? self->linesize_[i] : 0;
    }
    frame->extended_data = frame->data;
    return 0;
}

}  // namespace decoding
