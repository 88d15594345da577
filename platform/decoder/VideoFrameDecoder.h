#pragma once
// Single frames of a video file by their number, decoded through the FFmpeg libraries.
//
// Frames are numbered from 0 in presentation order: frame n is the n-th picture the decoder
// gives when the file is decoded from its start. A frame's number comes from its timestamp
// relative to the first picture's, in frame intervals, so that the count stays right after a
// seek; the first picture's timestamp is measured once at open, since some containers (AVI with
// B-frames) give it a lag of a frame or more.
//
// Reading forward within the keyframe group being decoded goes on decoding; anything else
// seeks to the keyframe before the target, and seeks further back when the first picture after
// the seek is already past it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class VideoFrameDecoder {
public:
    using Clock = std::chrono::steady_clock;

    VideoFrameDecoder();
    ~VideoFrameDecoder();
    VideoFrameDecoder(const VideoFrameDecoder &) = delete;
    VideoFrameDecoder &operator=(const VideoFrameDecoder &) = delete;

    // Opens the file (the path's bytes as they are) and decodes its first picture; false, with
    // nothing open, when the file cannot be read, has no video or no picture can be decoded.
    bool Open(const std::string &path);
    void Close();
    bool IsOpen() const;

    int Width() const;
    int Height() const;
    // From the container's count when it has one, else from the duration and the rate.
    std::int64_t FrameCount() const;
    double FrameRate() const;
    // Bytes of one frame as ReadFrame writes it: Width x Height x 3.
    std::size_t FrameBytes() const;

    // Writes frame n into out as rows of blue, green, red bytes, the top row first, no padding
    // (FrameBytes() bytes). False when nothing is open, n is negative or past the last frame, or
    // the deadline passes first; out is then unchanged.
    bool ReadFrame(std::int64_t n, std::uint8_t *out, Clock::time_point deadline = Clock::time_point::max());

    // How many seeks the reads so far have made (a measure for tests and benchmarks).
    int SeekCount() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};
