#include "platform/decoder/VideoFrameDecoder.h"

#include <cmath>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {
// Frame numbers beyond this are refused before any timestamp arithmetic can overflow.
constexpr std::int64_t kLargestFrame = std::int64_t(1) << 40;
// How far a keyframe's place in an index may run ahead of its presentation time, in frames.
constexpr int kReorderFrames = 16;

struct FrameHolder {
    AVFrame *frame = av_frame_alloc();
    std::int64_t number = -1;  // -1: holds nothing
    ~FrameHolder() { av_frame_free(&frame); }
    void clear() {
        av_frame_unref(frame);
        number = -1;
    }
};
}  // namespace

struct VideoFrameDecoder::State {
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVPacket *packet = av_packet_alloc();
    SwsContext *scaler = nullptr;
    int stream = -1;
    int width = 0, height = 0;
    double rate = 0;
    std::int64_t frameCount = 0;
    double frameTicks = 1;      // one frame interval in stream time-base ticks
    std::int64_t origin = 0;    // timestamp of frame 0
    // The later of the decode and presentation times of the keyframe packet fed last: every
    // container's index places that keyframe at or before it.
    std::int64_t lastKeyTs = AV_NOPTS_VALUE;
    bool drained = false;       // the decoder has given its last picture since the last seek
    bool demuxEnded = false;    // every packet since the last seek has been fed
    FrameHolder current;        // the picture given last by the decoder, with its number
    FrameHolder previous;       // the one given before it in the same run
    int seeks = 0;

    ~State() {
        close();
        av_packet_free(&packet);
    }

    void close() {
        current.clear();
        previous.clear();
        sws_freeContext(scaler);
        scaler = nullptr;
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        stream = -1;
        width = height = 0;
        rate = 0;
        frameCount = 0;
    }

    AVStream *st() const { return format->streams[stream]; }

    // The number of a picture: its timestamp past frame 0's, in frame intervals; a picture
    // without a timestamp follows the one before it.
    std::int64_t numberOf(const AVFrame *frame) const {
        const std::int64_t ts = frame->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            return current.number >= 0 ? current.number + 1 : 0;
        return std::llround(double(ts - origin) / frameTicks);
    }

    std::int64_t timestampOf(std::int64_t n) const {
        // Half a frame past the frame's own time: in coarse time bases the frame's rounded
        // timestamp can lie a tick after its exact time, and a seek must not land one keyframe
        // early or, worse, miss a keyframe that is the target itself.
        return origin + std::int64_t(std::floor((double(n) + 0.5) * frameTicks));
    }

    // The next picture of the decoder into current (the former one kept as previous); false at
    // the end of the stream or on a read error that ends it.
    bool nextPicture() {
        for (;;) {
            if (drained)
                return false;
            const int got = avcodec_receive_frame(codec, previous.frame);
            if (got == 0) {
                std::swap(previous.frame, current.frame);
                previous.number = current.number;
                current.number = numberOf(current.frame);
                return true;
            }
            if (got == AVERROR_EOF) {
                drained = true;
                return false;
            }
            if (got != AVERROR(EAGAIN))
                continue;  // a damaged picture: go on with the next one
            if (demuxEnded) {
                drained = true;
                return false;
            }
            feedPacket();
        }
    }

    void feedPacket() {
        for (;;) {
            const int read = av_read_frame(format, packet);
            if (read < 0) {
                // The end, or a file cut short: what has been read is all there is.
                demuxEnded = true;
                avcodec_send_packet(codec, nullptr);
                return;
            }
            if (packet->stream_index != stream) {
                av_packet_unref(packet);
                continue;
            }
            if (packet->flags & AV_PKT_FLAG_KEY) {
                const std::int64_t ts = std::max(packet->pts, packet->dts);  // NOPTS is the least value
                if (ts != AV_NOPTS_VALUE)
                    lastKeyTs = ts;
            }
            avcodec_send_packet(codec, packet);  // a damaged packet is skipped
            av_packet_unref(packet);
            return;
        }
    }

    // Positions the demuxer at the keyframe at or before ts and empties the decoder.
    void seekTo(std::int64_t ts) {
        ++seeks;
        av_seek_frame(format, stream, ts, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec);
        current.clear();
        previous.clear();
        drained = demuxEnded = false;
        lastKeyTs = AV_NOPTS_VALUE;
    }

    // Whether frame n can be reached by decoding on from where the decoder stands: it lies
    // ahead, before the next keyframe of the container's index. Indexes give decode times in
    // some containers and presentation times in others, and with B-frames a keyframe's decode
    // time runs several frames (5 and more with pyramids) ahead of its presentation: a target up
    // to kReorderFrames past the next keyframe's index time is still decoded on, which may cost
    // the rest of the current group where a seek would have skipped it.
    bool reachableForward(std::int64_t n) const {
        if (current.number < 0 || n < current.number || drained)
            return false;
        if (n - current.number <= 1)
            return true;
        if (lastKeyTs != AV_NOPTS_VALUE && avformat_index_get_entries_count(st()) > 0) {
            const int next = av_index_search_timestamp(st(), lastKeyTs + 1, 0);
            if (next < 0)
                return true;  // the group being decoded is the last one
            const AVIndexEntry *e = avformat_index_get_entry(st(), next);
            return e && timestampOf(n) < e->timestamp + std::int64_t(kReorderFrames * frameTicks);
        }
        // No index to ask: decoding on beats a seek for a short way.
        return n - current.number <= std::int64_t(std::max(2.0 * rate, 50.0));
    }

    bool convert(const AVFrame *frame, std::uint8_t *out) {
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), width,
                                      height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!scaler)
            return false;
        std::uint8_t *planes[4] = {out, nullptr, nullptr, nullptr};
        int strides[4] = {3 * width, 0, 0, 0};
        return sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) == height;
    }
};

VideoFrameDecoder::VideoFrameDecoder() : s_(std::make_unique<State>()) {
    // Damaged pictures are concealed or skipped; the libraries' notes about them are no
    // business of whoever started us.
    av_log_set_level(AV_LOG_FATAL);
}
VideoFrameDecoder::~VideoFrameDecoder() = default;

bool VideoFrameDecoder::IsOpen() const { return s_->codec != nullptr; }
int VideoFrameDecoder::Width() const { return s_->width; }
int VideoFrameDecoder::Height() const { return s_->height; }
std::int64_t VideoFrameDecoder::FrameCount() const { return s_->frameCount; }
double VideoFrameDecoder::FrameRate() const { return s_->rate; }
std::size_t VideoFrameDecoder::FrameBytes() const { return std::size_t(s_->width) * std::size_t(s_->height) * 3; }
int VideoFrameDecoder::SeekCount() const { return s_->seeks; }

void VideoFrameDecoder::Close() { s_->close(); }

bool VideoFrameDecoder::Open(const std::string &path) {
    State &s = *s_;
    s.close();
    s.seeks = 0;
    if (avformat_open_input(&s.format, path.c_str(), nullptr, nullptr) < 0)
        return false;
    const AVCodec *decoder = nullptr;
    if (avformat_find_stream_info(s.format, nullptr) < 0 ||
        (s.stream = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0)) < 0 ||
        (s.st()->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        s.close();
        return false;
    }
    AVStream *st = s.st();
    const AVRational rate = av_guess_frame_rate(s.format, st, nullptr);
    const int w = st->codecpar->width, h = st->codecpar->height;
    // One frame of BGR rows must stay addressable in 32-bit sizes, as the reader's blocks are.
    if (rate.num <= 0 || rate.den <= 0 || w <= 0 || h <= 0 || std::int64_t(w) * h * 3 > std::numeric_limits<int>::max()) {
        s.close();
        return false;
    }
    s.codec = avcodec_alloc_context3(decoder);
    if (!s.codec || avcodec_parameters_to_context(s.codec, st->codecpar) < 0) {
        s.close();
        return false;
    }
    s.codec->thread_count = 0;
    s.codec->pkt_timebase = st->time_base;
    if (avcodec_open2(s.codec, decoder, nullptr) < 0) {
        s.close();
        return false;
    }
    s.width = w;
    s.height = h;
    s.rate = av_q2d(rate);
    s.frameTicks = double(st->time_base.den) * rate.den / (double(st->time_base.num) * rate.num);
    if (st->nb_frames > 0)
        s.frameCount = st->nb_frames;
    else if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        s.frameCount = std::llround(double(st->duration) / s.frameTicks);
    else if (s.format->duration > 0)
        s.frameCount = std::llround(double(s.format->duration) * s.rate / AV_TIME_BASE);

    // Frame 0 is the first picture the decoder gives; its timestamp is the origin of the count.
    s.drained = s.demuxEnded = false;
    s.origin = 0;
    if (!s.nextPicture()) {
        s.close();
        return false;
    }
    if (s.current.frame->best_effort_timestamp != AV_NOPTS_VALUE)
        s.origin = s.current.frame->best_effort_timestamp;
    s.current.number = 0;
    return true;
}

bool VideoFrameDecoder::ReadFrame(std::int64_t n, std::uint8_t *out, Clock::time_point deadline) {
    State &s = *s_;
    if (!IsOpen() || n < 0 || n > kLargestFrame)
        return false;
    if (s.current.number != n && !s.reachableForward(n)) {
        // Back from the target until the first picture after the seek is not past it.
        double back = 0;
        for (;;) {
            const std::int64_t ts = s.timestampOf(n) - std::int64_t(back);
            s.seekTo(ts);
            if (!s.nextPicture())
                break;  // nothing from there on: n is past the end
            if (s.current.number <= n || ts <= s.origin)
                break;
            if (Clock::now() > deadline)
                return false;
            back = back == 0 ? s.rate * s.frameTicks : 2 * back;  // one second, then doubling
        }
    }
    while (s.current.number >= 0 && s.current.number < n) {
        if (Clock::now() > deadline)
            return false;
        if (!s.nextPicture()) {
            // The stream ended before frame n: it does not exist.
            return false;
        }
    }
    if (s.current.number == n)
        return s.convert(s.current.frame, out);
    // A gap in the timestamps: frame n is the picture shown at its time, the one before.
    if (s.current.number > n && s.previous.number >= 0 && s.previous.number < n)
        return s.convert(s.previous.frame, out);
    if (s.current.number > n && n == 0)
        return s.convert(s.current.frame, out);
    return false;
}
