/*
 * Decodes a source's video and one audio stream on a reader thread, hands each picture to the
 * caller as 8-bit 4:2:0 planes, and encodes the caller's filled pictures on a writer thread into a
 * new file. Two queues under one mutex join the threads: queue carries decoded frames and audio
 * packets in file order from decodeAll to ReadFrame, jobs carries filled pictures and audio
 * packets from the caller to writeAll. A pool of kPictures output frames circulates between
 * OutputPicture, WriteFrame and the writer. The constructor starts reading; Open builds the
 * output, the pool and the writer, which the picture calls and Finish need.
 */
#include "platform/codec/VideoRecoder.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/codec/AudioPass.h"
#include "platform/codec/FfmpegHelpers.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// Bounds only frames: audio packets and the end item are queued even when six frames wait.
constexpr std::size_t kQueueDepth = 6;  // decoded frames kept ahead of the caller
// Three frames let the caller fill one while up to two others wait or are encoded.
constexpr int kPictures = 3;            // pictures the caller fills while earlier ones are encoded

// One item of the source in file order: a decoded video frame or an audio packet.
struct Item {
    // A data item holds a frame or an audio packet; the end item holds neither and may carry a
    // read error.
    AVFrame *frame = nullptr;
    AVPacket *audio = nullptr;
    bool end = false;
    QString error;
};

// One job of the writing thread, in the order of the file: a filled picture or an audio packet.
struct WriteJob {
    // A job with end set tells the writer to return; the others hold one picture or one packet,
    // which the writer returns to the pool or frees.
    AVFrame *picture = nullptr;
    AVPacket *audio = nullptr;
    bool end = false;
};

}  // namespace

struct VideoRecoder::State {
    AVFormatContext *in = nullptr;
    AVCodecContext *decoder = nullptr;
    // audioIndex stays -1 when the source has no audio, and then no AudioPass is made.
    int videoIndex = -1, audioIndex = -1;
    std::int64_t origin = 0;  // the file's start, in AV_TIME_BASE units
    // Kept only when the source states no usable rate.
    AVRational frameRate{25, 1};

    // The decoding thread and its queue.
    std::thread reader;
    // One mutex guards both queues, freePictures, writeError and stop; changed wakes the reader's
    // side, written the writer's side.
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Item> queue;
    bool stop = false;

    // Pictures handed to the caller.
    AVFrame *current = nullptr;    // the frame last read (converted to 8-bit 4:2:0 if need be)
    // Reused between frames of one size and made again when the size changes.
    AVFrame *converted = nullptr;
    SwsContext *convert = nullptr;

    AVFormatContext *out = nullptr;
    AVCodecContext *encoder = nullptr;
    AVStream *videoOut = nullptr;
    std::unique_ptr<AudioPass> audio;

    // The writing thread: encodes the filled pictures and writes them and the audio, while the
    // caller reads and fills the next ones.
    std::thread writer;
    std::condition_variable written;
    std::deque<WriteJob> jobs;
    std::vector<AVFrame *> freePictures;  // pictures the writer is done with
    AVFrame *filling = nullptr;           // the picture handed to the caller
    QString writeError;                   // the writer's failure, for the caller to throw
    // The least pts the next written frame may get, so frame times rise strictly.
    std::int64_t nextPts = 0;
    // The last read frame's time, which times the next written frame and stands in for a frame
    // without a time.
    double lastSeconds = 0;

    ~State();
    void writeAll();
    void queueJob(WriteJob job);
    void throwWriteError();
    void decodeAll();
    void push(Item item);
    void writeEncoded(AVCodecContext *codec, AVStream *stream);
    void handleAudio(AVPacket *packet);
};

// stop wakes every wait, then both threads are joined before anything they use is freed; items
// left in the queues are freed here.
VideoRecoder::State::~State() {
    {
        std::lock_guard<std::mutex> g(lock);
        stop = true;
    }
    changed.notify_all();
    written.notify_all();
    if (reader.joinable()) reader.join();
    if (writer.joinable()) writer.join();
    for (Item &i : queue) {
        av_frame_free(&i.frame);
        av_packet_free(&i.audio);
    }
    for (WriteJob &j : jobs) {
        av_frame_free(&j.picture);
        av_packet_free(&j.audio);
    }
    for (AVFrame *&f : freePictures) av_frame_free(&f);
    av_frame_free(&filling);
    av_frame_free(&current);
    av_frame_free(&converted);
    sws_freeContext(convert);
    // The AudioPass goes before the output context it added its stream to.
    audio.reset();
    avcodec_free_context(&encoder);
    if (out) {
        // Closes the output's file only where Finish did not already; avio_closep nulls pb.
        if (out->pb) avio_closep(&out->pb);
        avformat_free_context(out);
    }
    avcodec_free_context(&decoder);
    avformat_close_input(&in);
}

void VideoRecoder::State::push(Item item) {
    std::unique_lock<std::mutex> g(lock);
    // Only a frame item waits for room; on stop the item is dropped and what it owns freed.
    changed.wait(g, [&] { return stop || queue.size() < kQueueDepth || !item.frame; });
    if (stop) {
        av_frame_free(&item.frame);
        av_packet_free(&item.audio);
        return;
    }
    queue.push_back(item);
    changed.notify_all();
}

void VideoRecoder::State::decodeAll() {
    AVPacket *packet = av_packet_alloc();
    // Takes every frame the decoder has ready, stopping when it needs more input or has nothing
    // left.
    auto drain = [&]() -> bool {
        for (;;) {
            AVFrame *frame = av_frame_alloc();
            const int r = avcodec_receive_frame(decoder, frame);
            if (r < 0) {
                av_frame_free(&frame);
                return r == AVERROR(EAGAIN) || r == AVERROR_EOF;
            }
            push(Item{frame, nullptr, false, {}});
        }
    };
    QString error;
    for (;;) {
        {
            std::lock_guard<std::mutex> g(lock);
            // Checked between packets, so the destructor can end reading.
            if (stop) break;
        }
        const int r = av_read_frame(in, packet);
        if (r < 0) {
            // End of file is the normal finish; any other read error goes to the caller with the
            // end item.
            if (r != AVERROR_EOF) error = ErrorText(r);
            // A null packet asks the decoder for the frames it still holds.
            avcodec_send_packet(decoder, nullptr);
            drain();
            break;
        }
        if (packet->stream_index == videoIndex) {
            // A damaged packet is skipped, as players do; the frames around it still come.
            avcodec_send_packet(decoder, packet);
            drain();
        } else if (packet->stream_index == audioIndex) {
            // Cloned because packet is reused for the next read.
            push(Item{nullptr, av_packet_clone(packet), false, {}});
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // Every run ends with this item; once stopping, push discards it.
    push(Item{nullptr, nullptr, true, error});
}

VideoRecoder::VideoRecoder(const QString &sourcePath) : d(std::make_unique<State>()) {
    // The libraries' own reports (the encoder's statistics, a damaged packet) are not for the
    // user; failures reach the caller as errors.
    av_log_set_level(AV_LOG_ERROR);
    const QByteArray name = sourcePath.toUtf8();
    int r = avformat_open_input(&d->in, name.constData(), nullptr, nullptr);
    if (r < 0) throw CodecError(CodecError::Kind::OpenSource, ErrorText(r));
    if ((r = avformat_find_stream_info(d->in, nullptr)) < 0) throw CodecError(CodecError::Kind::OpenSource, ErrorText(r));
    const AVCodec *codec = nullptr;
    d->videoIndex = av_find_best_stream(d->in, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d->videoIndex < 0 || !codec) throw CodecError(CodecError::Kind::OpenSource, QStringLiteral("no video stream"));
    // The audio stream the library relates to the video stream, or -1 when there is none.
    d->audioIndex = av_find_best_stream(d->in, AVMEDIA_TYPE_AUDIO, -1, d->videoIndex, nullptr, 0);
    AVStream *video = d->in->streams[d->videoIndex];
    d->decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(d->decoder, video->codecpar);
    d->decoder->thread_count = 0;  // as many as the machine has
    if ((r = avcodec_open2(d->decoder, codec, nullptr)) < 0) throw CodecError(CodecError::Kind::OpenSource, ErrorText(r));
    // Times handed to the caller count from 0 at the container's start.
    d->origin = d->in->start_time == AV_NOPTS_VALUE ? 0 : d->in->start_time;
    // avg_frame_rate first, r_frame_rate where that is not positive; where both fail, 25/1 stays.
    AVRational rate = video->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = video->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) d->frameRate = rate;
    // Streams not used are discarded so the demuxer does not read their packets.
    for (unsigned i = 0; i < d->in->nb_streams; ++i)
        if (int(i) != d->videoIndex && int(i) != d->audioIndex) d->in->streams[i]->discard = AVDISCARD_ALL;
    // The reader starts at once, so frames pile up to the queue limit before the first ReadFrame.
    d->reader = std::thread([this] { d->decodeAll(); });
}

VideoRecoder::~VideoRecoder() = default;

int VideoRecoder::SourceWidth() const { return d->decoder->width; }
int VideoRecoder::SourceHeight() const { return d->decoder->height; }
double VideoRecoder::FramesPerSecond() const { return av_q2d(d->frameRate); }

std::int64_t VideoRecoder::FrameCount() const {
    const AVStream *video = d->in->streams[d->videoIndex];
    if (video->nb_frames > 0) return video->nb_frames;
    // Where the stream states no count, the duration times the rate, rounded: 10000000 units (10
    // s) at 25/s gives 250.
    if (d->in->duration > 0) return std::int64_t(d->in->duration * FramesPerSecond() / AV_TIME_BASE + 0.5);
    return 0;
}

bool VideoRecoder::KnownContainer(const QString &container) { return ContainerFormat(container) != nullptr; }

bool VideoRecoder::ContainerHolds(const QString &container, VideoCodec codec) {
    const AVOutputFormat *format = ContainerFormat(container);
    if (!format) return false;
    const AVCodecID id = CodecId(codec);
    // The program stream muxer lists no codecs: it carries MPEG-4 and H.264 video that players
    // read back, but no Motion JPEG.
    if (container == QLatin1String("mpg")) return id == AV_CODEC_ID_MPEG4 || id == AV_CODEC_ID_H264;
    // 1 means the muxer accepts the codec at normal compliance.
    return avformat_query_codec(format, id, FF_COMPLIANCE_NORMAL) == 1;
}

void VideoRecoder::Open(const RecodeTarget &target) {
    const AVOutputFormat *format = ContainerFormat(target.container);
    const QByteArray path = target.path.toUtf8();
    int r = avformat_alloc_output_context2(&d->out, format, nullptr, path.constData());
    if (r < 0) throw CodecError(CodecError::Kind::Create, ErrorText(r));

    const AVCodec *codec = VideoEncoder(target.codec);
    if (!codec) throw CodecError(CodecError::Kind::Create, QStringLiteral("no encoder"));
    d->encoder = avcodec_alloc_context3(codec);
    AVCodecContext *e = d->encoder;
    e->width = target.width;
    e->height = target.height;
    e->pix_fmt = AV_PIX_FMT_YUV420P;
    e->color_range = AVCOL_RANGE_MPEG;
    e->sample_aspect_ratio = AVRational{1, 1};
    // One tick per frame: at 25/1 the time base is 1/25 and a pts counts frames.
    e->time_base = av_inv_q(d->frameRate);
    e->framerate = d->frameRate;
    e->thread_count = 0;
    ConfigureQuality(e, target.codec);
    // Containers with a global header need the encoder to put its codec headers in extradata.
    if (d->out->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((r = avcodec_open2(e, codec, nullptr)) < 0) throw CodecError(CodecError::Kind::Create, ErrorText(r));
    d->videoOut = avformat_new_stream(d->out, nullptr);
    avcodec_parameters_from_context(d->videoOut->codecpar, e);
    // Only AVI takes the caller's fourcc; elsewhere 0 lets the muxer choose the tag.
    d->videoOut->codecpar->codec_tag = target.container == QLatin1String("avi") ? target.fourcc : 0;
    d->videoOut->time_base = e->time_base;
    d->videoOut->avg_frame_rate = d->frameRate;

    // The audio stream is added before the header is written, after the video stream.
    if (d->audioIndex >= 0)
        d->audio = std::make_unique<AudioPass>(d->in->streams[d->audioIndex], d->out, target.container, d->origin);

    // Formats flagged NOFILE do their own I/O, so no file is opened for them.
    if (!(d->out->oformat->flags & AVFMT_NOFILE) && (r = avio_open(&d->out->pb, path.constData(), AVIO_FLAG_WRITE)) < 0)
        throw CodecError(CodecError::Kind::Create, ErrorText(r));
    if ((r = avformat_write_header(d->out, nullptr)) < 0) throw CodecError(CodecError::Kind::Create, ErrorText(r));

    // Each frame joins freePictures before its buffer is got, so on a failure the destructor frees
    // it.
    for (int i = 0; i < kPictures; ++i) {
        AVFrame *picture = av_frame_alloc();
        d->freePictures.push_back(picture);
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = target.width;
        picture->height = target.height;
        if ((r = av_frame_get_buffer(picture, 0)) < 0) throw CodecError(CodecError::Kind::Create, ErrorText(r));
    }
    // The writer starts only once the pool exists.
    d->writer = std::thread([this] { d->writeAll(); });
}

// Never waits; picture jobs are bounded by the pool's three frames.
void VideoRecoder::State::queueJob(WriteJob job) {
    {
        std::lock_guard<std::mutex> g(lock);
        jobs.push_back(job);
    }
    written.notify_all();
}

// Run on the caller's thread so the writer's failure is thrown there.
void VideoRecoder::State::throwWriteError() {
    std::lock_guard<std::mutex> g(lock);
    if (!writeError.isEmpty()) throw CodecError(CodecError::Kind::Failed, writeError);
}

void VideoRecoder::State::writeAll() {
    bool failed = false;
    for (;;) {
        WriteJob job;
        {
            std::unique_lock<std::mutex> g(lock);
            // On stop the writer returns at once and leaves its jobs to the destructor.
            written.wait(g, [&] { return stop || !jobs.empty(); });
            if (stop) return;
            job = jobs.front();
            jobs.pop_front();
        }
        // Finish queues the end job after every other job, so all earlier work is done when the
        // writer returns.
        if (job.end) return;
        // After a failure the rest is only put away: the caller throws the error at its next call.
        if (!failed) {
            try {
                if (job.picture) {
                    // The picture goes in with the pts WriteFrame gave it; packets the encoder has
                    // ready are written at once.
                    const int r = avcodec_send_frame(encoder, job.picture);
                    if (r < 0) throw CodecError(CodecError::Kind::Failed, ErrorText(r));
                    writeEncoded(encoder, videoOut);
                } else if (job.audio && audio) {
                    audio->Write(job.audio);
                }
            } catch (const CodecError &e) {
                failed = true;
                std::lock_guard<std::mutex> g(lock);
                writeError = QString::fromStdString(e.what());
            }
        }
        // Packets are freed and pictures go back to the pool whether the job succeeded or not, so
        // OutputPicture never waits on a failed writer.
        av_packet_free(&job.audio);
        if (job.picture) {
            std::lock_guard<std::mutex> g(lock);
            freePictures.push_back(job.picture);
        }
        // Wakes OutputPicture waiting for a free picture or an error.
        written.notify_all();
    }
}

void VideoRecoder::State::writeEncoded(AVCodecContext *codec, AVStream *stream) {
    WriteEncodedPackets(codec, stream, out);
}

void VideoRecoder::State::handleAudio(AVPacket *packet) {
    // Audio goes through the writer's queue, so it reaches the file in order with the pictures
    // queued before it.
    if (audio) queueJob(WriteJob{nullptr, packet, false});
    else av_packet_free(&packet);
}

bool VideoRecoder::ReadFrame(PicturePlanes &frame, double &seconds) {
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> g(d->lock);
            d->changed.wait(g, [&] { return !d->queue.empty(); });
            item = d->queue.front();
            // The end item stays at the front, so each later call returns false or throws the same
            // error again.
            if (item.end) {
                if (!item.error.isEmpty()) throw CodecError(CodecError::Kind::Failed, item.error);
                return false;
            }
            d->queue.pop_front();
        }
        d->changed.notify_all();
        // Audio met on the way is passed to the writer and reading goes on to the next frame.
        if (item.audio) {
            d->handleAudio(item.audio);
            continue;
        }
        // The frame handed out last time is freed only now, so its planes stay valid until this
        // call.
        av_frame_free(&d->current);
        d->current = item.frame;
        AVFrame *f = d->current;
        const AVRational tb = d->in->streams[d->videoIndex]->time_base;
        // best_effort_timestamp, else pts, minus the file's start in the stream's time base: ts
        // 3600 in 1/90000 with origin 0 gives 0.04 s.
        const std::int64_t ts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        if (ts == AV_NOPTS_VALUE) {
            // A frame with no time is put one frame interval after the last: 0.04 s later at 25/s.
            seconds = d->lastSeconds + 1.0 / av_q2d(d->frameRate);
        } else {
            seconds = double(ts - av_rescale_q(d->origin, AV_TIME_BASE_Q, tb)) * av_q2d(tb);
        }
        d->lastSeconds = seconds;
        // YUVJ420P has the same planes as YUV420P, so it is passed as is.
        if (f->format != AV_PIX_FMT_YUV420P && f->format != AV_PIX_FMT_YUVJ420P) {
            // Other layouts and depths become 8-bit 4:2:0 at the source size first.
            d->convert = sws_getCachedContext(d->convert, f->width, f->height, AVPixelFormat(f->format), f->width,
                                              f->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
            // Made again only when the source size changes.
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
}

PicturePlanes VideoRecoder::OutputPicture() {
    // Calls before WriteFrame give the same picture again.
    if (!d->filling) {
        std::unique_lock<std::mutex> g(d->lock);
        // Waits for the writer to hand back a pool frame, or to fail.
        d->written.wait(g, [&] { return !d->freePictures.empty() || !d->writeError.isEmpty(); });
        if (!d->writeError.isEmpty()) throw CodecError(CodecError::Kind::Failed, d->writeError);
        d->filling = d->freePictures.back();
        d->freePictures.pop_back();
    }
    // An encoder that keeps a reference to the picture gets its own copy here.
    const int r = av_frame_make_writable(d->filling);
    if (r < 0) throw CodecError(CodecError::Kind::Failed, ErrorText(r));
    PicturePlanes p;
    for (int i = 0; i < 3; ++i) {
        p.data[i] = d->filling->data[i];
        p.stride[i] = d->filling->linesize[i];
    }
    p.width = d->filling->width;
    p.height = d->filling->height;
    return p;
}

void VideoRecoder::WriteFrame() {
    // The frame keeps its time; frames closer than one frame interval still get their own.
    std::int64_t pts = std::llround(d->lastSeconds * av_q2d(d->frameRate));
    if (pts < d->nextPts) pts = d->nextPts;
    d->nextPts = pts + 1;
    // A writer failure is thrown before queuing; the picture stays in filling and is freed with
    // the state.
    d->throwWriteError();
    AVFrame *picture = std::exchange(d->filling, nullptr);
    if (!picture) return;  // nothing was filled
    picture->pts = pts;
    d->queueJob(WriteJob{picture, nullptr, false});
}

void VideoRecoder::Finish() {
    // Audio still queued behind the last frame.
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> g(d->lock);
            d->changed.wait(g, [&] { return !d->queue.empty(); });
            item = d->queue.front();
            if (item.end) break;
            d->queue.pop_front();
        }
        d->changed.notify_all();
        // Frames not read are dropped; only audio is carried on.
        av_frame_free(&item.frame);
        if (item.audio) d->handleAudio(item.audio);
    }
    // Without Open there is no writer or output to finish.
    if (!d->writer.joinable()) throw CodecError(CodecError::Kind::Failed, QStringLiteral("not open"));
    // The end job goes behind all queued work, and join waits until the writer reaches it.
    d->queueJob(WriteJob{nullptr, nullptr, true});
    d->writer.join();
    d->throwWriteError();
    // With the writer gone, the encoder is drained on this thread: a null frame asks for the
    // pictures it still holds.
    avcodec_send_frame(d->encoder, nullptr);
    d->writeEncoded(d->encoder, d->videoOut);
    // The audio's held samples go out before the trailer.
    if (d->audio) d->audio->Finish();
    const int r = av_write_trailer(d->out);
    if (r < 0) throw CodecError(CodecError::Kind::Failed, ErrorText(r));
    // Closing the file reports a failed last write; pb is null after it, so the destructor does
    // not close it again.
    if (d->out->pb && avio_closep(&d->out->pb) < 0) throw CodecError(CodecError::Kind::Failed, QStringLiteral("close"));
}
