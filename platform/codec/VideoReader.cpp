#include "platform/codec/VideoReader.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/codec/FfmpegHelpers.h"
#include "platform/decoding/FrameNumbers.h"
#include "platform/decoding/PictureDecoder.h"
#include "platform/decoding/PixelConversion.h"

namespace {

constexpr std::size_t kQueueDepth = 6;  // decoded frames kept ahead of the caller

struct Item {
    AVFrame *frame = nullptr;
    double seconds = 0;
    bool end = false;
    QString error;
    CodecError::Kind kind = CodecError::Kind::Failed;
};

}  // namespace

struct VideoReader::State {
    decoding::PictureDecoder film;
    std::int64_t first = kFromStart;
    std::int64_t frames = -1;  // counted once, before decoding starts

    std::thread reader;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Item> queue;
    bool stop = false;

    AVFrame *current = nullptr;  // the frame last handed out
    decoding::PixelConversion pixels;

    ~State();
    void decodeAll();
    bool push(Item item);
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

void VideoReader::State::decodeAll() {
    decoding::Picture picture;
    bool got = false;
    if (first == kFromStart || first <= 0) {
        got = film.Next(picture);
    } else {
        // A part that starts in the middle: its first frame as an exact seek finds it. A
        // source where even that lands past it cannot be read in parts.
        got = film.SeekTo(decoding::SecondsOfFrame(first, film.FramesPerSecond()), picture);
        if (!got || film.FrameOf(picture.seconds) > first) {
            push(Item{nullptr, 0, true, QStringLiteral("the source cannot be read from the middle"),
                      CodecError::Kind::PartsDisagree});
            return;
        }
    }
    for (; got; got = film.Next(picture)) {
        // Past the end a seek gives the last picture, which belongs to the part before.
        if (first != kFromStart && film.FrameOf(picture.seconds) < first) continue;
        AVFrame *kept = av_frame_clone(picture.frame);
        if (!kept) break;
        if (!push(Item{kept, picture.seconds, false, {}})) return;
    }
    const int error = film.ReadError();
    push(Item{nullptr, 0, true, error ? ErrorText(error) : QString()});
}

VideoReader::VideoReader(const QString &sourcePath, std::int64_t first, int threads) : d(std::make_unique<State>()) {
    // The libraries' own reports (a damaged packet) are not for the user; failures reach the
    // caller as errors.
    av_log_set_level(AV_LOG_ERROR);
    decoding::DecoderOptions options;
    options.threads = threads;
    if (!d->film.Open(sourcePath.toUtf8().toStdString(), decoding::Deadline::max(), options))
        throw CodecError(CodecError::Kind::OpenSource, QStringLiteral("the source cannot be read"));
    if (!d->film.HasPicture() || !(d->film.FramesPerSecond() > 0))
        throw CodecError(CodecError::Kind::OpenSource, QStringLiteral("no video stream"));
    d->first = first;
}

VideoReader::~VideoReader() = default;

int VideoReader::SourceWidth() const { return d->film.Width(); }
int VideoReader::SourceHeight() const { return d->film.Height(); }
FrameRate VideoReader::Rate() const { return FrameRate{d->film.Rate().num, d->film.Rate().den}; }
double VideoReader::FramesPerSecond() const { return d->film.FramesPerSecond(); }
std::int64_t VideoReader::FrameNumber(double seconds) const { return d->film.FrameOf(seconds); }

std::int64_t VideoReader::AnnouncedFrames() const { return d->film.FrameOf(d->film.StatedPictureEnd()); }

double VideoReader::CopyZeroSeconds() const {
    const double first = d->film.FirstPictureSeconds();
    return d->film.ClockStart() + first - decoding::SecondsOfFrame(d->film.FrameOf(first), d->film.FramesPerSecond());
}

std::int64_t VideoReader::FrameCount() const {
    // Counted before the reader's thread uses the decoder, which the count seeks; once for the
    // film in the process, for every part's reader alike.
    if (d->frames < 0 && !d->reader.joinable()) d->frames = d->film.SharedDeliverableFrames();
    return std::max<std::int64_t>(d->frames, 0);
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
    seconds = item.seconds;
    const AVFrame *f = d->pixels.To420(d->current);
    if (!f) throw CodecError(CodecError::Kind::Failed, QStringLiteral("a picture of an unknown layout"));
    for (int p = 0; p < 3; ++p) {
        frame.data[p] = f->data[p];
        frame.stride[p] = f->linesize[p];
    }
    frame.width = f->width;
    frame.height = f->height;
    return true;
}
