#pragma once
// Writes a new video file from pictures the caller makes, over the FFmpeg libraries, with the
// source's sound tracks (copied where the container can hold them, otherwise encoded at
// 128 kbit/s) and the subtitle tracks the container can hold (see SideTracks).
//
// The pictures may come in several parts of consecutive frames, made side by side on threads
// of their own: every part has its own encoder with identical settings, so each part starts
// with a keyframe and carries the same parameter sets, and the parts' packets are joined in
// order into the one video stream. Part 0 is written as it comes; a later part is kept in
// memory until the parts before it are done. Every picture is encoded on a thread of the
// part's own, behind the caller.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codec/CodecTypes.h"
#include "platform/codec/Picture.h"

class VideoWriter {
public:
    // Creates the target file and its streams, and one encoder per part. Throws CodecError
    // (Create; OpenSource where a sound track of the source cannot be read).
    VideoWriter(const QString &sourcePath, const RecodeTarget &target, int parts);
    ~VideoWriter();
    VideoWriter(const VideoWriter &) = delete;
    VideoWriter &operator=(const VideoWriter &) = delete;

    // Whether the container can hold the codec (the extension's lower-case name, no dot).
    static bool ContainerHolds(const QString &container, VideoCodec codec);
    static bool KnownContainer(const QString &container);

    // The parts, each used by one thread at a time. The picture to fill next; WriteFrame hands
    // it to the part's encoder as the frame numbered number (its time times the frame rate:
    // the result keeps the source's timing, one frame later than the one before at least).
    // FinishPart encodes what the part's encoder still holds. All three throw CodecError
    // (Failed) once anything failed, and PartsDisagree where the part cannot be joined to the
    // one before.
    PicturePlanes OutputPicture(int part);
    void WriteFrame(int part, std::int64_t number);
    void FinishPart(int part);

    // After every part is finished: writes the rest of the sound and subtitles and closes the
    // file. Throws CodecError (Failed).
    void Finish();
    // The source's tracks that the container cannot hold.
    const std::vector<LeftOutTrack> &LeftOut() const;
    // Makes every waiting and later call of the parts throw, so that their threads end soon.
    void Abort();

private:
    struct State;
    std::unique_ptr<State> d;
};
