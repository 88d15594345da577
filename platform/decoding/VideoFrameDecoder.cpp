#include "platform/decoding/VideoFrameDecoder.h"

extern "C" {
#include <libavutil/log.h>
}

#include <limits>

#include "platform/decoding/FrameNumbers.h"
#include "platform/decoding/PictureDecoder.h"
#include "platform/decoding/PixelConversion.h"

namespace {
// Frame numbers beyond this are refused before any time arithmetic can lose them.
constexpr std::int64_t kLargestFrame = std::int64_t(1) << 40;
}  // namespace

struct VideoFrameDecoder::State {
    std::unique_ptr<decoding::PictureDecoder> film;
    decoding::PixelConversion pixels;
    std::int64_t frames = 0;
    int seeksBefore = 0;  // those of the open, which reads are not charged with
};

VideoFrameDecoder::VideoFrameDecoder() : s_(std::make_unique<State>()) {
    // Damaged pictures are concealed or skipped; the libraries' notes about them are no
    // business of whoever started us.
    av_log_set_level(AV_LOG_FATAL);
}
VideoFrameDecoder::~VideoFrameDecoder() = default;

bool VideoFrameDecoder::IsOpen() const { return s_->film != nullptr; }
int VideoFrameDecoder::Width() const { return IsOpen() ? s_->film->Width() : 0; }
int VideoFrameDecoder::Height() const { return IsOpen() ? s_->film->Height() : 0; }
std::int64_t VideoFrameDecoder::FrameCount() const { return s_->frames; }
double VideoFrameDecoder::FrameRate() const { return IsOpen() ? s_->film->FramesPerSecond() : 0; }
std::size_t VideoFrameDecoder::FrameBytes() const { return std::size_t(Width()) * std::size_t(Height()) * 3; }
int VideoFrameDecoder::SeekCount() const { return IsOpen() ? s_->film->SeekCount() - s_->seeksBefore : 0; }

void VideoFrameDecoder::Close() {
    s_->film.reset();
    s_->frames = 0;
}

bool VideoFrameDecoder::Open(const std::string &path) {
    Close();
    auto film = std::make_unique<decoding::PictureDecoder>();
    if (!film->Open(path, Clock::time_point::max(), {}) || !film->HasPicture()) return false;
    const int w = film->Width(), h = film->Height();
    // One frame of BGR rows must stay addressable in 32-bit sizes, as the reader's blocks are.
    if (!(film->FramesPerSecond() > 0) || w <= 0 || h <= 0 || std::int64_t(w) * h * 3 > std::numeric_limits<int>::max())
        return false;
    const std::int64_t frames = film->DeliverableFrames();
    decoding::Picture first;
    if (frames <= 0 || !film->SeekTo(0, first)) return false;
    s_->seeksBefore = film->SeekCount();
    s_->frames = frames;
    s_->film = std::move(film);
    return true;
}

bool VideoFrameDecoder::ReadFrame(std::int64_t n, std::uint8_t *out, Clock::time_point deadline) {
    if (!IsOpen() || n < 0 || n > kLargestFrame || n >= s_->frames) return false;
    decoding::PictureDecoder &film = *s_->film;
    film.SetDeadline(deadline);
    decoding::Picture picture;
    const bool found = film.PictureAt(decoding::SecondsOfFrame(n, film.FramesPerSecond()), picture);
    film.SetDeadline(Clock::time_point::max());
    return found && s_->pixels.ToBgr(picture.frame, Width(), Height(), out);
}
