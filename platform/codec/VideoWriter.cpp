#include "platform/codec/VideoWriter.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/codec/FfmpegHelpers.h"
#include "platform/codec/OutputFile.h"
#include "platform/codec/SideTracks.h"
#include "platform/codec/StreamHeaders.h"

namespace {

constexpr int kPictures = 3;  // pictures a part's caller fills while earlier ones are encoded
// What the parts that are not yet being written keep of their packets together before their
// encoders wait for their turn: at 720p most of an hour of film, so that the parts of a film
// rarely wait, while a long one cannot fill the memory.
constexpr std::size_t kHeldBytes = std::size_t(1) << 30;
constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();

// One part: its encoder, the thread that feeds it, and what it made before its turn.
struct Part {
    AVCodecContext *encoder = nullptr;
    std::thread thread;
    std::deque<AVFrame *> jobs;  // filled pictures in order; nullptr ends the thread
    std::vector<AVFrame *> freePictures;
    AVFrame *filling = nullptr;
    std::int64_t nextPts = kNone;
    std::deque<AVPacket *> held;
    std::size_t heldBytes = 0;
    bool written = false;   // its first packet is in the file
    bool finished = false;  // its encoder gave its last packet
};

}  // namespace

struct VideoWriter::State {
    RecodeTarget target;
    AVFormatContext *out = nullptr;
    AVStream *videoOut = nullptr;
    AVRational encoderBase{1, 25};

    // The source's sound and subtitle tracks, read by a demuxer of their own.
    AVFormatContext *sourceIn = nullptr;  // until the tracks take it
    std::unique_ptr<SideTracks> tracks;

    std::vector<std::unique_ptr<Part>> parts;
    std::mutex lock;
    std::condition_variable changed;
    std::size_t current = 0;  // the part being written into the file
    bool aborted = false;
    QString error;
    CodecError::Kind errorKind = CodecError::Kind::Failed;
    std::int64_t lastDts = kNone, lastPts = kNone;
    QByteArray firstHeaders;  // the parameter sets part 0 began with

    ~State();
    AVCodecContext *openEncoder();
    void encodeAll(Part &part);
    void deliverPackets(Part &part);
    void deliver(Part &part, AVPacket *packet);
    void writeVideo(Part &part, AVPacket *packet);
    void fail(const CodecError &e);
    void throwIfFailed();
};

VideoWriter::State::~State() {
    {
        std::lock_guard<std::mutex> g(lock);
        aborted = true;
    }
    changed.notify_all();
    for (auto &p : parts) {
        if (p->thread.joinable()) p->thread.join();
        for (AVFrame *&f : p->jobs) av_frame_free(&f);
        for (AVFrame *&f : p->freePictures) av_frame_free(&f);
        for (AVPacket *&k : p->held) av_packet_free(&k);
        av_frame_free(&p->filling);
        avcodec_free_context(&p->encoder);
    }
    tracks.reset();
    if (out) {
        if (out->pb) CloseOutputFile(&out->pb);
        avformat_free_context(out);
    }
    avformat_close_input(&sourceIn);
}

void VideoWriter::State::fail(const CodecError &e) {
    {
        std::lock_guard<std::mutex> g(lock);
        if (error.isEmpty()) {
            error = QString::fromStdString(e.what());
            errorKind = e.kind();
        }
        aborted = true;
    }
    changed.notify_all();
}

void VideoWriter::State::throwIfFailed() {
    std::lock_guard<std::mutex> g(lock);
    if (!error.isEmpty()) throw CodecError(errorKind, error);
    if (aborted) throw CodecError(CodecError::Kind::Failed, QStringLiteral("stopped"));
}

AVCodecContext *VideoWriter::State::openEncoder() {
    const AVCodec *codec = VideoEncoder(target.codec);
    if (!codec) throw CodecError(CodecError::Kind::Create, QStringLiteral("no encoder"));
    AVCodecContext *e = avcodec_alloc_context3(codec);
    e->width = target.width;
    e->height = target.height;
    e->pix_fmt = AV_PIX_FMT_YUV420P;
    e->color_range = AVCOL_RANGE_MPEG;
    e->sample_aspect_ratio = AVRational{1, 1};
    e->framerate = AVRational{target.rate.num, target.rate.den};
    e->time_base = av_inv_q(e->framerate);
    e->thread_count = target.threads;
    ConfigureQuality(e, target.codec);
    if (out->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int r = avcodec_open2(e, codec, nullptr);
    if (r < 0) {
        avcodec_free_context(&e);
        throw CodecError(CodecError::Kind::Create, ErrorText(r));
    }
    return e;
}

VideoWriter::VideoWriter(const QString &sourcePath, const RecodeTarget &target, int count)
    : d(std::make_unique<State>()) {
    d->target = target;
    const AVOutputFormat *format = ContainerFormat(target.container);
    const QByteArray path = target.path.toUtf8();
    int r = avformat_alloc_output_context2(&d->out, format, nullptr, path.constData());
    if (r < 0) throw CodecError(CodecError::Kind::Create, ErrorText(r));

    // The encoders are opened side by side, and the source's tracks are looked for meanwhile:
    // each takes some tens of milliseconds, time every part would otherwise wait for before
    // its first frame.
    // (What it opens is the state's from the start, so that a failure below closes it.)
    auto sourceHeaders =
        std::async(std::launch::async, [this, &sourcePath] { d->sourceIn = OpenSourceFile(sourcePath); });
    const int parts = std::max(1, count);
    std::vector<std::future<AVCodecContext *>> opening;
    for (int i = 0; i < parts; ++i)
        opening.push_back(std::async(std::launch::async, [this] { return d->openEncoder(); }));
    std::vector<AVCodecContext *> encoders;
    std::exception_ptr failure;
    for (auto &f : opening) {
        try {
            encoders.push_back(f.get());
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    for (AVCodecContext *e : encoders) {
        // Held by the parts from here, so that whatever fails below frees every encoder.
        d->parts.push_back(std::make_unique<Part>());
        d->parts.back()->encoder = e;
    }
    if (failure) std::rethrow_exception(failure);
    for (int i = 0; i < parts; ++i) {
        Part *part = d->parts[std::size_t(i)].get();
        // The parts' streams are joined under the first one's header: they must say the same.
        const AVCodecContext *first = d->parts[0]->encoder;
        if (first->extradata_size != part->encoder->extradata_size ||
            (first->extradata_size > 0 &&
             std::memcmp(first->extradata, part->encoder->extradata, std::size_t(first->extradata_size)) != 0))
            throw CodecError(CodecError::Kind::PartsDisagree, QStringLiteral("the encoders' headers differ"));
        if (i == 0) part->nextPts = 0;
        for (int k = 0; k < kPictures; ++k) {
            AVFrame *picture = av_frame_alloc();
            part->freePictures.push_back(picture);
            picture->format = AV_PIX_FMT_YUV420P;
            picture->width = target.width;
            picture->height = target.height;
            if ((r = av_frame_get_buffer(picture, 0)) < 0) throw CodecError(CodecError::Kind::Create, ErrorText(r));
        }
    }
    AVCodecContext *e = d->parts[0]->encoder;
    d->encoderBase = e->time_base;
    d->videoOut = avformat_new_stream(d->out, nullptr);
    avcodec_parameters_from_context(d->videoOut->codecpar, e);
    d->videoOut->codecpar->codec_tag = target.container == QLatin1String("avi") ? target.fourcc : 0;
    d->videoOut->time_base = e->time_base;
    d->videoOut->avg_frame_rate = e->framerate;

    sourceHeaders.get();
    d->tracks = std::make_unique<SideTracks>(std::exchange(d->sourceIn, nullptr), d->out, target.container,
                                             target.sourceZero, e->has_b_frames * av_q2d(e->time_base));

    if (!(d->out->oformat->flags & AVFMT_NOFILE) && !(d->out->pb = OpenOutputFile(path, r)))
        throw CodecError(CodecError::Kind::Create, ErrorText(r));
    // MP4 and QuickTime place a stream's start by an edit list, counted in thousandths of a
    // second unless told otherwise: a picture that starts at frame 4 of 24 a second (0.1667 s)
    // would stand at 0.166 s, within frame 3. A count of the frame rate's own ticks (made at
    // least 10000 a second, as the muxer makes its tracks') holds every frame's time exactly.
    AVDictionary *options = nullptr;
    if (target.container == QLatin1String("mp4") || target.container == QLatin1String("mov")) {
        int ticks = std::max(target.rate.num, 1);
        while (ticks < 10000) ticks *= 2;
        av_dict_set_int(&options, "movie_timescale", ticks, 0);
    }
    r = avformat_write_header(d->out, &options);
    av_dict_free(&options);
    if (r < 0) throw CodecError(CodecError::Kind::Create, ErrorText(r));
    for (auto &p : d->parts) {
        Part *part = p.get();
        part->thread = std::thread([this, part] { d->encodeAll(*part); });
    }
}

VideoWriter::~VideoWriter() = default;

bool VideoWriter::KnownContainer(const QString &container) { return ContainerFormat(container) != nullptr; }

bool VideoWriter::ContainerHolds(const QString &container, VideoCodec codec) {
    const AVOutputFormat *format = ContainerFormat(container);
    if (!format) return false;
    const AVCodecID id = CodecId(codec);
    // The program stream muxer lists no codecs: it carries MPEG-4 and H.264 video that players
    // read back, but no Motion JPEG.
    if (container == QLatin1String("mpg")) return id == AV_CODEC_ID_MPEG4 || id == AV_CODEC_ID_H264;
    return avformat_query_codec(format, id, FF_COMPLIANCE_NORMAL) == 1;
}

void VideoWriter::State::encodeAll(Part &part) {
    for (;;) {
        AVFrame *picture = nullptr;
        {
            std::unique_lock<std::mutex> g(lock);
            changed.wait(g, [&] { return aborted || !part.jobs.empty(); });
            if (aborted) return;
            picture = part.jobs.front();
            part.jobs.pop_front();
        }
        if (!picture) return;
        try {
            const int r = avcodec_send_frame(part.encoder, picture);
            if (r < 0) throw CodecError(CodecError::Kind::Failed, ErrorText(r));
            deliverPackets(part);
        } catch (const CodecError &e) {
            fail(e);
        }
        {
            std::lock_guard<std::mutex> g(lock);
            part.freePictures.push_back(picture);
        }
        changed.notify_all();
    }
}

void VideoWriter::State::deliverPackets(Part &part) {
    for (;;) {
        AVPacket *packet = av_packet_alloc();
        const int r = avcodec_receive_packet(part.encoder, packet);
        if (r < 0) {
            av_packet_free(&packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
            throw CodecError(CodecError::Kind::Failed, ErrorText(r));
        }
        deliver(part, packet);
    }
}

void VideoWriter::State::deliver(Part &part, AVPacket *packet) {
    std::unique_lock<std::mutex> g(lock);
    for (;;) {
        if (aborted) {
            av_packet_free(&packet);
            return;
        }
        if (parts[current].get() == &part) {
            try {
                writeVideo(part, packet);
            } catch (...) {
                av_packet_free(&packet);
                throw;
            }
            av_packet_free(&packet);
            return;
        }
        if (part.heldBytes < kHeldBytes / std::max<std::size_t>(parts.size() - 1, 1)) {
            part.held.push_back(packet);
            part.heldBytes += std::size_t(packet->size);
            return;
        }
        changed.wait(g);
    }
}

// Called with the lock held.
void VideoWriter::State::writeVideo(Part &part, AVPacket *packet) {
    if (!part.written) {
        // A join holds where the later part starts as a stream of its own would continue the
        // earlier one: the same parameter sets, and times that go on rising.
        const QByteArray headers = StreamHeaders(target.codec, packet->data, packet->size);
        if (&part == parts[0].get()) firstHeaders = headers;
        else if (headers != firstHeaders || (lastDts != kNone && packet->dts <= lastDts) ||
                 (lastPts != kNone && packet->pts <= lastPts))
            throw CodecError(CodecError::Kind::PartsDisagree, QStringLiteral("the parts do not join"));
        part.written = true;
    }
    if (lastDts == kNone && packet->dts > 0 && target.container == QLatin1String("avi")) {
        // AVI keeps no times, only the frames in order, and its muxer fills the frames a picture
        // skips only after the first one: a picture that starts late (one delayed after its
        // sound) would play at 0 but for an empty frame there.
        AVPacket *empty = av_packet_alloc();
        empty->pts = empty->dts = 0;
        empty->stream_index = videoOut->index;
        const int r = av_interleaved_write_frame(out, empty);
        av_packet_free(&empty);
        if (r < 0) throw CodecError(CodecError::Kind::Failed, ErrorText(r));
    }
    lastDts = packet->dts;
    lastPts = std::max(lastPts, packet->pts);
    tracks->WriteUntil(double(packet->dts) * av_q2d(encoderBase));
    av_packet_rescale_ts(packet, encoderBase, videoOut->time_base);
    packet->stream_index = videoOut->index;
    const int r = av_interleaved_write_frame(out, packet);
    if (r < 0) throw CodecError(CodecError::Kind::Failed, ErrorText(r));
}

PicturePlanes VideoWriter::OutputPicture(int index) {
    Part &part = *d->parts.at(std::size_t(index));
    if (!part.filling) {
        std::unique_lock<std::mutex> g(d->lock);
        d->changed.wait(g, [&] { return !part.freePictures.empty() || d->aborted; });
        g.unlock();
        d->throwIfFailed();
        g.lock();
        part.filling = part.freePictures.back();
        part.freePictures.pop_back();
    }
    // An encoder that keeps a reference to the picture gets its own copy here.
    const int r = av_frame_make_writable(part.filling);
    if (r < 0) throw CodecError(CodecError::Kind::Failed, ErrorText(r));
    PicturePlanes p;
    for (int i = 0; i < 3; ++i) {
        p.data[i] = part.filling->data[i];
        p.stride[i] = part.filling->linesize[i];
    }
    p.width = part.filling->width;
    p.height = part.filling->height;
    return p;
}

void VideoWriter::WriteFrame(int index, std::int64_t number) {
    Part &part = *d->parts.at(std::size_t(index));
    d->throwIfFailed();
    AVFrame *picture = std::exchange(part.filling, nullptr);
    if (!picture) return;  // nothing was filled
    // Frames closer than one frame interval still get their own time.
    picture->pts = part.nextPts == kNone ? number : std::max(number, part.nextPts);
    part.nextPts = picture->pts + 1;
    {
        std::lock_guard<std::mutex> g(d->lock);
        part.jobs.push_back(picture);
    }
    d->changed.notify_all();
}

void VideoWriter::FinishPart(int index) {
    Part &part = *d->parts.at(std::size_t(index));
    d->throwIfFailed();
    {
        std::lock_guard<std::mutex> g(d->lock);
        part.jobs.push_back(nullptr);
    }
    d->changed.notify_all();
    part.thread.join();
    d->throwIfFailed();
    try {
        avcodec_send_frame(part.encoder, nullptr);
        d->deliverPackets(part);
        std::lock_guard<std::mutex> g(d->lock);
        part.finished = true;
        // The parts that were waiting for this one go into the file now, as far as they are done.
        while (d->current < d->parts.size() && d->parts[d->current]->finished) {
            if (++d->current == d->parts.size()) break;
            Part &next = *d->parts[d->current];
            while (!next.held.empty()) {
                AVPacket *packet = next.held.front();
                next.held.pop_front();
                next.heldBytes -= std::size_t(packet->size);
                try {
                    d->writeVideo(next, packet);
                } catch (...) {
                    av_packet_free(&packet);
                    throw;
                }
                av_packet_free(&packet);
            }
        }
    } catch (const CodecError &e) {
        d->fail(e);
    }
    d->changed.notify_all();
    d->throwIfFailed();
}

void VideoWriter::Finish() {
    d->throwIfFailed();
    if (d->current != d->parts.size()) throw CodecError(CodecError::Kind::Failed, QStringLiteral("parts unfinished"));
    d->tracks->Finish();
    int r = av_write_trailer(d->out);
    if (r < 0) throw CodecError(CodecError::Kind::Failed, ErrorText(r));
    if (d->out->pb && (r = CloseOutputFile(&d->out->pb)) < 0) throw CodecError(CodecError::Kind::Failed, ErrorText(r));
}

const std::vector<LeftOutTrack> &VideoWriter::LeftOut() const { return d->tracks->LeftOut(); }

void VideoWriter::Abort() {
    {
        std::lock_guard<std::mutex> g(d->lock);
        d->aborted = true;
    }
    d->changed.notify_all();
}
