#pragma once
// What the codec layer's reader and writer share: the codecs a render writes, the file it
// writes, and the error they throw.
#include <QString>
#include <cstdint>
#include <stdexcept>

enum class VideoCodec { Mpeg4Part2, H264, MotionJpeg };

// A frame rate as the source states it: num / den frames per second.
struct FrameRate {
    int num = 25, den = 1;
};

struct RecodeTarget {
    QString path;        // the file written (the caller may rename it when done)
    QString container;   // "avi", "mp4", "mov", "mpg" or "mkv"
    VideoCodec codec = VideoCodec::H264;
    std::uint32_t fourcc = 0;  // the tag of the video stream, where the container keeps one (AVI)
    int width = 0, height = 0;  // even numbers
    FrameRate rate;             // the source's: the result keeps it
    // Where the result's 0 lies on the source container's clock, in seconds: the time its
    // frame 0 stands for (see VideoReader::CopyZeroSeconds). Sound and subtitles count from it.
    double sourceZero = 0;
    int threads = 0;            // the threads of each encoder; 0: as many as the machine suits
};

// A track of the source that the new file does not get.
struct LeftOutTrack {
    enum class Kind { Sound, Subtitles } kind = Kind::Sound;
    int number = 0;    // among the source's tracks of its kind, from 1
    QString codec;     // the library's short name
    QString language;  // as the source tags it; empty when it does not
};

class CodecError : public std::runtime_error {
public:
    enum class Kind {
        OpenSource,    // the source cannot be opened or holds no video
        Create,        // the target cannot be created
        Failed,        // decoding, encoding or writing failed on the way
        PartsDisagree, // parts encoded side by side cannot be joined: render in one part instead
    };
    CodecError(Kind kind, const QString &detail) : std::runtime_error(detail.toStdString()), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};
