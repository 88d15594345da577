#include "platform/decoding/FrameRate.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "platform/decoding/FilmOpening.h"
#include "platform/decoding/LineFit.h"

namespace decoding {
namespace {
// No film is shot at a thousand pictures a second: such a rate is a time base of whole
// milliseconds or finer.
constexpr double kLeastTimeBaseRate = 1000;
// Packets read for a rate from their time stamps: five seconds of the common rates, enough for
// stamps jittered by a millisecond or two to tell 29.97 from 30 a second.
constexpr int kRatePackets = 120;
// The rates films are made at; a rate measured on rounded time stamps, or a mean a container
// states, within this share of one of them is that one.
constexpr AVRational kCommonRates[] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {48, 1},
                                       {50, 1},       {60000, 1001}, {60, 1}, {15, 1}, {12, 1}, {10, 1},
                                       {120, 1},      {100, 1}};
constexpr double kCommonRateShare = 0.002;
// How far a rate the libraries guessed may lie from the pictures' own and still be taken as
// the same rate, better told.
constexpr double kAgreeingShare = 0.01;

double Share(double a, double b) { return std::abs(a / b - 1); }

AVRational Plausible(AVRational rate) {
    return rate.num > 0 && rate.den > 0 && PlausibleRate(av_q2d(rate)) ? rate : AVRational{0, 1};
}

// The common rate a rate stands for, or the rate itself.
AVRational Common(AVRational rate) {
    const double value = av_q2d(rate);
    const AVRational *nearest = std::min_element(std::begin(kCommonRates), std::end(kCommonRates),
                                                 [&](AVRational a, AVRational b) {
                                                     return Share(value, av_q2d(a)) < Share(value, av_q2d(b));
                                                 });
    return Share(value, av_q2d(*nearest)) <= kCommonRateShare ? *nearest : rate;
}

bool IsCommon(AVRational rate) {
    return std::any_of(std::begin(kCommonRates), std::end(kCommonRates), [&](AVRational c) { return av_cmp_q(c, rate) == 0; });
}
}  // namespace

bool PlausibleRate(double rate) { return rate > 0 && rate < kLeastTimeBaseRate && std::isfinite(rate); }

AVRational RateOfPictures(AVFormatContext *format, int stream) {
    std::vector<std::int64_t> stamps;
    AVPacket *packet = av_packet_alloc();
    if (!packet) return {0, 1};
    for (int read = 0; read < kRatePackets && av_read_frame(format, packet) >= 0;) {
        if (packet->stream_index == stream) {
            ++read;
            // A container that keeps only decoding times (an AVI) gives those.
            const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (stamp != AV_NOPTS_VALUE) stamps.push_back(stamp);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // Presentation order; a stamp repeated (an alternate reference frame, which shows no
    // picture of its own, takes its neighbour's) counts once.
    std::sort(stamps.begin(), stamps.end());
    stamps.erase(std::unique(stamps.begin(), stamps.end()), stamps.end());
    if (stamps.size() < 3) return {0, 1};
    std::vector<std::int64_t> steps(stamps.size() - 1);
    for (std::size_t i = 1; i < stamps.size(); ++i) steps[i - 1] = stamps[i] - stamps[i - 1];
    std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() / 2), steps.end());
    const double typical = double(steps[steps.size() / 2]);
    // Each stamp's picture, counted in typical steps (a missing picture leaves its number out,
    // a stamp within half a step of the one before is the same picture), then the step that
    // fits them all best: the rounding and jitter of single stamps even out.
    std::vector<std::pair<double, double>> pictures;
    std::int64_t picture = 0, last = stamps.front();
    for (const std::int64_t stamp : stamps) {
        const std::int64_t further = std::llround(double(stamp - last) / typical);
        if (stamp != stamps.front() && further == 0) continue;
        picture += further;
        last = stamp;
        pictures.emplace_back(double(picture), double(stamp - stamps.front()));
    }
    const double step = pictures.size() >= 3 ? FittedSlope(pictures) : -1;
    if (!(step > 0)) return {0, 1};
    const double rate = 1 / (step * av_q2d(format->streams[stream]->time_base));
    if (!PlausibleRate(rate)) return {0, 1};
    return Common(av_d2q(rate, 1 << 16));
}

AVRational RateOfFilm(AVFormatContext *format, int stream, bool &readOn) {
    readOn = false;
    const AVStream *video = format->streams[stream];
    const AVRational mean = Plausible(video->avg_frame_rate), base = Plausible(video->r_frame_rate);
    // A container that states one constant rate (a frame duration, a header's rate) gives it
    // as both rates; an MP4 of uneven stamps states only their mean, and the libraries' guesses
    // made from packets may each be misled.
    if (mean.num > 0 && base.num > 0 && Share(av_q2d(mean), av_q2d(base)) <= 1e-6) return Common(mean);
    readOn = true;
    const AVRational pictures = RateOfPictures(format, stream);
    if (pictures.num == 0) return Common(mean.num > 0 ? mean : base);
    if (IsCommon(pictures)) return pictures;
    for (const AVRational guess : {base, mean})
        if (guess.num > 0 && Share(av_q2d(guess), av_q2d(pictures)) <= kAgreeingShare) return Common(guess);
    return pictures;
}

double FilmRate(const std::string &path) {
    AVFormatContext *format = OpenFilm(path, nullptr);
    if (!format) return 0;
    double rate = 0;
    if (const int stream = PictureStream(format); stream >= 0) {
        bool readOn = false;
        const AVRational film = RateOfFilm(format, stream, readOn);
        rate = film.num > 0 ? av_q2d(film) : 0;
    }
    avformat_close_input(&format);
    return rate;
}

}  // namespace decoding
