#pragma once
// Reads a video file frame by frame and writes a new one from pictures the caller makes, over
// the FFmpeg libraries. The source's audio goes into the new file on the way: copied where the
// container can hold it, otherwise encoded at 128 kbit/s. The new file keeps the source's frame
// rate and timing: every source frame read is one frame written.
//
// Decoding runs on a thread of its own, ahead of the caller, and so do encoding and writing,
// behind it: the caller fills one picture while the one before is encoded.
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "platform/codec/Picture.h"

enum class VideoCodec { Mpeg4Part2, H264, MotionJpeg };

struct RecodeTarget {
    QString path;        // the file written (the caller may rename it when done)
    QString container;   // "avi", "mp4", "mov", "mpg" or "mkv"
    VideoCodec codec = VideoCodec::H264;
    std::uint32_t fourcc = 0;  // the tag of the video stream, where the container keeps one (AVI)
    int width = 0, height = 0;  // even numbers
};

class CodecError : public std::runtime_error {
public:
    enum class Kind {
        OpenSource,  // the source cannot be opened or holds no video
        Create,      // the target cannot be created
        Failed,      // decoding, encoding or writing failed on the way
    };
    CodecError(Kind kind, const QString &detail) : std::runtime_error(detail.toStdString()), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

class VideoRecoder {
public:
    // Opens the source and starts decoding. Throws CodecError (OpenSource).
    explicit VideoRecoder(const QString &sourcePath);
    ~VideoRecoder();
    VideoRecoder(const VideoRecoder &) = delete;
    VideoRecoder &operator=(const VideoRecoder &) = delete;

    int SourceWidth() const;
    int SourceHeight() const;
    double FramesPerSecond() const;
    // The number of frames the source says it has (from its length where it does not say).
    std::int64_t FrameCount() const;

    // Whether the container can hold the codec (the extension's lower-case name, no dot).
    static bool ContainerHolds(const QString &container, VideoCodec codec);
    static bool KnownContainer(const QString &container);

    // Creates the target file and its streams. Throws CodecError (Create).
    void Open(const RecodeTarget &target);

    // The next source frame, in presentation order, and its time in seconds from the start of
    // the file; false after the last one. Throws CodecError (Failed).
    bool ReadFrame(PicturePlanes &frame, double &seconds);
    // The picture to fill for the frame just read; WriteFrame hands it to the encoder. Both
    // throw CodecError (Failed) once encoding or writing an earlier picture failed.
    PicturePlanes OutputPicture();
    void WriteFrame();
    // Writes what the encoders still hold and closes the file. Throws CodecError (Failed).
    void Finish();

private:
    struct State;
    std::unique_ptr<State> d;
};
