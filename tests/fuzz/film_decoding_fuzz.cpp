// Feeds arbitrary bytes to the decoding code as a film (a file holding them): the grid cells'
// decoder opens it and decodes its first pictures, a picture half way and the sound on the way,
// as a cell does when it starts and is moved; Stillpump's decoder opens it and reads the frames
// the scene editor asks for first into a buffer of exactly the frame's size. A film that does
// not open is refused; one that opens gives real pictures, and nothing reads or writes beyond
// what it was given. Each step has a deadline, as in the programs, so a film that never ends
// decoding shows as a hang only if the deadline is not kept.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include "platform/decoding/VideoFrameDecoder.h"
#include "platform/leanplayer/FilmDecoder.h"
#include "platform/leanplayer/SoundMixer.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStepTime = std::chrono::seconds(5);

void checkPicture(const media::FilmDecoder::Picture &picture) {
    if (!picture.frame || picture.frame->width <= 0 || picture.frame->height <= 0 || !picture.frame->data[0]) std::abort();
    if (!std::isfinite(picture.seconds)) std::abort();
}

// The grid cells' decoder (platform/media).
void decodeAsGridCell(const QString &path) {
    media::FilmDecoder film(std::make_shared<media::SoundQueue>());
    if (!film.Open(path, kStepTime)) return;
    const media::StreamInfo info = film.Info();
    if (!info.hasVideo && !info.hasAudio) std::abort();
    film.SetDeadline(Clock::now() + kStepTime);
    if (!info.hasVideo) {
        film.SeekSoundTo(0);
        film.ReadSoundUntil(1.0);
        return;
    }
    media::FilmDecoder::Picture picture;
    if (!film.SeekTo(0, picture)) return;
    checkPicture(picture);
    for (int i = 0; i < 4 && film.NextPicture(picture); ++i) {
        checkPicture(picture);
        film.ReadSoundUntil(picture.seconds);
    }
    const double middle = info.duration > 0 ? double(info.duration) / 2e7 : 1.0;  // 100 ns units
    if (film.SeekTo(middle, picture)) {
        checkPicture(picture);
        if (film.NextPicture(picture, middle + 1)) checkPicture(picture);
    }
}

// Stillpump's decoder (platform/decoder).
void decodeAsFrameReader(const QString &path) {
    VideoFrameDecoder video;
    if (!video.Open(path.toStdString())) return;
    if (video.Width() <= 0 || video.Height() <= 0) std::abort();
    if (video.FrameBytes() != std::size_t(video.Width()) * std::size_t(video.Height()) * 3) std::abort();
    std::vector<std::uint8_t> frame(video.FrameBytes());
    const std::int64_t last = video.FrameCount() - 1;
    for (std::int64_t n : {std::int64_t(0), std::int64_t(1), last / 2, last, last + 1})
        video.ReadFrame(n, frame.data(), Clock::now() + kStepTime);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    av_log_set_level(AV_LOG_QUIET);  // a damaged film makes the libraries talk at every packet
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString path = fuzzing::WriteInputFile(QStringLiteral("film"), fuzzing::BytesOf(data, size));
    decodeAsGridCell(path);
    decodeAsFrameReader(path);
    return 0;
}
