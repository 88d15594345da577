#include "platform/media/FilmDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <QFile>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/media/SoundMixer.h"

namespace media {
namespace {
// Packets of pictures read ahead while the sound is read on (its packets may lie further on
// in the file than the pictures of the same moment).
constexpr std::size_t kPicturesAhead = 400;
// After a seek that landed past its target, how far further back (seconds) the next try
// starts, doubling each time.
constexpr double kFirstBackOff = 1.0;
constexpr int kSeekTries = 8;

int PastDeadline(void *deadline) {
    return std::chrono::steady_clock::now() > *static_cast<FilmDecoder::Deadline *>(deadline) ? 1 : 0;
}

double RateOf(const AVStream *stream) {
    for (const AVRational rate : {stream->avg_frame_rate, stream->r_frame_rate})
        if (rate.num > 0 && rate.den > 0 && av_q2d(rate) < 1000) return av_q2d(rate);
    return 0;
}

// Whether the header leaves something about a stream to be learnt from its packets.
bool HeaderIncomplete(const AVFormatContext *format) {
    if ((format->ctx_flags & AVFMTCTX_NOHEADER) || format->nb_streams == 0 || format->duration == AV_NOPTS_VALUE)
        return true;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters *p = format->streams[i]->codecpar;
        if (p->codec_id == AV_CODEC_ID_NONE) return true;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && (p->width <= 0 || p->height <= 0)) return true;
        if (p->codec_type == AVMEDIA_TYPE_AUDIO && (p->sample_rate <= 0 || p->ch_layout.nb_channels <= 0)) return true;
    }
    return false;
}

AVCodecContext *OpenDecoder(const AVStream *stream, bool picture) {
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext *context = avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    context->pkt_timebase = stream->time_base;
    // Dozens of players decode side by side: one thread each is the least work.
    context->thread_count = 1;
    if (picture) {
        context->skip_loop_filter = AVDISCARD_ALL;
        context->flags2 |= AV_CODEC_FLAG2_FAST;
    }
    if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
    return context;
}
}  // namespace

FilmDecoder::FilmDecoder(std::shared_ptr<SoundQueue> sound) : sound_(std::move(sound)) {}

FilmDecoder::~FilmDecoder() {
    for (AVPacket *p : pictures_) av_packet_free(&p);
    av_packet_free(&packet_);
    av_frame_free(&picture_);
    av_frame_free(&last_);
    av_frame_free(&samples_);
    swr_free(&resampler_);
    av_channel_layout_uninit(&resamplerIn_.layout);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    avformat_close_input(&format_);
}

bool FilmDecoder::Open(const QString &path, Deadline deadline) {
    deadline_ = deadline;
    format_ = avformat_alloc_context();
    if (!format_) return false;
    format_->interrupt_callback = {PastDeadline, &deadline_};
    const QByteArray file = QFile::encodeName(path);
    if (avformat_open_input(&format_, file.constData(), nullptr, nullptr) < 0) return false;  // freed by the call
    if (HeaderIncomplete(format_) && avformat_find_stream_info(format_, nullptr) < 0) return false;
    const int video = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video >= 0 && !(format_->streams[video]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        video_ = OpenDecoder(format_->streams[video], true);
        if (video_) videoStream_ = video;
    }
    const int audio = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoStream_, nullptr, 0);
    if (audio >= 0) {
        audio_ = OpenDecoder(format_->streams[audio], false);
        if (audio_) audioStream_ = audio;
    }
    picture_ = av_frame_alloc();
    last_ = av_frame_alloc();
    samples_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if ((!video_ && !audio_) || !picture_ || !last_ || !samples_ || !packet_) return false;
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (int(i) != videoStream_ && int(i) != audioStream_) format_->streams[i]->discard = AVDISCARD_ALL;

    // The film starts with its first picture: a sound track that starts a little earlier (an
    // encoder's priming samples, by which some containers shift every stream) is not heard
    // before it.
    startSeconds_ = format_->start_time != AV_NOPTS_VALUE ? double(format_->start_time) / AV_TIME_BASE : 0;
    if (video_) {
        const AVStream *stream = format_->streams[videoStream_];
        long long first = stream->start_time;
        // A header that does not tell: the first picture's packet does (the seek to the first
        // picture comes after this).
        while (first == AV_NOPTS_VALUE && av_read_frame(format_, packet_) >= 0) {
            if (packet_->stream_index == videoStream_) first = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
            av_packet_unref(packet_);
        }
        if (first != AV_NOPTS_VALUE) startSeconds_ = double(first) * av_q2d(stream->time_base);
    }
    decodeOrderTimes_ = video_ && std::strcmp(format_->iformat->name, "avi") == 0;
    info_.hasVideo = video_ != nullptr;
    info_.hasAudio = audio_ != nullptr;
    if (video_) {
        info_.width = video_->width;
        info_.height = video_->height;
        trackRate_ = RateOf(format_->streams[videoStream_]);
        info_.fps = trackRate_;
        if (trackRate_ > 0) frameSeconds_ = 1 / trackRate_;
    }
    if (audio_) sound_->SetRate(audio_->sample_rate);
    double seconds = format_->duration != AV_NOPTS_VALUE ? double(format_->duration) / AV_TIME_BASE : 0;
    if (!(seconds > 0)) {
        const AVStream *main = format_->streams[videoStream_ >= 0 ? videoStream_ : audioStream_];
        if (main->duration != AV_NOPTS_VALUE) seconds = double(main->duration) * av_q2d(main->time_base);
    }
    info_.duration = std::llround(std::max(seconds, 0.0) * 1e7);
    return true;
}

double FilmDecoder::SecondsOf(long long timestamp, int stream) const {
    return double(timestamp) * av_q2d(format_->streams[stream]->time_base) - startSeconds_;
}

long long FilmDecoder::TimestampOf(double seconds, int stream) const {
    return std::llround((seconds + startSeconds_) / av_q2d(format_->streams[stream]->time_base));
}

bool FilmDecoder::ReadPacket() {
    if (fileEnded_) return false;
    if (av_read_frame(format_, packet_) < 0) {
        fileEnded_ = true;
        return false;
    }
    if (packet_->stream_index == videoStream_) {
        AVPacket *kept = av_packet_alloc();
        if (kept) {
            av_packet_move_ref(kept, packet_);
            pictures_.push_back(kept);
        }
    } else if (packet_->stream_index == audioStream_) {
        DecodeSound(packet_);
    }
    av_packet_unref(packet_);
    return true;
}

void FilmDecoder::DecodeSound(AVPacket *packet) {
    if (soundFrom_ >= 0 && packet->pts != AV_NOPTS_VALUE &&
        SecondsOf(packet->pts + std::max<long long>(packet->duration, 0), audioStream_) < soundFrom_)
        return;  // before a seek's target: nobody hears it
    if (avcodec_send_packet(audio_, packet) < 0) return;
    while (avcodec_receive_frame(audio_, samples_) == 0) {
        const int rate = sound_->Rate();
        if (!resampler_ || samples_->sample_rate != resamplerIn_.rate || samples_->format != resamplerIn_.format ||
            av_channel_layout_compare(&samples_->ch_layout, &resamplerIn_.layout) != 0) {
            swr_free(&resampler_);
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_FLT, rate, &samples_->ch_layout,
                                    AVSampleFormat(samples_->format), samples_->sample_rate, 0, nullptr) < 0 ||
                swr_init(resampler_) < 0) {
                swr_free(&resampler_);
                continue;
            }
            resamplerIn_.rate = samples_->sample_rate;
            resamplerIn_.format = samples_->format;
            av_channel_layout_uninit(&resamplerIn_.layout);
            av_channel_layout_copy(&resamplerIn_.layout, &samples_->ch_layout);
        }
        const long long stamp = samples_->best_effort_timestamp;
        double seconds = stamp != AV_NOPTS_VALUE ? SecondsOf(stamp, audioStream_) : sound_->QueuedUntil();
        const int room = swr_get_out_samples(resampler_, samples_->nb_samples);
        if (room <= 0) continue;
        converted_.resize(std::size_t(room) * 2);
        auto *out = reinterpret_cast<std::uint8_t *>(converted_.data());
        const int frames = swr_convert(resampler_, &out, room, const_cast<const std::uint8_t **>(samples_->extended_data),
                                       samples_->nb_samples);
        if (frames <= 0) continue;
        int skip = 0;
        if (soundFrom_ >= 0 && seconds < soundFrom_) skip = std::min(frames, int((soundFrom_ - seconds) * rate));
        soundFrom_ = -1;
        sound_->Push(converted_.data() + std::size_t(skip) * 2, frames - skip, seconds + double(skip) / rate);
    }
}

bool FilmDecoder::NextPicture(Picture &out, double unseenBefore) {
    if (!video_) return false;
    for (;;) {
        const int received = avcodec_receive_frame(video_, picture_);
        if (received == 0) {
            const double seconds = PictureSeconds();
            lastSeconds_ = seconds;
            // Leading pictures of a key frame skipped to refer to pictures never decoded.
            if (picturesFrom_ >= 0 && seconds < picturesFrom_ - frameSeconds_ / 4) continue;
            picturesFrom_ = -1;
            info_.width = picture_->width;
            info_.height = picture_->height;
            out = {picture_, seconds};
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

double FilmDecoder::PictureSeconds() {
    if (decodeOrderTimes_) {
        // Draining at the film's end, no packet brings a picture out: the pictures follow on.
        const long long by = picture_->pkt_dts;
        if (by == AV_NOPTS_VALUE) return lastSeconds_ + frameSeconds_;
        return SecondsOf(by, videoStream_) - video_->has_b_frames * frameSeconds_;
    }
    const long long stamp = picture_->best_effort_timestamp;
    return stamp != AV_NOPTS_VALUE ? SecondsOf(stamp, videoStream_) : lastSeconds_ + frameSeconds_;
}

void FilmDecoder::Flush() {
    for (AVPacket *p : pictures_) av_packet_free(&p);
    pictures_.clear();
    if (video_) avcodec_flush_buffers(video_);
    if (audio_) avcodec_flush_buffers(audio_);
    if (resampler_) swr_init(resampler_);  // drops what it held back
    sound_->Clear();
    fileEnded_ = false;
    decoderDrained_ = false;
    picturesFrom_ = -1;
}

bool FilmDecoder::SeekFile(double seconds) {
    const int stream = videoStream_ >= 0 ? videoStream_ : audioStream_;
    const long long target = TimestampOf(std::max(seconds, 0.0), stream);
    if (avformat_seek_file(format_, stream, INT64_MIN, target, target, 0) >= 0) return true;
    if (av_seek_frame(format_, stream, target, AVSEEK_FLAG_BACKWARD) >= 0) return true;
    return seconds <= 0 && SeekFirstByte();
}

bool FilmDecoder::CanSeekBytes() const { return !(format_->iformat->flags & AVFMT_NO_BYTE_SEEK); }

bool FilmDecoder::SeekFirstByte() {
    // Containers without an index (transport and program streams) land anywhere near a time:
    // their first byte is their start.
    return CanSeekBytes() && avformat_seek_file(format_, -1, 0, 0, 0, AVSEEK_FLAG_BYTE) >= 0;
}

bool FilmDecoder::SeekTo(double seconds, Picture &out) {
    const double slack = frameSeconds_ / 4;
    double backOff = 0;
    bool fromFirstByte = false;
    for (int attempt = 0; attempt < kSeekTries; ++attempt) {
        Flush();
        soundFrom_ = seconds;
        const double from = std::max(0.0, seconds - backOff);
        if (fromFirstByte)
            SeekFirstByte();
        else
            SeekFile(from);
        // Where this try misses, the next starts further back, or from the first byte where the
        // start itself was asked for.
        const bool canGoBack = !fromFirstByte && (from > 0 || CanSeekBytes());
        Picture picture;
        bool first = true, landedLate = false, any = false;
        while (NextPicture(picture, seconds)) {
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
            av_frame_unref(last_);
            av_frame_ref(last_, picture.frame);
            lastKept_ = picture.seconds;
        }
        // No picture at all: the seek landed past the last key frame (a container without an
        // index, near its end).
        if (!any && canGoBack) landedLate = true;
        if (landedLate) {
            fromFirstByte = from <= 0;
            backOff = backOff > 0 ? backOff * 2 : kFirstBackOff;
            continue;
        }
        if (!any) return false;
        // Past the last picture: the film shows its last one.
        out = {last_, lastKept_};
        return true;
    }
    return false;
}

void FilmDecoder::SeekSoundTo(double seconds) {
    Flush();
    soundFrom_ = seconds;
    SeekFile(seconds);
}

bool FilmDecoder::SkipToKeyFrame(double seconds, KeyFrame which) {
    if (!video_) return false;
    auto secondsOf = [this](const AVPacket *p) {
        return SecondsOf(p->pts != AV_NOPTS_VALUE ? p->pts : p->dts, videoStream_);
    };
    auto isKey = [](const AVPacket *p) {
        return (p->flags & AV_PKT_FLAG_KEY) && (p->pts != AV_NOPTS_VALUE || p->dts != AV_NOPTS_VALUE);
    };
    const double slack = frameSeconds_ / 4;
    std::size_t key = 0, looked = 0;
    for (bool enough = false; !enough;) {
        for (; looked < pictures_.size() && !enough; ++looked) {
            const AVPacket *p = pictures_[looked];
            const double at = secondsOf(p);
            if (which == KeyFrame::AtOrBefore) {
                if (isKey(p) && at <= seconds + slack) key = looked;
                enough = at >= seconds;
            } else if (isKey(p) && at >= seconds - slack) {
                key = looked;
                enough = true;
            }
        }
        if (!enough && (pictures_.size() >= kPicturesAhead || !ReadPacket())) break;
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
    return true;
}

double FilmDecoder::PixelAspect() const {
    if (!video_) return 1;
    AVRational sar = video_->sample_aspect_ratio;
    if (!(sar.num > 0 && sar.den > 0)) sar = format_->streams[videoStream_]->sample_aspect_ratio;
    return sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1;
}

void FilmDecoder::ReadSoundUntil(double seconds) {
    if (!audio_) return;
    while (sound_->QueuedUntil() < seconds && pictures_.size() < kPicturesAhead && ReadPacket()) {
    }
}

}  // namespace media
