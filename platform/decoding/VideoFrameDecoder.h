#pragma once
// Single frames of a video file by their number (Stillpump's frames), as rows of blue, green,
// red bytes: a front-end of the decoding service.
//
// Frame n is the picture a player shows at n / rate on the container's clock (see
// PictureDecoder); the film has as many frames as a reader can deliver. Reading forward
// within the group of pictures being decoded goes on decoding; anything else seeks.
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
    // The frames a reader can deliver: one past the frame of the film's last picture.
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
