#pragma once
// A film's pictures and sound for the lean player of small pictures (DirectEngine), a front-end
// of the decoding service: one thread uses it at a time. Pictures come in presentation order,
// one at a time, at their times in seconds on the container's clock; the sound met on the way
// is decoded into the film's sound queue as stereo samples at the film's own rate.
//
// Decoding is cut to what a small picture can show: one decoder thread, no in-loop deblocking,
// the decoder's fast paths, and pictures that nobody will see (those before a seek's target,
// those the player is too late for) are not decoded at all where no other picture refers to
// them.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

#include "platform/decoding/PictureDecoder.h"
#include "platform/media/PlaybackEngine.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace media {

class SoundQueue;

class FilmDecoder {
public:
    using Deadline = decoding::Deadline;
    using Picture = decoding::Picture;

    explicit FilmDecoder(std::shared_ptr<SoundQueue> sound);
    ~FilmDecoder();
    FilmDecoder(const FilmDecoder &) = delete;
    FilmDecoder &operator=(const FilmDecoder &) = delete;

    // Opens the file (the path as the user gave it, absolute) and its decoders; false, with
    // nothing open, when it has neither a picture nor a sound that can be decoded, or its
    // reading gives no byte for the patience. Until SetDeadline the seeks read on that watch.
    bool Open(const QString &path, std::chrono::milliseconds patience);
    const StreamInfo &Info() const { return info_; }
    // Reading the file gives up at this moment.
    void SetDeadline(Deadline deadline) { film_.SetDeadline(deadline); }
    // The film's frame rate (0 when neither its container nor its pictures tell one).
    double TrackRate() const { return film_.FramesPerSecond(); }

    // The next picture; false at the end of the film (or of its pictures). Pictures that
    // begin before `unseenBefore` are skipped where nothing refers to them.
    bool NextPicture(Picture &out, double unseenBefore = -1);
    // The picture at `seconds` (the first that begins at or after it, less the rounding of
    // time stamps; the film's last picture past its end); false when no picture can be decoded
    // there. The sound queue then holds the sound from there on.
    bool SeekTo(double seconds, Picture &out);
    // Sound only: the sound from `seconds` on.
    void SeekSoundTo(double seconds);
    // Reads on until the sound queued reaches `seconds` (or pictures enough are read ahead,
    // or the film ends).
    void ReadSoundUntil(double seconds);

    // A player too late to decode every picture passes over the pictures before a key frame
    // (see decoding::PictureDecoder::SkipToKeyFrame); the sound met on the way is still queued.
    using KeyFrame = decoding::PictureDecoder::KeyFrame;
    bool SkipToKeyFrame(double seconds, KeyFrame which);
    // The latest time among the pictures the next packets bring out (-1 at the end); see
    // decoding::PictureDecoder.
    double NextPicturesSeconds() { return film_.NextPicturesSeconds(); }
    // The time of the next key frame to be decoded where it begins before `seconds`, else -1.
    double KeyFrameBefore(double seconds);
    // The shape of the film's pixels (width over height; 1 where the film does not say).
    double PixelAspect() const { return film_.PixelAspect(); }
    // Called before each picture's packet goes to the decoder (tests hold the decoder back).
    void SetDecodeHook(std::function<void()> hook) { film_.SetDecodeHook(std::move(hook)); }

private:
    void DecodeSound(AVPacket *packet);
    void FlushSound();

    std::shared_ptr<SoundQueue> sound_;
    decoding::PictureDecoder film_;
    AVCodecContext *audio_ = nullptr;
    SwrContext *resampler_ = nullptr;
    AVFrame *samples_ = nullptr;
    struct {
        int rate = 0;
        int format = -1;
        AVChannelLayout layout{};
    } resamplerIn_;
    std::vector<float> converted_;
    StreamInfo info_;
    // Sound before this time (after a seek) is not decoded; every flush of a seek starts again
    // from the seek's target.
    double soundFrom_ = -1;
    double soundTarget_ = -1;
};

}  // namespace media
