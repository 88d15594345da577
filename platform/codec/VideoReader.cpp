#include "platform/codec/VideoReader.h"

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/codec/FfmpegHelpers.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

constexpr std::size_t kQueueDepth = 6;  // decoded frames kept ahead of the caller

struct Item {
    AVFrame *frame = nullptr;
    bool end = false;
    QString error;
    CodecError::Kind kind = CodecError::Kind::Failed;
};

}  // namespace

struct VideoReader::State {
    AVFormatContext *in = nullptr;
    AVCodecContext *decoder = nullptr;
    int videoIndex = -1;
    std::int64_t origin = 0;  // the file's start, in AV_TIME_BASE units
    AVRational frameRate{25, 1};
    std::int64_t first = kFromStart;
    bool awaitKeyframe = false;  // packets are passed over after a seek until a keyframe's
    // AVI keeps only its pictures' decoding order (a frame count): with B-frames a picture's
    // time is that of the packet whose decoding brought it out, less the pictures the decoder
    // holds back to reorder, which neither the container nor the decoder's guess gives right.
    bool decodeOrderTimes = false;

    std::thread reader;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Item> queue;
    bool stop = false;

    AVFrame *current = nullptr;  // the frame last handed out
    AVFrame *converted = nullptr;
    SwsContext *convert = nullptr;
    double lastSeconds = 0;

    ~State();
    void decodeAll();
    bool push(Item item);
    bool stopped();
    // The frame's time from the file's start, or a frame after the one before where it has none.
    bool secondsOf(const AVFrame *frame, double &seconds) const;
    // Puts a picture of decoding-order times at its time (none where no packet brought it out,
    // as at the end: it then follows the one before).
    void retime(AVFrame *frame) const;
    std::int64_t numberOf(double seconds) const {
        return std::llround(seconds * av_q2d(frameRate));
    }
    bool seekBefore(double seconds);
};

VideoReader::State::~State() {
    {
        std::lock_guard<std::mutex> g(lock);
        stop = true;
    }
    changed.notify_all();
    if (reader.joinable()) reader.join();
    for (Item &i : queue) av_frame_free(&i.frame);
    av_frame_free(&current);
    av_frame_free(&converted);
    sws_freeContext(convert);
    avcodec_free_context(&decoder);
    avformat_close_input(&in);
}

bool VideoReader::State::stopped() {
    std::lock_guard<std::mutex> g(lock);
    return stop;
}

bool VideoReader::State::push(Item item) {
    std::unique_lock<std::mutex> g(lock);
    changed.wait(g, [&] { return stop || queue.size() < kQueueDepth || !item.frame; });
    if (stop) {
        av_frame_free(&item.frame);
        return false;
    }
    queue.push_back(item);
    changed.notify_all();
    return true;
}

bool VideoReader::State::secondsOf(const AVFrame *f, double &seconds) const {
    const AVRational tb = in->streams[videoIndex]->time_base;
    const std::int64_t ts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    if (ts == AV_NOPTS_VALUE) return false;
    seconds = double(ts - av_rescale_q(origin, AV_TIME_BASE_Q, tb)) * av_q2d(tb);
    return true;
}

void VideoReader::State::retime(AVFrame *frame) const {
    const AVRational tb = in->streams[videoIndex]->time_base;
    const std::int64_t by = frame->pkt_dts;
    frame->best_effort_timestamp = frame->pts =
        by == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : by - av_rescale_q(decoder->has_b_frames, av_inv_q(frameRate), tb);
}

bool VideoReader::State::seekBefore(double seconds) {
    // The start by the file's first byte where the container allows it: a seek by time to the
    // start of a stream without an index (a transport stream) may land past its first keyframe.
    const bool atStart =
        seconds <= 0 && !(in->iformat->flags & AVFMT_NO_BYTE_SEEK) && av_seek_frame(in, -1, 0, AVSEEK_FLAG_BYTE) >= 0;
    if (!atStart) {
        const AVRational tb = in->streams[videoIndex]->time_base;
        const std::int64_t ts =
            av_rescale_q(origin, AV_TIME_BASE_Q, tb) + std::int64_t(std::floor(seconds / av_q2d(tb)));
        if (av_seek_frame(in, videoIndex, ts, AVSEEK_FLAG_BACKWARD) < 0) return false;
    }
    avcodec_flush_buffers(decoder);
    awaitKeyframe = true;
    return true;
}

void VideoReader::State::decodeAll() {
    AVPacket *packet = av_packet_alloc();
    // After a seek the first frame decoded tells whether the seek went far enough back: a
    // container without an exact index may land past the frame wanted, and then the seek goes
    // back further (one second, two, four ...) until it lands before it or at the file's start.
    const double target = first == kFromStart ? 0 : double(first) / av_q2d(frameRate);
    double back = 0;
    bool checking = first != kFromStart && target > 0 && seekBefore(target);
    bool lost = false;  // a seek back failed after frames were read past the one wanted
    int seeks = 0;
    // Hands out the frames the decoder has ready; false once the reader is to stop.
    auto drain = [&]() -> bool {
        for (;;) {
            AVFrame *frame = av_frame_alloc();
            if (avcodec_receive_frame(decoder, frame) < 0) {
                av_frame_free(&frame);
                return true;
            }
            if (decodeOrderTimes) retime(frame);
            double seconds = 0;
            const bool timed = secondsOf(frame, seconds);
            if (checking && timed) {
                checking = false;
                if (numberOf(seconds) > first) {
                    av_frame_free(&frame);
                    // Not even from the file's start, or a seek back that fails: lost.
                    if (back < target) {
                        back = back == 0 ? 1 : back * 2;
                        checking = seekBefore(std::max(0.0, target - back));
                        ++seeks;
                    }
                    lost = !checking;
                    return !lost;
                }
            }
            if (first != kFromStart && timed && numberOf(seconds) < first) {
                av_frame_free(&frame);
                continue;
            }
            checking = false;
            if (!push(Item{frame, false, {}})) return false;
        }
    };
    QString error;
    while (!stopped()) {
        const int r = av_read_frame(in, packet);
        if (r < 0) {
            if (r != AVERROR_EOF) error = ErrorText(r);
            lost = lost || awaitKeyframe;  // no keyframe after the seek: nothing could be decoded
            avcodec_send_packet(decoder, nullptr);
            const int before = seeks;
            if (drain() && seeks != before && !lost) continue;  // the last frames led to a seek back
            break;
        }
        if (packet->stream_index == videoIndex) {
            // After a seek decoding starts at a keyframe: a container without an index of them
            // (a transport stream) lands on any picture, and the pictures from there to the next
            // keyframe would be decoded without the ones they refer to, or not at all.
            if (awaitKeyframe && !(packet->flags & AV_PKT_FLAG_KEY)) {
                av_packet_unref(packet);
                continue;
            }
            awaitKeyframe = false;
            // A damaged packet is skipped, as players do; the frames around it still come.
            avcodec_send_packet(decoder, packet);
            if (!drain()) {
                av_packet_unref(packet);
                break;
            }
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (lost) push(Item{nullptr, true, QStringLiteral("the source cannot be read from the middle"), CodecError::Kind::PartsDisagree});
    else push(Item{nullptr, true, error});
}

VideoReader::VideoReader(const QString &sourcePath, std::int64_t first, int threads) : d(std::make_unique<State>()) {
    // The libraries' own reports (a damaged packet) are not for the user; failures reach the
    // caller as errors.
    av_log_set_level(AV_LOG_ERROR);
    d->in = OpenSourceFile(sourcePath);
    const AVCodec *codec = nullptr;
    d->videoIndex = av_find_best_stream(d->in, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d->videoIndex < 0 || !codec) throw CodecError(CodecError::Kind::OpenSource, QStringLiteral("no video stream"));
    AVStream *video = d->in->streams[d->videoIndex];
    d->decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(d->decoder, video->codecpar);
    d->decoder->thread_count = threads;
    if (const int r = avcodec_open2(d->decoder, codec, nullptr); r < 0) throw CodecError(CodecError::Kind::OpenSource, ErrorText(r));
    d->origin = d->in->start_time == AV_NOPTS_VALUE ? 0 : d->in->start_time;
    d->frameRate = VideoRateOf(video);
    d->decodeOrderTimes = std::strcmp(d->in->iformat->name, "avi") == 0;
    d->first = first;
    for (unsigned i = 0; i < d->in->nb_streams; ++i)
        if (int(i) != d->videoIndex) d->in->streams[i]->discard = AVDISCARD_ALL;
}

VideoReader::~VideoReader() = default;

int VideoReader::SourceWidth() const { return d->decoder->width; }
int VideoReader::SourceHeight() const { return d->decoder->height; }
FrameRate VideoReader::Rate() const { return FrameRate{d->frameRate.num, d->frameRate.den}; }
double VideoReader::FramesPerSecond() const { return av_q2d(d->frameRate); }
std::int64_t VideoReader::FrameNumber(double seconds) const { return d->numberOf(seconds); }

namespace {
// The number of frames a file says its video has, else the one its length tells.
std::int64_t framesOf(const AVFormatContext *in, const AVStream *video, AVRational rate) {
    if (video->nb_frames > 0) return video->nb_frames;
    if (in->duration > 0) return std::int64_t(in->duration * av_q2d(rate) / AV_TIME_BASE + 0.5);
    return 0;
}
}  // namespace

std::int64_t VideoReader::FrameCount() const { return framesOf(d->in, d->in->streams[d->videoIndex], d->frameRate); }

VideoReader::HeaderLook VideoReader::LookAtHeader(const QString &sourcePath) {
    av_log_set_level(AV_LOG_ERROR);
    const QByteArray name = sourcePath.toUtf8();
    AVFormatContext *in = nullptr;
    const int r = avformat_open_input(&in, name.constData(), nullptr, nullptr);
    if (r < 0) throw CodecError(CodecError::Kind::OpenSource, ErrorText(r));
    const int index = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    HeaderLook look;
    if (index >= 0) {
        const AVRational rate = VideoRateOf(in->streams[index]);
        look.rate = FrameRate{rate.num, rate.den};
        look.frames = framesOf(in, in->streams[index], rate);
    }
    avformat_close_input(&in);
    return look;
}

bool VideoReader::ReadFrame(PicturePlanes &frame, double &seconds) {
    // Decoding starts with the first frame asked for: a reader that only tells about the
    // source decodes nothing.
    if (!d->reader.joinable()) d->reader = std::thread([this] { d->decodeAll(); });
    Item item;
    {
        std::unique_lock<std::mutex> g(d->lock);
        d->changed.wait(g, [&] { return !d->queue.empty(); });
        item = d->queue.front();
        if (item.end) {
            if (!item.error.isEmpty()) throw CodecError(item.kind, item.error);
            return false;
        }
        d->queue.pop_front();
    }
    d->changed.notify_all();
    av_frame_free(&d->current);
    d->current = item.frame;
    AVFrame *f = d->current;
    if (!d->secondsOf(f, seconds)) seconds = d->lastSeconds + 1.0 / av_q2d(d->frameRate);
    d->lastSeconds = seconds;
    if (f->format != AV_PIX_FMT_YUV420P && f->format != AV_PIX_FMT_YUVJ420P) {
        // Other layouts and depths become 8-bit 4:2:0 at the source size first.
        d->convert = sws_getCachedContext(d->convert, f->width, f->height, AVPixelFormat(f->format), f->width,
                                          f->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!d->converted || d->converted->width != f->width || d->converted->height != f->height) {
            av_frame_free(&d->converted);
            d->converted = av_frame_alloc();
            d->converted->format = AV_PIX_FMT_YUV420P;
            d->converted->width = f->width;
            d->converted->height = f->height;
            av_frame_get_buffer(d->converted, 0);
        }
        sws_scale(d->convert, f->data, f->linesize, 0, f->height, d->converted->data, d->converted->linesize);
        f = d->converted;
    }
    for (int p = 0; p < 3; ++p) {
        frame.data[p] = f->data[p];
        frame.stride[p] = f->linesize[p];
    }
    frame.width = f->width;
    frame.height = f->height;
    return true;
}
