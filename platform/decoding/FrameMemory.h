#pragma once
// The memory of one decoder's pictures. The decoder's own way takes every picture buffer from
// the allocator and clears it: memory fresh from the system, which then costs a page fault
// for every 4 KiB it is cleared in. A grid of decoders opening at once asks for hundreds of
// MiB of it, and on a virtual machine those faults were nearly half of what a 1080p grid's
// open cost. Here a decoder's pictures are cut from regions mapped for them alone: fresh from
// the system they are zero already (as the decoder's own buffers are: nothing left from
// elsewhere shows in a damaged picture), nothing is cleared a second time, and where the
// system allows, huge pages back them (one fault for 2 MiB). A region goes back to the system
// once the last picture cut from it has gone.
//
// Formats it does not lay out itself (palettes, hardware frames), and decoders that cannot
// take buffers from outside, keep the decoder's own way.
#include <cstddef>

struct AVBufferPool;
struct AVBufferRef;
struct AVCodecContext;
struct AVFrame;

namespace decoding {

class FrameMemory {
public:
    FrameMemory() = default;
    // After the decoder is freed; pictures still held elsewhere keep their memory until they go.
    ~FrameMemory();
    FrameMemory(const FrameMemory &) = delete;
    FrameMemory &operator=(const FrameMemory &) = delete;

    // The decoder (not yet opened, on one thread) takes its pictures from here from now on.
    void Serve(AVCodecContext *decoder);

private:
    struct Region;
    static int GetBuffer(AVCodecContext *decoder, AVFrame *frame, int flags);
    static AVBufferRef *CutBuffer(void *memory, std::size_t size);
    // Lays the pictures of the frame's format and size out anew; false where this memory does
    // not serve them.
    bool Layout(AVCodecContext *decoder, const AVFrame *frame);

    AVBufferPool *pool_ = nullptr;
    Region *region_ = nullptr;  // the one pictures are cut from now
    // The layout the pool's buffers have.
    int format_ = -1, width_ = 0, height_ = 0;
    int linesize_[4] = {};
    std::size_t offset_[4] = {};
    int planes_ = 0;
};

}  // namespace decoding
