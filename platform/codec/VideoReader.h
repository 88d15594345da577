#pragma once
// Reads the frames of a video file in presentation order, a front-end of the decoding service
// on a thread of its own that decodes ahead of the caller from the first frame read on. A reader may start in the middle of the
// file: it seeks to the keyframe at or before the first frame wanted, decodes forward from
// there and hands out nothing before that frame, so that several readers can each take one
// part of the same file.
#include <QString>
#include <cstdint>
#include <limits>
#include <memory>

#include "platform/codec/CodecTypes.h"
#include "platform/codec/Picture.h"

class VideoReader {
public:
    static constexpr std::int64_t kFromStart = std::numeric_limits<std::int64_t>::min();

    // Opens the source and starts decoding at the frame numbered first (see FrameNumber), or
    // at the file's start, with so many threads (0: as many as the machine suits). Throws
    // CodecError (OpenSource).
    explicit VideoReader(const QString &sourcePath, std::int64_t first = kFromStart, int threads = 0);

    ~VideoReader();
    VideoReader(const VideoReader &) = delete;
    VideoReader &operator=(const VideoReader &) = delete;

    int SourceWidth() const;
    int SourceHeight() const;
    FrameRate Rate() const;
    double FramesPerSecond() const;
    // The frames a reader can deliver (one past the frame of the source's last picture), the
    // decoding service's count of the film, which every reader of it shares; taken on the
    // first call before the first frame is read (0 after that).
    std::int64_t FrameCount() const;
    // The number of the frame at a time on the source's clock, by the decoding service's one
    // rule (see FrameNumbers.h). The frames of a file with a steady rate are numbered 0, 1, 2 ...
    std::int64_t FrameNumber(double seconds) const;
    // Where on the source container's clock, in seconds, a copy that puts every picture at its
    // frame's time has its 0: the film's own 0, moved on by as much as the first picture starts
    // after its frame's time (a picture 0.2 s in at 24 a second is frame 4, 0.167 s), so that
    // the sound and subtitles counted from there keep their place against the picture.
    double CopyZeroSeconds() const;
    // The frames up to where the source's header says its picture ends (0 where it does not
    // say): more than a reader delivers where the file was cut short after its header.
    std::int64_t AnnouncedFrames() const;

    // The next frame and its time in seconds on the source's clock (from the container's
    // start); false after the last one. The picture stays valid until the next call. Throws CodecError (Failed).
    bool ReadFrame(PicturePlanes &frame, double &seconds);

private:
    struct State;
    std::unique_ptr<State> d;
};
