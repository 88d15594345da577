#pragma once
// A film's pictures and sound, decoded over the FFmpeg libraries for the lean player of small
// pictures (DirectEngine): one thread uses it at a time. Pictures come in presentation order,
// one at a time, at their times in seconds from the film's start; the sound met on the way is
// decoded into the film's sound queue as stereo samples at the film's own rate.
//
// Decoding is cut to what a small picture can show: one decoder thread, no in-loop deblocking,
// the decoder's fast paths, and pictures that nobody will see (those before a seek's target,
// those the player is too late for) are not decoded at all where no other picture refers to
// them.
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

#include "platform/media/PlaybackEngine.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace media {

class SoundQueue;

class FilmDecoder {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    explicit FilmDecoder(std::shared_ptr<SoundQueue> sound);
    ~FilmDecoder();
    FilmDecoder(const FilmDecoder &) = delete;
    FilmDecoder &operator=(const FilmDecoder &) = delete;

    // Opens the file (the path as the user gave it, absolute) and its decoders; false, with
    // nothing open, when it has neither a picture nor a sound that can be decoded, or the
    // deadline passes first.
    bool Open(const QString &path, Deadline deadline);
    const StreamInfo &Info() const { return info_; }
    // Reading the file gives up at this moment (Open sets it).
    void SetDeadline(Deadline deadline) { deadline_ = deadline; }
    // The rate the picture track states (0 when it states none).
    double TrackRate() const { return trackRate_; }

    struct Picture {
        AVFrame *frame = nullptr;  // owned by the decoder, valid until its next picture
        double seconds = 0;        // from the film's start
    };

    // The next picture; false at the end of the film (or of its pictures). Pictures that
    // begin before `unseenBefore` are skipped where nothing refers to them.
    bool NextPicture(Picture &out, double unseenBefore = -1);
    // The picture at `seconds` (the first that begins at or after it, less a quarter of a
    // frame for rounded time stamps; the film's last picture past its end); false when no
    // picture can be decoded there. The sound queue then holds the sound from there on.
    bool SeekTo(double seconds, Picture &out);
    // Sound only: the sound from `seconds` on.
    void SeekSoundTo(double seconds);
    // Reads on until the sound queued reaches `seconds` (or pictures enough are read ahead,
    // or the film ends).
    void ReadSoundUntil(double seconds);

    // A player too late to decode every picture: the pictures before a key frame are passed over
    // without decoding (the sound met on the way is still queued), and the pictures decoded
    // before it no longer come out. The key frame is the last that begins at or before
    // `seconds` (to show the picture there), or the first at or after it (to show a picture on
    // time); false where there is no such key frame past the next picture among the pictures
    // read ahead (reading on as far as needed, within the read-ahead's bound).
    enum class KeyFrame { AtOrBefore, AtOrAfter };
    bool SkipToKeyFrame(double seconds, KeyFrame which);
    // The shape of the film's pixels (width over height; 1 where the film does not say).
    double PixelAspect() const;
    // Called before each picture's packet goes to the decoder (tests hold the decoder back).
    void SetDecodeHook(std::function<void()> hook) { decodeHook_ = std::move(hook); }

private:
    // One packet from the file into the picture queue or the sound decoder; false at the end.
    bool ReadPacket();
    void DecodeSound(AVPacket *packet);
    void Flush();
    double SecondsOf(long long timestamp, int stream) const;
    // The time of the picture just received from the decoder.
    double PictureSeconds();
    long long TimestampOf(double seconds, int stream) const;
    // Seeks the file to a key frame at or before the time; false where the container cannot.
    bool SeekFile(double seconds);
    bool SeekFirstByte();
    bool CanSeekBytes() const;

    std::shared_ptr<SoundQueue> sound_;
    AVFormatContext *format_ = nullptr;
    AVCodecContext *video_ = nullptr;
    AVCodecContext *audio_ = nullptr;
    SwrContext *resampler_ = nullptr;
    AVFrame *picture_ = nullptr;
    AVFrame *last_ = nullptr;  // the last picture before a seek's target that lies past the end
    double lastKept_ = 0;
    double lastSeconds_ = 0;  // of the last picture decoded
    // AVI keeps only the order in which pictures are stored (a frame count in decoding order),
    // not when they are shown: with B-frames a picture's time is then that of the packet whose
    // decoding brought it out, less the pictures the decoder holds back (as many as it
    // reorders), which neither the container nor the decoder's own guess gives right.
    bool decodeOrderTimes_ = false;
    AVFrame *samples_ = nullptr;
    struct {
        int rate = 0;
        int format = -1;
        AVChannelLayout layout{};
    } resamplerIn_;
    std::vector<float> converted_;
    AVPacket *packet_ = nullptr;
    int videoStream_ = -1;
    int audioStream_ = -1;
    double startSeconds_ = 0;  // the file's own first time, which counts as 0
    double frameSeconds_ = 0.04;
    double trackRate_ = 0;
    StreamInfo info_;
    std::deque<AVPacket *> pictures_;  // read ahead of the picture decoder
    bool fileEnded_ = false;
    bool decoderDrained_ = false;
    // Sound before this time (after a seek) is not decoded.
    double soundFrom_ = -1;
    // Pictures before this time (after a skip to a key frame) do not come out.
    double picturesFrom_ = -1;
    std::function<void()> decodeHook_;
    Deadline deadline_ = Deadline::max();
};

}  // namespace media
