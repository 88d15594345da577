#include "outside/lensbake/PartRender.h"

#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <future>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "outside/lensbake/ZoomScaler.h"

namespace lensbake {

namespace {

// A part costs a seek, the decoding from the keyframe before it and a keyframe of its own, so
// it is worth it only for some seconds of film.
constexpr std::int64_t kMinPartFrames = 200;

constexpr std::int64_t kNoEnd = std::numeric_limits<std::int64_t>::max();

// One part's frames: [first, end) by frame number.
void renderPart(VideoReader &reader, VideoWriter &writer, int index, std::int64_t first, std::int64_t end,
                const lensfold::KeyPointRows &rows, double normal, RenderProgress &progress) {
    using namespace lensfold;
    const double fps = reader.FramesPerSecond();
    Zoom zoom;  // opening the video shows the whole frame
    int row = 1;
    // The rule follows playback and may keep the zoom of the frame before (an effect it does
    // not know), so the part's search goes over the frames before it first, as one pass would.
    for (std::int64_t f = 0; f < first; ++f)
        FrameRegion(rows, row, zoom, f, fps, normal, reader.SourceWidth(), reader.SourceHeight());
    ZoomScaler scaler;
    PicturePlanes source;
    double seconds = 0;
    while (!progress.cancel && reader.ReadFrame(source, seconds)) {
        // One number for the frame written and for its zoom: a picture stored a little before
        // its frame's time (whole milliseconds) is that frame, not the one before.
        const std::int64_t number = reader.FrameNumber(seconds);
        if (number >= end) break;
        const Region region = FrameRegion(rows, row, zoom, number, fps, normal, source.width, source.height);
        PicturePlanes picture = writer.OutputPicture(index);
        scaler.Scale(source, region, picture);
        writer.WriteFrame(index, number);
        ++progress.done;
        progress.Reached(number);
    }
    if (!progress.cancel) writer.FinishPart(index);
}

int cores() { return std::max(1, QThread::idealThreadCount()); }  // those this process may use

}  // namespace

int PartsFor(std::int64_t frames) {
    // LENSBAKE_PARTS asks for a number of parts (the tests use it to render a short film in
    // several parts); it is read by nothing else.
    if (const char *asked = std::getenv("LENSBAKE_PARTS")) {
        const int n = std::atoi(asked);
        if (n >= 1) return int(std::min<std::int64_t>(n, std::max<std::int64_t>(frames, 1)));
    }
    // One encoder keeps about four cores busy (its lookahead runs on one thread), so a part per
    // three cores keeps the machine busy without parts crowding each other out: one part on
    // up to five cores, two on eight.
    return int(std::clamp<std::int64_t>(cores() / 3, 1, std::max<std::int64_t>(frames / kMinPartFrames, 1)));
}

bool RenderInParts(const QString &source, std::int64_t total, const lensfold::KeyPointRows &rows, double normal,
                   const RecodeTarget &target, int parts, RenderProgress &progress) {
    if (total <= 0) parts = 1;  // without a length there is nothing to split
    // Each part gets its share of the cores, as threads of its decoder and its encoder: parts
    // that each took the whole machine would crowd each other out. Decoding is the small part
    // of the work (a fifth of the encoding of a 1080p film to 720p H.264), so the decoder
    // gets half the share, the encoder twice (it waits on its own lookahead at times).
    const int share = parts > 1 ? std::max(1, cores() / parts) : 0;
    RecodeTarget partTarget = target;
    partTarget.threads = share * 2;
    auto bound = [&](int i) { return i == 0 ? VideoReader::kFromStart : i == parts ? kNoEnd : total * i / parts; };
    const int decoderThreads = share > 0 ? std::max(1, share / 2) : 0;
    // The parts' readers open the source while the writer sets up its encoders: opening one
    // reads the source's headers and first frames, time the render would otherwise wait for.
    std::vector<std::future<std::unique_ptr<VideoReader>>> opening;
    for (int i = 0; i < parts; ++i)
        opening.push_back(std::async(std::launch::async, [&, i] {
            return std::make_unique<VideoReader>(source, bound(i), decoderThreads);
        }));
    // The first part's reader tells where the picture's clock starts, which the writer's sound
    // and subtitles count from.
    std::vector<std::unique_ptr<VideoReader>> readers;
    readers.push_back(opening[0].get());
    partTarget.sourceZero = readers[0]->CopyZeroSeconds();
    auto writer = std::make_unique<VideoWriter>(source, partTarget, parts);
    progress.SetLeftOut(writer->LeftOut(), target.container);
    for (std::size_t i = 1; i < opening.size(); ++i) readers.push_back(opening[i].get());
    progress.total = readers[0]->FrameCount();
    progress.announced = readers[0]->AnnouncedFrames();
    const FrameRate rate = readers[0]->Rate();
    if (std::int64_t(rate.num) * partTarget.rate.den != std::int64_t(partTarget.rate.num) * rate.den) {
        // Only the frames told the rate the header did not: the encoders start again with it.
        writer.reset();
        partTarget.rate = rate;
        writer = std::make_unique<VideoWriter>(source, partTarget, parts);
    }

    std::mutex lock;
    std::condition_variable ended;
    int running = parts;
    std::exception_ptr error;
    std::vector<std::thread> workers;
    for (int i = 0; i < parts; ++i) {
        workers.emplace_back([&, i] {
            try {
                renderPart(*readers[std::size_t(i)], *writer, i, i == 0 ? 0 : bound(i), bound(i + 1), rows, normal,
                           progress);
            } catch (...) {
                std::lock_guard<std::mutex> g(lock);
                if (!error) error = std::current_exception();
            }
            std::lock_guard<std::mutex> g(lock);
            --running;
            ended.notify_all();
        });
    }
    {
        // A cancel or an error in one part stops every other.
        std::unique_lock<std::mutex> g(lock);
        while (running > 0) {
            ended.wait_for(g, std::chrono::milliseconds(50));
            if (progress.cancel || error) writer->Abort();
        }
    }
    for (std::thread &w : workers) w.join();
    if (progress.cancel) return false;
    if (error) std::rethrow_exception(error);
    writer->Finish();
    return true;
}

}  // namespace lensbake
