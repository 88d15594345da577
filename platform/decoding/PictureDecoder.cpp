#include "platform/decoding/PictureDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/decoding/FrameCounts.h"
#include "platform/decoding/FrameNumbers.h"
#include "platform/decoding/FrameRate.h"

namespace decoding {
namespace {
// After a seek that landed past its target, how far further back (seconds) the next try
// starts, doubling each time.
constexpr double kFirstBackOff = 1.0;
constexpr int kSeekTries = 8;
// How far a key frame's place in an index may run ahead of its presentation time, in frames:
// with B-frames a key frame's decoding time runs several frames (5 and more with pyramids)
// ahead of its presentation.
constexpr int kReorderFrames = 16;
// The film's last seconds read for the time of its last picture.
constexpr double kEndSeconds = 5;
// Picture packets passed over after a seek while waiting for a key frame.
constexpr int kKeyPatience = 600;

bool isKeyPacket(const AVPacket *p) {
    return (p->flags & AV_PKT_FLAG_KEY) && (p->pts != AV_NOPTS_VALUE || p->dts != AV_NOPTS_VALUE);
}
}  // namespace

PictureDecoder::PictureDecoder() = default;

PictureDecoder::~PictureDecoder() {
    for (AVPacket *p : pictures_) av_packet_free(&p);
    av_packet_free(&packet_);
    av_frame_free(&picture_);
    av_frame_free(&incoming_);
    avcodec_free_context(&video_);
    avformat_close_input(&format_);
}

bool PictureDecoder::Open(const std::string &path, Deadline deadline, DecoderOptions options) {
    options_ = std::move(options);
    limit_ = {};
    limit_.deadline = deadline;
    limit_.patience = options_.patience;
    path_ = path;
    AVFormatContext *format = OpenFilm(path, &limit_);
    limit_.format = format;  // a failed open has freed its context
    if (!format) return false;
    const int video = PictureStream(format);
    if (video >= 0) {
        video_ = OpenStreamDecoder(format->streams[video], options_.threads, options_.smallPictures, &frames_);
        if (video_) videoStream_ = video;
    }
    if (options_.sound) soundStream_ = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoStream_, nullptr, 0);
    soundStream_ = std::max(soundStream_, -1);
    picture_ = av_frame_alloc();
    incoming_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if ((!video_ && soundStream_ < 0) || !picture_ || !incoming_ || !packet_) {
        avcodec_free_context(&video_);
        avformat_close_input(&format);
        return false;
    }
    format_ = format;
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (int(i) != videoStream_ && int(i) != soundStream_) format_->streams[i]->discard = AVDISCARD_ALL;
    // Time counts from the container's start, as libmpv counts it: a picture that starts after
    // its sound starts that much after 0.
    startSeconds_ = format_->start_time != AV_NOPTS_VALUE ? double(format_->start_time) / AV_TIME_BASE : 0;
    decodeOrderTimes_ = video_ && std::strcmp(format_->iformat->name, "avi") == 0;
    if (video_) {
        bool readOn = false;
        rate_ = RateOfFilm(format_, videoStream_, readOn);
        if (readOn) Rewind();
        if (rate_.num > 0) frameSeconds_ = 1 / av_q2d(rate_);
        // A sound that starts less than a frame before the picture is an encoder's priming
        // samples, by which some containers (Matroska) shift every stream: libmpv counts from
        // the picture then, and so does the film here.
        const AVStream *stream = format_->streams[videoStream_];
        std::int64_t first = stream->start_time;
        if (first == AV_NOPTS_VALUE) {
            // A header that does not tell: the first picture's packet does.
            while (first == AV_NOPTS_VALUE && av_read_frame(format_, packet_) >= 0) {
                if (packet_->stream_index == videoStream_) first = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
                av_packet_unref(packet_);
            }
            Rewind();
        }
        if (first != AV_NOPTS_VALUE) {
            const double pictureStart = double(first) * av_q2d(stream->time_base);
            if (pictureStart > startSeconds_ && pictureStart - startSeconds_ < frameSeconds_) startSeconds_ = pictureStart;
            firstPictureSeconds_ = pictureStart - startSeconds_;
        }
    }
    return true;
}

int PictureDecoder::Width() const { return video_ ? video_->width : 0; }
int PictureDecoder::Height() const { return video_ ? video_->height : 0; }
double PictureDecoder::FramesPerSecond() const { return rate_.num > 0 ? av_q2d(rate_) : 0; }

double PictureDecoder::DurationSeconds() const {
    double seconds = format_->duration != AV_NOPTS_VALUE ? double(format_->duration) / AV_TIME_BASE : 0;
    if (!(seconds > 0)) {
        const AVStream *main = format_->streams[videoStream_ >= 0 ? videoStream_ : soundStream_];
        if (main->duration != AV_NOPTS_VALUE) seconds = double(main->duration) * av_q2d(main->time_base);
    }
    return std::max(seconds, 0.0);
}

double PictureDecoder::StatedPictureEnd() const {
    if (!video_) return 0;
    const AVStream *stream = format_->streams[videoStream_];
    if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0) return 0;
    const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    return std::max(SecondsOf(start + stream->duration, videoStream_), 0.0);
}

double PictureDecoder::SecondsOf(std::int64_t timestamp, int stream) const {
    return double(timestamp) * av_q2d(format_->streams[stream]->time_base) - startSeconds_;
}

std::int64_t PictureDecoder::TimestampOf(double seconds, int stream) const {
    return std::llround((seconds + startSeconds_) / av_q2d(format_->streams[stream]->time_base));
}

std::int64_t PictureDecoder::FrameOf(double seconds) const { return FrameOfSeconds(seconds, FramesPerSecond()); }

bool PictureDecoder::ReadPacket() {
    if (fileEnded_) return false;
    if (const int read = av_read_frame(format_, packet_); read < 0) {
        // The end, or a file cut short or unreadable: what has been read is all there is.
        if (read != AVERROR_EOF && read != AVERROR_EXIT) readError_ = read;
        fileEnded_ = true;
        return false;
    }
    if (packet_->stream_index == videoStream_) {
        AVPacket *kept = av_packet_alloc();
        if (kept) {
            av_packet_move_ref(kept, packet_);
            pictures_.push_back(kept);
        }
    } else if (packet_->stream_index == soundStream_ && options_.onSound) {
        options_.onSound(packet_);
    }
    av_packet_unref(packet_);
    return true;
}

bool PictureDecoder::Next(Picture &out, double unseenBefore) {
    if (!video_) return false;
    for (;;) {
        // Received aside: a receive that finds nothing clears its frame, and the picture given
        // last stays the one shown past the film's end.
        const int received = avcodec_receive_frame(video_, incoming_);
        if (received == 0) {
            av_frame_unref(picture_);
            av_frame_move_ref(picture_, incoming_);
            lastSeconds_ = PictureSeconds();
            limit_.Progressed();
            // Leading pictures of a key frame skipped to refer to pictures never decoded.
            if (picturesFrom_ >= 0 && lastSeconds_ < picturesFrom_ - frameSeconds_ / 4) continue;
            picturesFrom_ = -1;
            haveCurrent_ = true;
            out = {picture_, lastSeconds_};
            return true;
        }
        if (received != AVERROR(EAGAIN)) return false;  // the end, or a decoder that gave up
        while (pictures_.empty() && ReadPacket()) {
        }
        if (pictures_.empty()) {
            if (decoderDrained_) return false;
            decoderDrained_ = true;
            avcodec_send_packet(video_, nullptr);  // the pictures still held back come out
            continue;
        }
        AVPacket *packet = pictures_.front();
        pictures_.pop_front();
        // After a seek decoding starts at a key frame: a container without an index of them (a
        // transport stream) lands on any picture, and the pictures from there to the next key
        // frame would be decoded without the ones they refer to. A stream that marks no key
        // frames at all is decoded as it comes after a while.
        if (keyPassed_ < kKeyPatience && !(packet->flags & AV_PKT_FLAG_KEY)) {
            ++keyPassed_;
            av_packet_free(&packet);
            continue;
        }
        keyPassed_ = kKeyPatience;
        if (packet->flags & AV_PKT_FLAG_KEY) {
            const std::int64_t stamp = std::max(packet->pts, packet->dts);  // NOPTS is the least value
            if (stamp != AV_NOPTS_VALUE) lastKeyStamp_ = stamp;
        }
        // Pictures left out would change which packet brings the next one out, and so the
        // time a film of decoding-order times gives it.
        const bool unseen = unseenBefore >= 0 && !decodeOrderTimes_ && packet->pts != AV_NOPTS_VALUE &&
                            SecondsOf(packet->pts, videoStream_) < unseenBefore - frameSeconds_ / 4;
        video_->skip_frame = unseen ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        if (decodeHook_) decodeHook_();
        avcodec_send_packet(video_, packet);  // a damaged packet is passed over
        av_packet_free(&packet);
    }
}

double PictureDecoder::PictureSeconds() {
    if (decodeOrderTimes_) {
        // Draining at the film's end, no packet brings a picture out: the pictures follow on.
        const std::int64_t by = picture_->pkt_dts;
        if (by == AV_NOPTS_VALUE) return lastSeconds_ + frameSeconds_;
        return SecondsOf(by, videoStream_) - video_->has_b_frames * frameSeconds_;
    }
    const std::int64_t stamp = picture_->best_effort_timestamp;
    return stamp != AV_NOPTS_VALUE ? SecondsOf(stamp, videoStream_) : lastSeconds_ + frameSeconds_;
}

void PictureDecoder::Flush() {
    for (AVPacket *p : pictures_) av_packet_free(&p);
    pictures_.clear();
    if (video_) avcodec_flush_buffers(video_);
    if (options_.onFlush) options_.onFlush();
    fileEnded_ = false;
    decoderDrained_ = false;
    haveCurrent_ = false;
    lastKeyStamp_ = AV_NOPTS_VALUE;
    keyPassed_ = 0;
    picturesFrom_ = -1;
}

double PictureDecoder::PacketSeconds(const AVPacket *packet) const {
    return SecondsOf(packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts, videoStream_);
}

double PictureDecoder::NextPicturesSeconds() {
    if (!video_) return -1;
    const std::size_t depth = std::size_t(std::max(video_->has_b_frames, 0)) + 1;
    while (pictures_.size() < depth && ReadPacket()) {
    }
    double latest = -1;
    for (std::size_t i = 0; i < std::min(depth, pictures_.size()); ++i)
        latest = std::max(latest, PacketSeconds(pictures_[i]));
    return latest;
}

double PictureDecoder::KeyFrameBefore(double seconds, std::size_t readAhead) {
    if (!video_) return -1;
    for (std::size_t i = 0;; ++i) {
        while (i >= pictures_.size())
            if (pictures_.size() >= readAhead || !ReadPacket()) return -1;
        const AVPacket *p = pictures_[i];
        const double at = PacketSeconds(p);
        if (isKeyPacket(p)) return at < seconds ? at : -1;
        if (at >= seconds) return -1;
    }
}

bool PictureDecoder::SkipToKeyFrame(double seconds, KeyFrame which, std::size_t readAhead) {
    if (!video_) return false;
    auto secondsOf = [this](const AVPacket *p) { return PacketSeconds(p); };
    const double slack = frameSeconds_ / 4;
    std::size_t key = 0, looked = 0;
    for (bool enough = false; !enough;) {
        for (; looked < pictures_.size() && !enough; ++looked) {
            const AVPacket *p = pictures_[looked];
            const double at = secondsOf(p);
            if (which == KeyFrame::AtOrBefore) {
                if (isKeyPacket(p) && at <= seconds + slack) key = looked;
                enough = at >= seconds;
            } else if (isKeyPacket(p) && at >= seconds - slack) {
                key = looked;
                enough = true;
            }
        }
        if (!enough && (pictures_.size() >= readAhead || !ReadPacket())) break;
    }
    // The next picture to decode is the key frame itself, or none was found.
    if (key == 0) return false;
    const double keySeconds = secondsOf(pictures_[key]);
    for (std::size_t i = 0; i < key; ++i) av_packet_free(&pictures_[i]);
    pictures_.erase(pictures_.begin(), pictures_.begin() + std::ptrdiff_t(key));
    // The decoder is not flushed: a flush lets go of all its tables, which it then allocates and
    // clears again. A key frame needs nothing before it; the pictures the decoder still holds
    // back, and those of an open group that refer to pictures before it, come out before its
    // time and are not given out.
    picturesFrom_ = keySeconds;
    haveCurrent_ = false;
    return true;
}

double PictureDecoder::PixelAspect() const {
    if (!video_) return 1;
    AVRational sar = video_->sample_aspect_ratio;
    if (!(sar.num > 0 && sar.den > 0)) sar = format_->streams[videoStream_]->sample_aspect_ratio;
    return sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1;
}

bool PictureDecoder::SeekFile(double seconds) {
    ++seeks_;
    const int stream = videoStream_ >= 0 ? videoStream_ : soundStream_;
    const std::int64_t target = TimestampOf(std::max(seconds, 0.0), stream);
    if (avformat_seek_file(format_, stream, INT64_MIN, target, target, 0) >= 0) return true;
    if (av_seek_frame(format_, stream, target, AVSEEK_FLAG_BACKWARD) >= 0) return true;
    return seconds <= 0 && SeekFirstByte();
}

bool PictureDecoder::CanSeekBytes() const {
    // Only containers without an index start at their first byte: others (Matroska, AVI) land
    // on whatever they find near a byte and count their pictures from there.
    return (format_->iformat->flags & AVFMT_TS_DISCONT) && !(format_->iformat->flags & AVFMT_NO_BYTE_SEEK);
}

bool PictureDecoder::SeekFirstByte() {
    // Containers without an index (transport and program streams) land anywhere near a time:
    // their first byte is their start.
    return CanSeekBytes() && avformat_seek_file(format_, -1, 0, 0, 0, AVSEEK_FLAG_BYTE) >= 0;
}

void PictureDecoder::Rewind() {
    // By the first byte where the container has no index, else by time.
    if (!SeekFirstByte()) SeekFile(0);
}

void PictureDecoder::Reposition(double seconds) {
    Flush();
    SeekFile(seconds);
}

bool PictureDecoder::SeekTo(double seconds, Picture &out) {
    const double slack = StampSlack(FramesPerSecond());
    double backOff = 0;
    bool fromFirstByte = false;
    for (int attempt = 0; attempt < kSeekTries; ++attempt) {
        if (PastDeadline()) return false;
        Flush();
        const double from = std::max(0.0, seconds - backOff);
        if (fromFirstByte) {
            ++seeks_;
            SeekFirstByte();
        } else {
            SeekFile(from);
        }
        // Where this try misses, the next starts further back, or from the first byte where the
        // start itself was asked for.
        const bool canGoBack = !fromFirstByte && (from > 0 || CanSeekBytes());
        Picture picture;
        bool first = true, landedLate = false, any = false;
        while (Next(picture, seconds)) {
            // The key frame found lies after the target.
            if (first && picture.seconds > seconds + slack && canGoBack) {
                landedLate = true;
                break;
            }
            first = false;
            any = true;
            if (picture.seconds >= seconds - slack) {
                out = picture;
                return true;
            }
        }
        // Reading gave up: what was read tells nothing of the film's end.
        if (PastDeadline()) return false;
        // No picture at all: the seek landed past the last key frame (a container without an
        // index, near its end).
        if (!any && canGoBack) landedLate = true;
        if (landedLate) {
            fromFirstByte = from <= 0;
            backOff = backOff > 0 ? backOff * 2 : kFirstBackOff;
            continue;
        }
        if (!any) return false;
        // Past the last picture: the film shows its last one, which the decoder still holds.
        out = {picture_, lastSeconds_};
        return true;
    }
    return false;
}

bool PictureDecoder::PastDeadline() {
    if (!limit_.Passed()) return false;
    // The file's reading was cut off: the next picture is sought afresh.
    haveCurrent_ = false;
    return true;
}

bool PictureDecoder::DecodesOnTo(double seconds) const {
    const double slack = StampSlack(FramesPerSecond());
    if (!haveCurrent_ || seconds < lastSeconds_ + slack) return false;
    if (seconds - lastSeconds_ <= 1.5 * frameSeconds_) return true;
    const AVStream *stream = format_->streams[videoStream_];
    if (lastKeyStamp_ != AV_NOPTS_VALUE && avformat_index_get_entries_count(stream) > 0) {
        // Indexes give decode times in some containers and presentation times in others: a
        // target a little past the next key frame's index time is still decoded on, which may
        // cost the rest of the current group where a seek would have skipped it.
        const int next = av_index_search_timestamp(const_cast<AVStream *>(stream), lastKeyStamp_ + 1, 0);
        if (next < 0) return true;  // the group being decoded is the last one
        const AVIndexEntry *entry = avformat_index_get_entry(const_cast<AVStream *>(stream), next);
        const double ticks = frameSeconds_ / av_q2d(stream->time_base);
        return entry && double(TimestampOf(seconds, videoStream_)) < double(entry->timestamp) + kReorderFrames * ticks;
    }
    // No index to ask: decoding on beats a seek for a short way.
    return seconds - lastSeconds_ <= std::max(2.0, 50 * frameSeconds_);
}

bool PictureDecoder::PictureAt(double seconds, Picture &out) {
    const double slack = StampSlack(FramesPerSecond());
    if (haveCurrent_ && std::abs(lastSeconds_ - seconds) <= slack) {
        out = {picture_, lastSeconds_};
        return true;
    }
    if (!DecodesOnTo(seconds)) return SeekTo(seconds, out);
    Picture picture;
    while (Next(picture, seconds)) {
        if (picture.seconds >= seconds - slack) {
            out = picture;
            return true;
        }
        if (PastDeadline()) return false;
    }
    if (PastDeadline()) return false;
    out = {picture_, lastSeconds_};  // past the last picture
    return haveCurrent_;
}

std::int64_t PictureDecoder::DeliverableFrames() {
    if (!video_) return 0;
    const double end = DurationSeconds();
    // The latest time a picture packet holds from some way before the end on: the film's last
    // picture. A seek that lands past the last key frame (no index) finds none and goes back.
    std::int64_t last = AV_NOPTS_VALUE;
    for (double back = kEndSeconds; last == AV_NOPTS_VALUE; back *= 2) {
        Flush();
        const double from = end > back ? end - back : 0;
        if (from > 0) SeekFile(from);
        else Rewind();
        while (av_read_frame(format_, packet_) >= 0) {
            if (packet_->stream_index == videoStream_) {
                const std::int64_t stamp =
                    decodeOrderTimes_ || packet_->pts == AV_NOPTS_VALUE ? packet_->dts : packet_->pts;
                if (stamp != AV_NOPTS_VALUE && (last == AV_NOPTS_VALUE || stamp > last)) last = stamp;
            }
            av_packet_unref(packet_);
        }
        if (from <= 0) break;
    }
    Flush();
    Rewind();
    if (last == AV_NOPTS_VALUE) return 0;
    return std::max<std::int64_t>(FrameOf(SecondsOf(last, videoStream_)) + 1, 0);
}

std::int64_t PictureDecoder::SharedDeliverableFrames() {
    if (!video_) return 0;
    std::int64_t counted = -1;
    const std::int64_t shared = CountedOnce(path_, [this, &counted] {
        counted = DeliverableFrames();
        return PastDeadline() ? -1 : counted;
    });
    return shared >= 0 ? shared : std::max<std::int64_t>(counted, 0);
}

std::int64_t DeliverableFramesOf(const std::string &path) {
    return CountedOnce(path, [&path] {
        PictureDecoder film;
        return film.Open(path, Deadline::max(), {}) ? film.DeliverableFrames() : 0;
    });
}

}  // namespace decoding
