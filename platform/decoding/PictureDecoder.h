#pragma once
// A film's pictures decoded over the FFmpeg libraries, the one decoder behind every reader of
// the bundle's own (the grid's cells, Stillpump, Lensbake). One thread uses it at a time.
//
// Pictures come in presentation order at their times in seconds on the container's clock: 0
// is the container's start, as libmpv counts it, so a picture that starts after its sound
// (a film whose picture is delayed) starts after 0. Frame n is the picture shown at n / rate.
// An AVI keeps only its pictures' decoding order: with B-frames a picture's time is that of
// the packet whose decoding brought it out, less the pictures the decoder holds back.
//
// The packets of the film's sound, when asked for, are handed to the caller as they are read.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

extern "C" {
#include <libavutil/rational.h>
}

#include "platform/decoding/FilmOpening.h"
#include "platform/decoding/FrameMemory.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace decoding {

struct DecoderOptions {
    int threads = 0;  // decoder threads; 0: as many as the machine suits
    bool smallPictures = false;  // see OpenStreamDecoder
    // Keep the film's sound stream: its packets go to onSound, and a seek calls onFlush.
    bool sound = false;
    std::function<void(AVPacket *)> onSound;
    std::function<void()> onFlush;
    // With patience the open's deadline bounds no progress only (see ReadingLimit).
    std::chrono::milliseconds patience{0};
};

struct Picture {
    AVFrame *frame = nullptr;  // owned by the decoder, valid until its next picture
    double seconds = 0;        // on the container's clock
};

class PictureDecoder {
public:
    PictureDecoder();
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder &) = delete;
    PictureDecoder &operator=(const PictureDecoder &) = delete;

    // Opens the file (the path's bytes) and its picture decoder; false, with nothing open, when
    // it has no picture that can be decoded (nor a sound, where asked for), or the deadline
    // passes first.
    bool Open(const std::string &path, Deadline deadline, DecoderOptions options);
    bool IsOpen() const { return format_ != nullptr; }
    void SetDeadline(Deadline deadline) { limit_.deadline = deadline; }

    bool HasPicture() const { return video_ != nullptr; }
    bool HasSound() const { return soundStream_ >= 0; }
    AVFormatContext *Format() const { return format_; }
    int SoundStream() const { return soundStream_; }
    int Width() const;
    int Height() const;
    // The film's rate (see FrameRate.h), {0, 1} without a picture or a rate.
    AVRational Rate() const { return rate_; }
    double FramesPerSecond() const;
    double FrameSeconds() const { return frameSeconds_; }
    // Where the film's clock stands on the container's (its 0, in the container's seconds), and
    // the time its first picture starts at as the container tells it (0 without one).
    double ClockStart() const { return startSeconds_; }
    double FirstPictureSeconds() const { return firstPictureSeconds_; }
    // The film's length in seconds as its container tells it (0 when it does not).
    double DurationSeconds() const;
    // Where the picture ends on the film's clock as its stream's header tells it (an MP4's or
    // an AVI's index), in seconds; 0 where the header does not tell it apart from the film's.
    double StatedPictureEnd() const;
    // The time of a stream's time stamp on the film's clock, and back; a time's frame number.
    double SecondsOf(std::int64_t timestamp, int stream) const;
    std::int64_t TimestampOf(double seconds, int stream) const;
    std::int64_t FrameOf(double seconds) const;

    // The number of frames a reader can deliver: one past the frame of the film's last
    // picture, found from the packets at its end (which costs a seek and the reading of its
    // last seconds). Leaves the decoder to be sought.
    std::int64_t DeliverableFrames();
    // The same, counted once for the film in the process (see FrameCounts.h): the readers of
    // one film opening at once share one count. Where the deadline cuts the count short, it is
    // a count of what could be read, and not kept for others. Leaves the decoder to be sought.
    std::int64_t SharedDeliverableFrames();

    // The next picture; false at the end of the pictures. Pictures that begin before
    // `unseenBefore` are not decoded where no other picture refers to them.
    bool Next(Picture &out, double unseenBefore = -1);
    // The picture at `seconds`, as a player's exact seek shows it: the first that begins at
    // or after it, less the rounding of time stamps (the film's last picture past its end);
    // false when no picture can be decoded there. Seeks to the key frame before it, further
    // back where the container's index lands past it, from the first byte where time does not
    // reach.
    bool SeekTo(double seconds, Picture &out);
    // The same picture, decoded on from the picture given last where that is the shorter way
    // (the target lies ahead within the group of pictures being decoded), else sought.
    bool PictureAt(double seconds, Picture &out);
    // A player too late to decode every picture: the pictures before a key frame are passed
    // over without decoding (the sound met on the way still goes to onSound), and the pictures
    // decoded before it no longer come out. The key frame is the last that begins at or before
    // `seconds` (to show the picture there), or the first at or after it (to show a picture on
    // time); false where there is no such key frame past the next picture among the pictures
    // read ahead (reading on as far as needed, up to `readAhead` packets).
    enum class KeyFrame { AtOrBefore, AtOrAfter };
    bool SkipToKeyFrame(double seconds, KeyFrame which, std::size_t readAhead);
    // The latest time among the pictures the next packets decoded bring out (as many packets as
    // the decoder holds pictures back, and one), reading them in as needed; -1 at the end.
    double NextPicturesSeconds();
    // The time of the first key frame among the pictures still to be decoded that begin before
    // `seconds` (reading ahead as far as that, up to `readAhead` packets); -1 where there is none.
    double KeyFrameBefore(double seconds, std::size_t readAhead);
    // The shape of the film's pixels (width over height; 1 where the film does not say).
    double PixelAspect() const;
    // Called before each picture's packet goes to the decoder (tests hold the decoder back).
    void SetDecodeHook(std::function<void()> hook) { decodeHook_ = std::move(hook); }
    // Sound only: the file stands at the key frame before `seconds`, nothing decoded yet.
    void Reposition(double seconds);
    // One packet of the file, into the queue of pictures or to the sound; false at the end.
    bool ReadPacket();
    std::size_t PicturesAhead() const { return pictures_.size(); }

    // The error that ended the reading of the file before its end (0: none).
    int ReadError() const { return readError_; }

    // Seeks made so far (a measure for tests and benchmarks).
    int SeekCount() const { return seeks_; }

private:
    double PictureSeconds();
    // A picture packet's time (its presentation's where it has one).
    double PacketSeconds(const AVPacket *packet) const;
    void Flush();
    bool SeekFile(double seconds);
    bool SeekFirstByte();
    // The file at its start, nothing decoded yet.
    void Rewind();
    bool CanSeekBytes() const;
    bool DecodesOnTo(double seconds) const;
    bool PastDeadline();

    DecoderOptions options_;
    std::string path_;
    FrameMemory frames_;  // the picture decoder's; freed after it
    AVFormatContext *format_ = nullptr;
    AVCodecContext *video_ = nullptr;
    AVFrame *picture_ = nullptr;
    AVFrame *incoming_ = nullptr;  // what the decoder gives, before it becomes picture_
    bool haveCurrent_ = false;  // picture_ holds the picture given last
    double lastSeconds_ = 0;    // of the last picture decoded
    AVPacket *packet_ = nullptr;
    int videoStream_ = -1;
    int soundStream_ = -1;
    AVRational rate_{0, 1};
    double startSeconds_ = 0;
    double firstPictureSeconds_ = 0;
    double frameSeconds_ = 0.04;
    bool decodeOrderTimes_ = false;
    // The later of the decode and presentation times of the key frame packet fed last: every
    // container's index places that key frame at or before it.
    std::int64_t lastKeyStamp_ = INT64_MIN;
    std::deque<AVPacket *> pictures_;  // read ahead of the picture decoder
    bool fileEnded_ = false;
    bool decoderDrained_ = false;
    int seeks_ = 0;
    int readError_ = 0;
    // Picture packets passed over since the last seek while waiting for a key frame.
    int keyPassed_ = 1 << 30;
    // Pictures before this time (after a skip to a key frame) do not come out.
    double picturesFrom_ = -1;
    std::function<void()> decodeHook_;
    ReadingLimit limit_;
};

// The frames a reader of the file can deliver (see DeliverableFrames), for a reader that is
// not the service's own (libmpv's): 0 when it cannot be read or has no picture. Counted once
// for the film, with the service's own readers of it (see FrameCounts.h).
std::int64_t DeliverableFramesOf(const std::string &path);

}  // namespace decoding
